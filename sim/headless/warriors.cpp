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

int PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2]) {
    for (const std::string& name : names) {
        if (!EndsWith(name, ".red") && !EndsWith(name, ".rec")) {
            Complain(name + ": a warrior must be a source (.red) or an assembled file (.rec)");
            return 2;
        }
        if (!CheckReadable(name)) return 2;
    }
    // Both sources are assembled before either warrior is read, so that an assembly error is
    // reported before a bad assembled file.
    std::string recordText[2];
    for (int w = 0; w < 2; ++w)
        if (EndsWith(names[w], ".red") && !Assemble(names[w], recordText[w])) return 1;
    for (int w = 0; w < 2; ++w) {
        std::string error;
        const bool read = EndsWith(names[w], ".rec")
                              ? ReadWarriorFile(names[w], images[w], error)
                              : ReadWarriorText(recordText[w], assembler::AssembledName(names[w]),
                                                images[w], error);
        if (!read) {
            Complain(error);
            return 1;
        }
    }
    return 0;
}

}  // namespace sim
