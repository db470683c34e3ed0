#include "sim/headless/warriors.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"

namespace sim {

namespace {

// Assembles a source into the text of its assembled file; false after the listing and a message.
bool Assemble(const std::string& source, std::string& recordText) {
    int16_t lineCount = 0;
    if (assembler::AssembleOrList(source, lineCount, &recordText)) return true;
    std::fflush(stdout);
    Complain(source + ": assembly failed, see the listing");
    return false;
}

}  // namespace

std::string DefineLabelMessage(const std::string& source) {
    const assembler::AssemblyFailure& failure = assembler::LastFailure();
    if (assembler::AssemblyOk || !failure.defineIsLabel) return "";
    return source + " line " + std::to_string(failure.line) +
           ": -D names this label; it may name an EQU, or a name the source does not have";
}

ExitStatus PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2],
                                   const std::vector<assembler::Define>& defines) {
    for (const std::string& name : names) {
        if (!EndsWith(name, ".red") && !EndsWith(name, ".rec")) {
            Complain(name + ": a warrior must be a source (.red) or an assembled file (.rec)");
            return ExitStatus::BadUsage;
        }
        if (!CheckReadable(name)) return ExitStatus::BadUsage;
    }
    if (!defines.empty() && !EndsWith(names[0], ".red")) {
        Complain(names[0] + ": -D applies to a source (.red), not to an assembled file");
        return ExitStatus::BadUsage;
    }
    // Both sources are assembled before either warrior is read, so that an assembly error is
    // reported before a bad assembled file.
    std::string recordText[2];
    for (int w = 0; w < 2; ++w) {
        if (!EndsWith(names[w], ".red")) continue;
        if (w == 0 && !defines.empty()) {
            // A define naming a label is a mistake on the command line, not in the source: it
            // is said without the listing. A source that fails for its own sake is assembled
            // once more below, for its listing.
            assembler::SetDefines(defines);
            assembler::ListingEnabled = false;
            int16_t lineCount = 0;
            assembler::AssembleWarriorToText(names[0], lineCount, recordText[0]);
            const std::string message = DefineLabelMessage(names[0]);
            if (!message.empty()) {
                assembler::SetDefines({});
                Complain(message);
                return ExitStatus::BadUsage;
            }
            if (assembler::AssemblyOk) {
                assembler::SetDefines({});
                continue;
            }
        }
        const bool assembled = Assemble(names[w], recordText[w]);
        assembler::SetDefines({});
        if (!assembled) return ExitStatus::Failed;
    }
    for (int w = 0; w < 2; ++w) {
        std::string error;
        const bool read = EndsWith(names[w], ".rec")
                              ? ReadWarriorFile(names[w], images[w], error)
                              : ReadWarriorText(recordText[w], assembler::AssembledName(names[w]),
                                                images[w], error);
        if (!read) {
            Complain(error);
            return ExitStatus::Failed;
        }
    }
    return ExitStatus::Ok;
}

}  // namespace sim
