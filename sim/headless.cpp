#include "sim/headless.h"

#include <cstdio>
#include <cstring>

#include "sim/assemble_command.h"

namespace sim {

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: korvex                      interactive program\n"
                 "       korvex -A FILE.red          assemble FILE.red into FILE.rec\n");
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "-A") == 0) return RunAssembleCommand(argv[2]);
    PrintUsage();
    return 2;
}

}  // namespace sim
