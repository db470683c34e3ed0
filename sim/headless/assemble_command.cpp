#include "sim/headless/assemble_command.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"

namespace sim {

int RunAssembleCommand(const std::string& sourceName) {
    if (!EndsWith(sourceName, ".red")) {
        std::fprintf(stderr, "korvex: %s: a warrior source name must end in .red\n",
                     sourceName.c_str());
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
    std::fprintf(stderr, "korvex: %s: assembly failed, see the listing\n", sourceName.c_str());
    return 1;
}

}  // namespace sim
