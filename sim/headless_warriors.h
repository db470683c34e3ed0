#pragma once
// The two warriors of a headless run: sources are assembled in a private temporary folder, so a
// run never writes beside them; assembled files (.rec) are loaded as they stand.
#include <string>

namespace sim {

// Fills both warrior slots' assembledName. Returns 0, or the exit status after a message: 2 for a
// file that cannot be read or has neither extension, 1 for an assembly error (with its listing).
int PrepareHeadlessWarriors(const std::string (&names)[2]);

}  // namespace sim
