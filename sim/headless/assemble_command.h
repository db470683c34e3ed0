#pragma once
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/assemble_image.h"
#include "sim/headless/exit_status.h"

namespace sim {

// korvex -A FILE.red: assembles FILE.red, read as `reading` says and with `defines` (-D), into
// FILE.rec beside it and returns the exit status. The Korvex dialect lists only a failed assembly,
// unless defines are given: then every time, so that the listing shows what they make of the
// source; the Pmars dialect always lists the expanded program. Warnings (defines the source has
// no use for among them) go to standard error after the listing. A define naming a label is a
// usage error, said after the listing.
ExitStatus RunAssembleCommand(const std::string& sourceName, const SourceReading& reading = {},
                              const std::vector<assembler::Define>& defines = {});

}  // namespace sim
