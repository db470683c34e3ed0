/*
 * Prepares the two warriors of a run in memory and words the messages about their assembly.
 * PrepareHeadlessWarriors checks both names, assembles the sources, then loads the assembled
 * files, and returns at the first failure with the exit status for it. The message builders work
 * from an AssemblyResult alone, so other commands can use them for their own builds.
 */
#include "sim/headless/warriors.h"

#include <cstdio>

#include "asm/redcode.h"
#include "sim/assemble_image.h"
#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"

namespace sim {

std::string DefineLabelMessage(const std::string& source, const assembler::AssemblyResult& result) {
    // The failure is meaningful for an assembly that did not succeed, so ok is tested first.
    if (result.ok || !result.failure.defineIsLabel) return "";
    return source + " line " + std::to_string(result.failure.line) +
           ": -D names this label; it may name an EQU, or a name the source does not have";
}

std::string SourcePlace(const std::string& source, int line, int column) {
    std::string place = source;
    if (line > 0) place += " line " + std::to_string(line);
    if (line > 0 && column > 0) place += " column " + std::to_string(column);
    return place;
}

void ComplainOfWarnings(const std::string& source, const assembler::AssemblyResult& result) {
    if (result.warnings.empty() && result.unusedDefines.empty()) return;
    // After whatever the listing has written so far, in the order the two streams were written.
    std::fflush(stdout);
    for (const assembler::AssemblyWarning& warning : result.warnings)
        Complain(SourcePlace(source, warning.line, warning.column) + ": warning: " + warning.text);
    for (const std::string& name : result.unusedDefines)
        Complain(source + ": warning: -D " + name + " names nothing in the source");
}

void ComplainIfEmpty(const std::string& name, const WarriorImage& image) {
    // One line whose low byte is not the closing mark is enough to count as an instruction; an
    // image without lines also gets the warning.
    for (const RecordLine& line : image.lines)
        if ((line.first & 0xFF) != redcode::ClosingMark) return;
    Complain(name + ": warning: the warrior has no instructions");
}

std::string FailureMessage(const std::string& source, const assembler::AssemblyResult& result,
                           assembler::Dialect dialect) {
    const assembler::AssemblyFailure& failure = result.failure;
    // Column 0 makes SourcePlace leave the column out for the other dialects.
    const int column = dialect == assembler::Dialect::Pmars ? failure.column : 0;
    std::string message = SourcePlace(source, failure.line, column) + ": ";
    if (!failure.define.empty()) message += "-D " + failure.define + ": ";
    message += failure.reason;
    if (!failure.undefinedName.empty())
        message += ": '" + failure.undefinedName + "' is not defined";
    return message;
}

std::string ListedFailureMessage(const std::string& source, const assembler::AssemblyResult& result,
                                 assembler::Dialect dialect) {
    return FailureMessage(source, result, dialect) + "; assembly failed, see the listing";
}

ExitStatus PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2],
                                   const std::vector<assembler::Define>& defines,
                                   const SourceReading& reading) {
    // Both names are checked before any assembly starts, so a mistake in the second is reported
    // without work on the first.
    for (const std::string& name : names) {
        if (!EndsWith(name, ".red") && !EndsWith(name, ".rec")) {
            Complain(name + ": a warrior must be a source (.red) or an assembled file (.rec)");
            return ExitStatus::BadUsage;
        }
        if (!CheckReadable(name)) return ExitStatus::BadUsage;
    }
    // The first name alone matters, because the defines are given to the first warrior and never
    // to the second.
    if (!defines.empty() && !EndsWith(names[0], ".red")) {
        Complain(names[0] + ": -D applies to a source (.red), not to an assembled file");
        return ExitStatus::BadUsage;
    }
    // Both sources are assembled before either warrior is read, so that an assembly error is
    // reported before a bad assembled file.
    WarriorBuild builds[2];
    for (int w = 0; w < 2; ++w) {
        if (!EndsWith(names[w], ".red")) continue;
        assembler::AssemblyInput input = SourceInput(names[w], reading);
        if (w == 0) input.defines = defines;
        builds[w] = AssembleImage(input);
        assembler::EndIfSourceUnread(names[w], builds[w].assembly);
        // Warnings are said before the result is looked at, so a source that fails still shows
        // them.
        ComplainOfWarnings(names[w], builds[w].assembly);
        if (builds[w].assembly.ok) continue;
        // A define naming a label is a mistake on the command line, not in the source: it is said
        // without the listing. A source that fails for its own sake is assembled once more, for
        // its listing.
        const std::string message = DefineLabelMessage(names[w], builds[w].assembly);
        if (!message.empty()) {
            Complain(message);
            return ExitStatus::BadUsage;
        }
        // The same input is used again, so the listing run sees the same defines and dialect. Its
        // result is dropped: the message below comes from the first assembly.
        input.listing = true;
        input.sink = assembler::StandardOutputSink();
        assembler::Assemble(input);
        // Pushes the listing out before the message on standard error that refers to it.
        std::fflush(stdout);
        Complain(ListedFailureMessage(names[w], builds[w].assembly, reading.dialect));
        return ExitStatus::Failed;
    }
    for (int w = 0; w < 2; ++w) {
        if (EndsWith(names[w], ".rec")) builds[w] = LoadWarrior(names[w]);
        // Serves both kinds: a .rec that did not load, and a source whose assembly went through
        // but whose build is still not ok.
        if (!builds[w].ok) {
            Complain(builds[w].error);
            return ExitStatus::Failed;
        }
        if (EndsWith(names[w], ".rec")) ComplainIfEmpty(names[w], builds[w].image);
        // The first image may already be filled when the second warrior fails, so the images count
        // as a pair only after Ok.
        images[w] = std::move(builds[w].image);
    }
    return ExitStatus::Ok;
}

}  // namespace sim
