#pragma once
// The steady clock as the timed parts of the program read it: whole microseconds since some fixed
// moment, never going back. A part that waits or ticks takes a clock record (its own now_us and
// more) with this as the default, so that its tests can put a clock of their own.
#include <cstdint>

namespace platform {

int64_t SteadyMicroseconds();

}  // namespace platform
