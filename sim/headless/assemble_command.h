#pragma once
#include <string>

namespace sim {

// korvex -A FILE.red: assembles FILE.red into FILE.rec beside it and returns the exit status.
int RunAssembleCommand(const std::string& sourceName);

}  // namespace sim
