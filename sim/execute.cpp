#include "sim/execute.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime_error.h"

namespace sim {

AccessMarks accessMarks = {-1, -1, -1, -1, -1, 0};
int unknownCommandExitStatus = 0;

void UnknownCommand() {
    platform::RunExitCleanups();
    std::fputs("Unknown command this is probably a bug\n", stdout);
    std::fflush(stdout);
    std::exit(unknownCommandExitStatus);
}

}  // namespace sim
