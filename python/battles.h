#pragma once
// battle(), bench(), tournament() and rank(): the warriors' battles on the match runner, as the
// command line runs them, and their tallies as Python sees them.
#include <cstdint>
#include <string>
#include <vector>

#include "python/options.h"
#include "python/warrior.h"
#include "sim/headless/match_tables.h"
#include "sim/match/match.h"

namespace python {

// The tally of one pair as Python sees it, from the first warrior's side.
struct Result {
    int64_t winsA = 0, winsB = 0, ties = 0, nobody = 0;
    double scoreA = 0, scoreB = 0;
    uint64_t seed = 0;
};
struct PairResult {
    std::string warrior, opponent;
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0;
    double score = 0;
    int64_t battles = 0;
    uint64_t seed = 0;
};
// The pair `warrior` against `opponent` of a run of `battles` per pair seeded `seed`, from the
// tally of its battles, with the warrior's score.
PairResult PairResultOf(std::string warrior, std::string opponent, const sim::PairTally& tally,
                        int64_t battles, uint64_t seed);

// battle(): a against b, a moving first in every battle, or with `alternate` in the even ones.
Result PlayBattles(const Warrior& a, const Warrior& b, const BattleOptionValues& options,
                   bool alternate);
// bench(): the warrior against each opponent.
std::vector<PairResult> Bench(const Warrior& warrior, const std::vector<const Warrior*>& opponents,
                              const BattleOptionValues& options);
// tournament(): every unordered pair once, (i, j) with i < j, ordered by i, then j.
std::vector<PairResult> Tournament(const std::vector<const Warrior*>& warriors,
                                   const BattleOptionValues& options);
// rank(): the command line's ranking of a tournament's pairs: the same means, ranks and order.
std::vector<sim::Standing> Rank(const std::vector<const PairResult*>& results);

// The runner's tick for a run with the GIL released: it takes the GIL back for a moment to run
// the signal handlers, so that Ctrl+C stops the run; `interrupted` then says that a handler
// raised (KeyboardInterrupt, or whatever it raised), to be thrown once the GIL is back.
sim::MatchTick SignalTick(bool& interrupted);

}  // namespace python
