#pragma once
// Fatal failures: a numbered run-time error ends the program after the screen is given back.
#include <string_view>

namespace platform {

// Run-time error numbers of the file services.
enum RuntimeErrorCode : int {
    FileNotFound = 2,
    PathNotFound = 3,
    FileAccessDenied = 5,
    DiskReadError = 100,
    DiskWriteError = 101,
    FileNotOpen = 103,
    HeapOverflow = 203,
};

// Registers a function run before a fatal end (restoring the terminal, closing the window).
// Functions run in the reverse order of registration; each runs at most once. A function already
// registered is not registered again.
void AddExitCleanup(void (*cleanup)());
// Takes a function off the list again (it is no longer needed: the program ends normally).
void RemoveExitCleanup(void (*cleanup)());
void RunExitCleanups();

// Prints "Runtime error N: <what> <file>" on standard error, then ": <reason>" when one is given,
// and exits with N.
[[noreturn]] void RuntimeError(int code, std::string_view what, std::string_view file,
                               std::string_view reason = {});

}  // namespace platform
