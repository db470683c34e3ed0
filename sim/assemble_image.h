#pragma once
// A warrior's image from its source or its assembled file: the one way from a file (or a text) to
// a WarriorImage, for the command line, the Python module, the tests and the benchmarks.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/loader.h"

namespace sim {

// How sources are read: the dialect, and the numbers of the run the warrior is assembled for,
// which the Pmars dialect's predefined names (CORESIZE, ...) give. The default is the Korvex
// dialect, which has no use for the numbers.
struct SourceReading {
    assembler::Dialect dialect = assembler::Dialect::Korvex;
    assembler::RunValues run;
};

struct WarriorBuild {
    bool ok = false;     // image holds the warrior
    WarriorImage image;  // the assembled file's lines, as ReadWarriorText reads them
    assembler::AssemblyResult assembly;  // a source's assembly; empty for an assembled file
    // Why the image could not be read from the assembled file's text, naming the file and the
    // line; empty when the assembly failed (see assembly.failure) or all went well.
    std::string error;
};

// Assembles the source in memory, as `input` says (its dialect and run values included), and reads
// its assembled text into the image. Nothing is written.
WarriorBuild AssembleImage(const assembler::AssemblyInput& input);

// The input of an assembly of the file `path` read as `reading` says, without a listing.
assembler::AssemblyInput SourceInput(const std::string& path, const SourceReading& reading = {});

// A file ending in ".rec" read as an assembled file (defines and the reading are not for it); any
// other assembled as a source without a listing, with `defines`, in the reading's dialect.
WarriorBuild LoadWarrior(const std::string& path,
                         const std::vector<assembler::Define>& defines = {},
                         const SourceReading& reading = {});
// The same from the file's bytes read already (`path` names it in messages and says its kind), so
// that what is kept of the file and what plays are one reading of it.
WarriorBuild LoadWarriorText(const std::string& path, const std::string& text,
                             const std::vector<assembler::Define>& defines = {},
                             const SourceReading& reading = {});

}  // namespace sim
