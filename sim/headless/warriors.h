#pragma once
// The two warriors of a headless run, read into memory before any battle: sources are assembled
// in memory, assembled files (.rec) read as they stand. Nothing is written anywhere.
#include <string>

#include "sim/loader.h"

namespace sim {

// Fills both images. Returns 0, or the exit status after a message: 2 for a file that cannot be
// read or has neither extension, 1 for an assembly error (with its listing) or a bad .rec file.
int PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2]);

}  // namespace sim
