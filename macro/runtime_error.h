#pragma once
// Fatal file failures end the program with a numbered run-time error, as the suite's other
// programs do; pendrask carries its own copy because it links nothing of them.
#include <string_view>

namespace macro {

enum class FileAction { Create, Read, Write };

// Run before the program ends with a run-time error (removing an unfinished output).
void SetRuntimeErrorCleanup(void (*cleanup)());

// Prints "Runtime error N: <what> <file>" on standard error and exits with N.
[[noreturn]] void RuntimeError(int code, std::string_view what, std::string_view file);

// The run-time error for `errorNumber` (errno) when `action` failed on `file`.
[[noreturn]] void FileError(int errorNumber, FileAction action, std::string_view file);

}  // namespace macro
