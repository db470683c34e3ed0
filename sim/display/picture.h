#pragma once
// The battle screen saved as a picture file.
#include <string>

namespace sim {

// Saves the graphics frame as korvex-N.png in the current directory, N the first number whose
// file does not exist yet (an existing file is never overwritten). Returns the file's name, or
// an empty text when no file could be written.
std::string SaveBattlePicture();

}  // namespace sim
