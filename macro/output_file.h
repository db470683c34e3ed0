#pragma once
// The output file: its default name, the guard against writing over the input, and a write that
// goes to a temporary file beside the output and is renamed into place when complete, so that a
// failure never leaves a half-written output behind.
#include <string>
#include <string_view>

#include "macro/lines.h"

namespace macro {

// The input's directory and base name with ".red", or ".sed" when the input's extension is
// exactly ".red".
std::string DefaultOutputName(std::string_view inputName);

// Whether `outputPath` is the open input file: the same name, or the same file reached another
// way (a link, a different spelling of the path, a file system that ignores letter case).
bool IsInputFile(const std::string& outputPath, const std::string& inputName, int inputFd);

// Prepares `outputName` for writing and points `writer` at it. Ends the program with a numbered
// run-time error when the output cannot be created.
void CreateOutput(const std::string& outputName, LineWriter& writer);

// Writes out what is buffered and puts the output in place.
void CloseOutput(LineWriter& writer);

}  // namespace macro
