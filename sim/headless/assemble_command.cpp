#include "sim/headless/assemble_command.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"
#include "sim/headless/messages.h"

namespace sim {

int RunAssembleCommand(const std::string& sourceName) {
    if (!EndsWith(sourceName, ".red")) {
        Complain(sourceName + ": a warrior source name must end in .red");
        return 1;
    }
    if (!CheckReadable(sourceName)) return 1;

    int16_t lineCount = 0;
    if (assembler::AssembleOrList(sourceName, lineCount)) {
        int count = assembler::RecordCount;
        std::printf("%s: %d instruction%s written to %s\n", sourceName.c_str(), count,
                    count == 1 ? "" : "s", assembler::OutputName.c_str());
        return 0;
    }
    std::fflush(stdout);
    Complain(sourceName + ": assembly failed, see the listing");
    return 1;
}

}  // namespace sim
