#pragma once
#include <string>

#include "sim/headless/exit_status.h"

namespace sim {

// korvex -A FILE.red: assembles FILE.red into FILE.rec beside it and returns the exit status.
ExitStatus RunAssembleCommand(const std::string& sourceName);

}  // namespace sim
