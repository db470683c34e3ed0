/*
 * Ends the program on a fatal failure: FileError turns a failed action and its errno into a code
 * and text, and RuntimeError runs the registered cleanup, prints the message and exits.
 */
#include "macro/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace macro {

namespace {

void (*runtimeErrorCleanup)() = nullptr;

}  // namespace

void SetRuntimeErrorCleanup(void (*cleanup)()) {
    runtimeErrorCleanup = cleanup;
}

void RuntimeError(int code, std::string_view what, std::string_view file) {
    // The pointer stays set during the call, so a cleanup that itself ended in RuntimeError would
    // recurse.
    if (runtimeErrorCleanup != nullptr) runtimeErrorCleanup();
    std::fflush(stdout);
    std::string message = "Runtime error " + std::to_string(code) + ": " + std::string(what);
    if (!file.empty()) message += " " + std::string(file);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(code);
}

void FileError(int errorNumber, FileAction action, std::string_view file) {
    if (action == FileAction::Read) RuntimeError(100, "Disk read error", file);
    if (action == FileAction::Write) RuntimeError(101, "Disk write error", file);
    // Only Create gets here; no case needs a break because RuntimeError does not return.
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            RuntimeError(3, "Path not found", file);
        case EMFILE:
        case ENFILE:
            RuntimeError(4, "Too many open files", file);
        default:
            RuntimeError(5, "File access denied", file);
    }
}

}  // namespace macro
