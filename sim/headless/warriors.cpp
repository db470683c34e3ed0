#include "sim/headless/warriors.h"

#include <cstdio>

#include "asm/assembler.h"
#include "sim/headless/command_files.h"

namespace sim {

namespace {

int ReadWarrior(const std::string& name, WarriorImage& image) {
    std::string error;
    if (EndsWith(name, ".rec")) {
        if (ReadWarriorFile(name, image, error)) return 0;
    } else {
        int16_t lineCount = 0;
        std::string recordText;
        if (!assembler::AssembleOrList(name, lineCount, &recordText)) {
            std::fflush(stdout);
            std::fprintf(stderr, "korvex: %s: assembly failed, see the listing\n", name.c_str());
            return 1;
        }
        if (ReadWarriorText(recordText, assembler::AssembledName(name), image, error)) return 0;
    }
    std::fprintf(stderr, "korvex: %s\n", error.c_str());
    return 1;
}

}  // namespace

int PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2]) {
    for (const std::string& name : names) {
        if (!EndsWith(name, ".red") && !EndsWith(name, ".rec")) {
            std::fprintf(stderr,
                         "korvex: %s: a warrior must be a source (.red) or an assembled "
                         "file (.rec)\n",
                         name.c_str());
            return 2;
        }
        if (!CheckReadable(name)) return 2;
    }
    for (int w = 0; w < 2; ++w) {
        const int status = ReadWarrior(names[w], images[w]);
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace sim
