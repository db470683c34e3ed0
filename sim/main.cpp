// korvex: the battle simulator. Without arguments the interactive program, with arguments the
// headless command line.
#include <cstdio>

#include "sim/headless.h"

int main(int argc, char** argv) {
    if (argc > 1) return sim::RunHeadless(argc, argv);
    std::fprintf(stderr, "korvex: the interactive program is not built in yet\n");
    return 1;
}
