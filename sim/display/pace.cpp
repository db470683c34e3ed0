#include "sim/display/pace.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace sim {

namespace {

// Waits come at most this often, so that the window still gets its frames between them.
constexpr int64_t WaitEvery_us = 10000;
// A run that falls this far behind (a slow machine, a pause) starts over instead of racing.
constexpr int64_t GiveUpBehind_us = 100000;

void RealSleep(int64_t duration_us) {
    std::this_thread::sleep_for(std::chrono::microseconds(duration_us));
}
const PaceClock steadyClock = {platform::SteadyMicroseconds, RealSleep};

struct {
    int level = 0;                          // see PaceLevel
    const PaceClock* clock = &steadyClock;  // what the waits are measured with
    int64_t start_us = 0;                   // when the current stretch of the run began
    int64_t cycles = 0;                     // cycles run since then
    int64_t cyclesPerCheck = DefaultCyclesPerSecond * WaitEvery_us / 1000000;  // between looks
    bool started = false;  // start_us holds a time
} pace;

int64_t CyclesPerSecond() {
    return pace.level >= 0 ? int64_t{DefaultCyclesPerSecond} << pace.level
                           : int64_t{DefaultCyclesPerSecond} >> -pace.level;
}

}  // namespace

int PaceLevel() {
    return pace.level;
}

void SetPaceLevel(int level) {
    pace.level = std::clamp(level, PaceSlowest, PaceUnlimited);
    pace.cyclesPerCheck = std::max<int64_t>(1, CyclesPerSecond() * WaitEvery_us / 1000000);
    RestartPace();
}

bool PaceKey(uint8_t key) {
    if (key == '+') {
        SetPaceLevel(pace.level + 1);
    } else if (key == '-') {
        SetPaceLevel(pace.level - 1);
    } else {
        return false;
    }
    return true;
}

std::string PaceText() {
    if (pace.level == PaceUnlimited) return "Speed max";
    if (pace.level >= 0) return "Speed x" + std::to_string(1 << pace.level);
    return "Speed x1/" + std::to_string(1 << -pace.level);
}

void UsePaceClock(const PaceClock* clock) {
    pace.clock = clock != nullptr ? clock : &steadyClock;
    RestartPace();
}

void RestartPace() {
    pace.cycles = 0;
    pace.started = false;
}

void PaceCycle() {
    if (pace.level == PaceUnlimited) return;
    if (!pace.started) {
        pace.start_us = pace.clock->now_us();
        pace.started = true;
    }
    if (++pace.cycles % pace.cyclesPerCheck != 0) return;
    const int64_t due_us = pace.start_us + pace.cycles * 1000000 / CyclesPerSecond();
    const int64_t now_us = pace.clock->now_us();
    if (due_us > now_us) {
        pace.clock->sleep_us(due_us - now_us);
    } else if (now_us - due_us > GiveUpBehind_us) {
        RestartPace();
    }
}

}  // namespace sim
