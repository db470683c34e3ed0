#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/strings.h"

namespace platform {

namespace {

constexpr int MaxCleanups = 16;

// The exit clean-ups, one list for the program, run last registered first.
struct {
    void (*list[MaxCleanups])() = {};
    int count = 0;  // entries of list in use
} cleanups;

}  // namespace

void AddExitCleanup(void (*cleanup)()) {
    for (int i = 0; i < cleanups.count; ++i)
        if (cleanups.list[i] == cleanup) return;
    if (cleanups.count < MaxCleanups) cleanups.list[cleanups.count++] = cleanup;
}

void RemoveExitCleanup(void (*cleanup)()) {
    int kept = 0;
    for (int i = 0; i < cleanups.count; ++i)
        if (cleanups.list[i] != cleanup) cleanups.list[kept++] = cleanups.list[i];
    cleanups.count = kept;
}

void RunExitCleanups() {
    while (cleanups.count > 0) {
        void (*cleanup)() = cleanups.list[--cleanups.count];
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
