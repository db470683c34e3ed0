#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/strings.h"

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

void RuntimeError(int code, std::string_view what, std::string_view file, std::string_view reason) {
    RunExitCleanups();
    // The file's name may hold any byte; none reaches the terminal raw.
    std::fprintf(stderr, "Runtime error %d: %s", code, Printable(what).c_str());
    if (!file.empty()) std::fprintf(stderr, " %s", Printable(file).c_str());
    if (!reason.empty()) std::fprintf(stderr, ": %s", Printable(reason).c_str());
    std::fputc('\n', stderr);
    std::exit(code);
}

}  // namespace platform
