#pragma once
// A warrior's image from its source or its assembled file: the one way from a file (or a text) to
// a WarriorImage, for the command line, the Python module, the tests and the benchmarks.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/loader.h"

namespace sim {

struct WarriorBuild {
    bool ok = false;     // image holds the warrior
    WarriorImage image;  // the assembled file's lines, as ReadWarriorText reads them
    assembler::AssemblyResult assembly;  // a source's assembly; empty for an assembled file
    // Why the image could not be read from the assembled file's text, naming the file and the
    // line; empty when the assembly failed (see assembly.failure) or all went well.
    std::string error;
};

// Assembles the source in memory and reads its assembled text into the image. Nothing is written.
WarriorBuild AssembleImage(const assembler::AssemblyInput& input);

// A file ending in ".rec" read as an assembled file (defines are not for it); any other assembled
// as a source without a listing, with `defines`.
WarriorBuild LoadWarrior(const std::string& path,
                         const std::vector<assembler::Define>& defines = {});

}  // namespace sim
