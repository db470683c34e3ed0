#pragma once
// The progress bar of a headless run on standard error, for runs that take long enough to wonder
// about, when standard error is a terminal. Nothing is drawn in the first 0.7 seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/match/match.h"

namespace sim {

// The clock the bar reads, in microseconds; tests put a clock of their own.
struct ProgressClock {
    int64_t (*now_us)();
};

// The bar's line for `done` of `total` battles (total above 0), from its carriage return on.
// rounds 0: a pair run's bar (battles done of all); else battles of many pairs of `rounds`
// battles each, with the pairs done and the time left at the pace of the `elapsed_us` so far.
std::string ProgressLine(int64_t rounds, int64_t done, int64_t total, int64_t elapsed_us);

struct Progress {
    // The run starts now, by `clock` (nullptr: the steady clock).
    explicit Progress(int64_t rounds = 0, const ProgressClock* clock = nullptr);
    // Draws the bar when standard error is a terminal and Due has a line.
    void Update(int64_t done, int64_t total);
    // The line to draw now, or "" when none is due: not in the first 0.7 seconds, nor within
    // 0.1 seconds of the last line, nor for a total of 0.
    std::string Due(int64_t done, int64_t total);
    // Clears the bar's line, if one was drawn.
    void Finish();

  private:
    int64_t rounds;
    bool enabled;  // standard error is a terminal
    const ProgressClock* clock;
    int64_t start_us;
    int64_t lastDraw_us = 0;
    bool drawn = false;  // a line was due, and lastDraw_us holds its time
};

// The match runner's run with `progress` drawn from its tick. The runner's note that only some
// threads started is said once, before the bar; false, after the runner's reason, when no battle
// could run ("not enough memory for a battle" when not one fits). When a battle met an unknown
// opcode, `fault` names it (warrior -1: none) and the bar stays as it stands, for the report that
// follows.
bool RunShowingProgress(const MatchSettings& settings,
                        const std::vector<const WarriorImage*>& warriors,
                        const std::vector<MatchPair>& pairs, std::vector<PairTally>& tallies,
                        Progress& progress, MatchFault& fault);

// "korvex: NAME: Unknown command this is probably a bug", for the warrior that met the fault.
void ComplainOfFault(const std::string& warrior);

}  // namespace sim
