#pragma once
// The command line's messages: one line on standard error, "korvex: " first, every control byte
// shown as \xNN, since file names and file contents go into them.
#include <string>

namespace sim {

void Complain(const std::string& message);
// A usage mistake: the message and the hint " (korvex --help shows the usage)".
void ComplainOfUsage(const std::string& message);
// Flushes standard output: false when anything written to it has failed, said (once) as "cannot
// write the standard output" with the reason.
bool StandardOutputWritten();

}  // namespace sim
