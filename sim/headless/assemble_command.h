#pragma once
#include <string>

#include "sim/assemble_image.h"
#include "sim/headless/exit_status.h"

namespace sim {

// korvex -A FILE.red: assembles FILE.red, read as `reading` says, into FILE.rec beside it and
// returns the exit status. The Korvex dialect lists only a failed assembly; the Pmars dialect
// always lists the expanded program. Warnings go to standard error after the listing.
ExitStatus RunAssembleCommand(const std::string& sourceName, const SourceReading& reading = {});

}  // namespace sim
