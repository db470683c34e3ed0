#pragma once
// The command line's messages: one line on standard error, "korvex: " first, every control byte
// shown as \xNN, since file names and file contents go into them.
#include <string>

namespace sim {

void Complain(const std::string& message);

}  // namespace sim
