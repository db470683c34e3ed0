#include "sim/headless/assemble_command.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"

namespace sim {

ExitStatus RunAssembleCommand(const std::string& sourceName) {
    if (!EndsWith(sourceName, ".red")) {
        Complain(sourceName + ": a warrior source name must end in .red");
        return ExitStatus::Failed;
    }
    if (!CheckReadable(sourceName)) return ExitStatus::Failed;

    assembler::AssemblyInput input;
    input.sourceName = sourceName;
    input.sink = assembler::StandardOutputSink();
    const assembler::AssemblyResult result = assembler::AssembleOrList(input, true);
    assembler::EndIfSourceUnread(sourceName, result);
    if (result.ok) {
        const size_t count = result.instructions.size();
        std::printf("%s: %zu instruction%s written to %s\n", sourceName.c_str(), count,
                    count == 1 ? "" : "s", assembler::AssembledName(sourceName).c_str());
        return ExitStatus::Ok;
    }
    std::fflush(stdout);
    Complain(sourceName + ": assembly failed, see the listing");
    return ExitStatus::Failed;
}

}  // namespace sim
