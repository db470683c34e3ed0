#pragma once
// The match runner: `rounds` battles of each of a list of pairs, all on one set of threads. Battle
// n of a pair (n from 0) is seeded with platform::DeriveSeed(seed, n), and its first mover is
// FirstMover(settings, n), so a pair's tally for a seed and order is the same on any number of
// threads, beside any other pairs, and in a plain pair run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/battle.h"
#include "sim/loader.h"
#include "sim/parameters.h"

namespace sim {

// The battles' parameters, and how the run places, repeats, seeds and spreads them.
struct MatchSettings : BattleParameters {
    int64_t fixedPosition = -1;  // -1: random placement; else B at this position (wrapping), A at 0
    int64_t rounds = 1;          // battles per pair
    uint64_t seed = 0;
    int threads = 0;  // 0: one per processor
    // Who moves first: false, A in every battle; true, A in the even battles of a pair and B in
    // the odd ones (benchmarks and tournaments).
    bool alternate = false;
};
// Indices into the warriors given; a is warrior 1. `seed`, when set, seeds the pair's battles in
// place of MatchSettings::seed (battle n with platform::DeriveSeed(*seed, n)): a hill's pairs each
// have a seed of their own.
struct MatchPair {
    size_t a;
    size_t b;
    std::optional<uint64_t> seed = std::nullopt;
};
// A pair's battles won by warrior 1, won by warrior 2, tied, and won by nobody (both died in the
// same cycle): together, every battle fought.
struct PairTally {
    int64_t wins1 = 0;
    int64_t wins2 = 0;
    int64_t ties = 0;
    int64_t nobody = 0;
};
enum class MatchEnd {
    Done,          // every battle fought
    Stopped,       // the tick stopped the run
    NoThread,      // no thread could be started
    BadArguments,  // the arguments cannot be run
    Fault,         // a battle met an unknown opcode
};
// The battle of a run that met an unknown opcode: of all that did, the first in the run's order
// (pair after pair, battle after battle), so the same one at any number of threads.
struct MatchFault {
    size_t pair = 0;     // index into the pairs
    int64_t battle = 0;  // the pair's battle n, from 0
    BattleFault fault;   // warrior 0 is the pair's a
};

// The range of a setting as the command line and the Python module take it, with the option
// that sets it and the words that name the range in a message.
struct SettingRange {
    const char* option;
    int64_t low;
    int64_t high;
    const char* words;
};
inline constexpr SettingRange RoundsRange{"-r", 0, INT64_MAX, "a number of battles of 0 or more"};
inline constexpr SettingRange CoreSizeRange{"-s", CoreSizeMin, CoreSizeMax,
                                            "a core size of 1 .. 10000"};
inline constexpr SettingRange CyclesRange{"-c", INT32_MIN, INT32_MAX, "a 32-bit number of cycles"};
inline constexpr SettingRange TasksRange{"-p", 0, TaskLimitMax, "a task limit of 0 .. 9001"};
inline constexpr SettingRange PositionRange{"-F", 0, INT32_MAX, "a position of 0 .. 2147483647"};
inline constexpr SettingRange ThreadsRange{"-j", 1, 4096, "a thread count of 1 .. 4096"};
// Every 64-bit number; the seed is not a signed setting, so it has its words alone.
inline constexpr const char* SeedOptionName = "--seed";
inline constexpr const char* SeedWords = "a number of 0 .. 18446744073709551615";
// The dialects of the sources, by the names assembler::ParseDialect takes.
inline constexpr const char* DialectOptionName = "--dialect";
inline constexpr const char* DialectWords = "korvex or pmars";

// "-s needs a core size of 1 .. 10000, not '20000'".
std::string RangeMessage(const char* option, const char* words, std::string_view given);
inline std::string RangeMessage(const SettingRange& range, std::string_view given) {
    return RangeMessage(range.option, range.words, given);
}

// A seed for a run that was given none: printed or returned with the results, so that the run can
// be repeated.
uint64_t DrawSeed();

// Called on the calling thread about every 50 ms while battles run, with battles done and the
// total; returning false stops the run: no new battles start, and a battle under way is left at
// the end of its stretch of 2^20 cycles (one for the default budget), uncounted.
using MatchTick = std::function<bool(int64_t done, int64_t total)>;

// The clock the ticks of a run on the calling thread are timed with, in microseconds; tests put a
// clock of their own. (Battle threads' runs tick after each wait of 50 ms for the threads.)
struct MatchClock {
    int64_t (*now_us)();
};

// Not even one battle of a run fits in memory: a std::bad_alloc (Python's MemoryError) that says
// so.
struct BattleMemoryError : std::bad_alloc {
    const char* what() const noexcept override { return "not enough memory for a battle"; }
};

// Runs `rounds` battles of every pair on shared threads (a run of one thread, from `threads` or
// from a single battle, on the calling thread, its tick between battles and between the
// stretches of a long one). Battle n of every pair
// (n from 0) is seeded with platform::DeriveSeed(seed, n) (the pair's own seed when it has one), exactly as a plain pair run, so a pair's
// tally does not depend on the threads, on the other pairs, or on the mode. tallies gets one entry
// per pair (after Stopped, the battles that were fought). A battle in which both warriors die in
// the same cycle counts as `nobody`. NoThread: no thread could be started; BadArguments: the
// arguments cannot be run (a pair's index outside `warriors`, a null image, a core size outside
// 1 .. 10000, rounds below 0, more battles than an int64_t counts); error says why. When only some
// of the threads start, or only some battles fit in memory, the run goes on with them and error
// holds a note saying how many, set before the first tick. When not even one battle fits,
// BattleMemoryError is thrown before any battle is fought. Fault: a battle met an unknown opcode,
// which stops the run as the tick does (the tallies then count for nothing); `fault` says which
// battle. Every battle before it in the run's order has been fought to its end by then, so the one
// named is the run's first whatever the threads. `clock` nullptr: the steady clock.
MatchEnd RunMatches(const MatchSettings& settings, const std::vector<const WarriorImage*>& warriors,
                    const std::vector<MatchPair>& pairs, std::vector<PairTally>& tallies,
                    const MatchTick& tick = {}, std::string* error = nullptr,
                    MatchFault* fault = nullptr, const MatchClock* clock = nullptr);

// Who moves first in battle n of a pair (n from 0): 0, A; 1, B (odd battles when alternating).
int FirstMover(const MatchSettings& settings, int64_t battle);

// (3 × wins + ties) × 100 / battles; 0 when battles is 0.
double PairScore(int64_t wins, int64_t ties, int64_t battles);

// The threads a run with `threads` 0 starts: the processors this process may use.
int ProcessorCount();

}  // namespace sim
