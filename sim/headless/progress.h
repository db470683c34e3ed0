#pragma once
// The progress bar of a headless run on standard error, for runs that take long enough to wonder
// about, when standard error is a terminal. Nothing is drawn in the first 0.7 seconds.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/match/match.h"

namespace sim {

struct Progress {
    // rounds 0: a pair run's bar (battles done of all); else battles of many pairs of `rounds`
    // battles each, with the pairs done and the time left.
    explicit Progress(int64_t rounds = 0);
    void Update(int64_t done, int64_t total);
    // Clears the bar's line, if one was drawn.
    void Finish();

  private:
    using Clock = std::chrono::steady_clock;
    int64_t rounds;
    bool enabled;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDraw{};
    bool drawn = false;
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
