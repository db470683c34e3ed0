#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

constexpr int maxCleanups = 16;
void (*cleanups[maxCleanups])() = {};
int cleanupCount = 0;

}  // namespace

void AddExitCleanup(void (*cleanup)()) {
    if (cleanupCount < maxCleanups) cleanups[cleanupCount++] = cleanup;
}

void RunExitCleanups() {
    while (cleanupCount > 0) {
        void (*cleanup)() = cleanups[--cleanupCount];
        cleanup();
    }
}

void RuntimeError(int code, std::string_view what, std::string_view file) {
    RunExitCleanups();
    std::string message = "Runtime error " + std::to_string(code) + ": " + std::string(what);
    if (!file.empty()) message += " " + std::string(file);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(code);
}

}  // namespace platform
