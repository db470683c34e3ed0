#include "sim/execute.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/runtime_error.h"

namespace sim {

int unknownCommandExitStatus = 0;

void UnknownCommand() {
    // Battles on other threads may get here too: the first one says it, the others wait for the
    // end of the program.
    static std::atomic<bool> said{false};
    if (said.exchange(true)) {
        for (;;)
            pause();
    }
    platform::RunExitCleanups();
    std::fputs("Unknown command this is probably a bug\n", stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): other threads may still be running battles, and nothing is left to tidy up.
    _exit(unknownCommandExitStatus);
}

}  // namespace sim
