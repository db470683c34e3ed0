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

    int16_t lineCount = 0;
    if (assembler::AssembleOrList(sourceName, lineCount)) {
        int count = assembler::RecordCount;
        std::printf("%s: %d instruction%s written to %s\n", sourceName.c_str(), count,
                    count == 1 ? "" : "s", assembler::OutputName.c_str());
        return ExitStatus::Ok;
    }
    std::fflush(stdout);
    Complain(sourceName + ": assembly failed, see the listing");
    return ExitStatus::Failed;
}

}  // namespace sim
