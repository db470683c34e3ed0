#pragma once
// The watchable speed of a battle on the graphics screen: runs are held back to a number of cycles
// per second so that a full default battle (80000 cycles) takes about ten seconds. The pace only
// decides when the run waits (and so when frames reach the window), never what it executes; with
// the display off nothing waits. "+" and "-" double and halve it, up to as fast as possible, and it
// stays for the rest of the program's run.
#include <cstdint>
#include <string>

namespace sim {

constexpr int32_t DefaultCyclesPerSecond = 8000;
// Pace levels: cycles per second = DefaultCyclesPerSecond * 2^level; PaceUnlimited: no waiting.
constexpr int PaceSlowest = -10;
constexpr int PaceFastest = 7;
constexpr int PaceUnlimited = PaceFastest + 1;

int PaceLevel();
void SetPaceLevel(int level);  // clamped into PaceSlowest .. PaceUnlimited

// "+" one level faster, "-" one slower: true when `key` was one of them.
bool PaceKey(uint8_t key);

// "Speed x1", "Speed x4", "Speed x1/8", "Speed max".
std::string PaceText();

// The clock the pace waits on, in microseconds; tests put a clock of their own.
struct PaceClock {
    int64_t (*now_us)();
    void (*sleep_us)(int64_t duration_us);
};
void UsePaceClock(const PaceClock* clock);  // nullptr: the steady clock and a real sleep

// The run starts (or goes on after a pause) from now: what ran before is not caught up with.
void RestartPace();
// After each cycle of a run with the display on: waits when the run is ahead of its pace.
void PaceCycle();

}  // namespace sim
