#pragma once
// A whole file read into memory.
#include <string>

namespace platform {

// The contents of `path` in `text`. False, with the system's error number, when it cannot be
// opened or read (EISDIR for a folder).
bool ReadWholeFile(const std::string& path, std::string& text, int& error);

}  // namespace platform
