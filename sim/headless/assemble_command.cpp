/*
 * Runs one assembly from the file name to the exit status. Name, readability and the target of
 * standard output are checked first, so a refused run assembles nothing; then the assembler gets
 * the source with standard output as its listing sink, and its result is turned into messages and
 * a status.
 */
#include "sim/headless/assemble_command.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"
#include "sim/headless/warriors.h"

namespace sim {

ExitStatus RunAssembleCommand(const std::string& sourceName, const SourceReading& reading,
                              const std::vector<assembler::Define>& defines) {
    if (!EndsWith(sourceName, ".red")) {
        Complain(sourceName + ": a warrior source name must end in .red");
        return ExitStatus::Failed;
    }
    if (!CheckReadable(sourceName)) return ExitStatus::Failed;
    if (!CheckStandardOutputIsNoInput({sourceName})) return ExitStatus::BadUsage;

    assembler::AssemblyInput input = SourceInput(sourceName, reading);
    input.sink = assembler::StandardOutputSink();
    input.defines = defines;
    // The Pmars dialect's listing is the expanded program, which is worth seeing every time: the
    // FOR blocks repeated, the EQUs put in their places. Defines are listed for what they give.
    input.listing = reading.dialect == assembler::Dialect::Pmars || !defines.empty();
    const assembler::AssemblyResult result =
        input.listing ? assembler::AssembleToFile(input) : assembler::AssembleOrList(input, true);
    assembler::EndIfSourceUnread(sourceName, result);
    ComplainOfWarnings(sourceName, result);
    if (result.ok) {
        const size_t count = result.instructions.size();
        std::printf("%s: %zu instruction%s written to %s\n", sourceName.c_str(), count,
                    count == 1 ? "" : "s", assembler::AssembledName(sourceName).c_str());
        return ExitStatus::Ok;
    }
    // What stdout still buffers has to go out before the complaint on standard error, or the two
    // could appear in reverse order where both reach one terminal or file.
    std::fflush(stdout);
    // Asked before the general failure, because a define that names a label ends as BadUsage and
    // any other failed assembly as Failed.
    const std::string labelMessage = DefineLabelMessage(sourceName, result);
    if (!labelMessage.empty()) {
        Complain(labelMessage);
        return ExitStatus::BadUsage;
    }
    Complain(ListedFailureMessage(sourceName, result, reading.dialect));
    return ExitStatus::Failed;
}

}  // namespace sim
