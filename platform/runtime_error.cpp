#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr int MaxCleanups = 16;
void (*cleanups[MaxCleanups])() = {};
int cleanupCount = 0;

}  // namespace

void AddExitCleanup(void (*cleanup)()) {
    for (int i = 0; i < cleanupCount; ++i)
        if (cleanups[i] == cleanup) return;
    if (cleanupCount < MaxCleanups) cleanups[cleanupCount++] = cleanup;
}

void RemoveExitCleanup(void (*cleanup)()) {
    int kept = 0;
    for (int i = 0; i < cleanupCount; ++i)
        if (cleanups[i] != cleanup) cleanups[kept++] = cleanups[i];
    cleanupCount = kept;
}

void RunExitCleanups() {
    while (cleanupCount > 0) {
        void (*cleanup)() = cleanups[--cleanupCount];
        cleanup();
    }
}

void RuntimeError(int code, std::string_view what, std::string_view file) {
    RunExitCleanups();
    std::fprintf(stderr, "Runtime error %d: %.*s", code, static_cast<int>(what.size()), what.data());
    if (!file.empty()) std::fprintf(stderr, " %.*s", static_cast<int>(file.size()), file.data());
    std::fputc('\n', stderr);
    std::exit(code);
}

}  // namespace platform
