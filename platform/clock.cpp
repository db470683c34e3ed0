/*
 * Converts the standard steady clock's time since its epoch to whole microseconds.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform
