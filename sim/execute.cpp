#include "sim/execute.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/runtime_error.h"

namespace sim {

namespace {

void SayUnknownCommand(int) {
    platform::RunExitCleanups();
    std::fputs("Unknown command this is probably a bug\n", stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): other threads may still be running battles, and nothing is left to tidy up.
    _exit(0);
}

std::atomic<UnknownCommandReport> unknownCommandReport{SayUnknownCommand};

}  // namespace

void SetUnknownCommandReport(UnknownCommandReport report) {
    unknownCommandReport.store(report != nullptr ? report : SayUnknownCommand);
}

void UnknownCommand(int w) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) {
        for (;;)
            pause();
    }
    unknownCommandReport.load()(w);
    _exit(0);  // a report that came back
}

}  // namespace sim
