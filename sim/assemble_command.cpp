#include "sim/assemble_command.h"

#include <cstdio>

namespace sim {

int RunAssembleCommand(const std::string& sourceName) {
    std::fprintf(stderr, "korvex: cannot assemble %s: the assembler is not built in\n",
                 sourceName.c_str());
    return 1;
}

}  // namespace sim
