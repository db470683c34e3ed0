#pragma once
// The hill's members in memory and what a push decides about them, without the database: their
// totals, their ranking, who leaves while the hill is over its size, and the ages and best ranks
// after a push. The library reads the rows, calls these, and writes back what they decided.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sim::hill {

// A pair's battles from one warrior's side.
struct SideTally {
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0;
    SideTally Flipped() const { return {losses, wins, ties, nobody}; }
};

// A member as its row holds it: its code, and its totals over the other current members.
struct MemberRow {
    int64_t id = 0;  // warrior row
    std::string name;
    int64_t code = 0;
    uint64_t hash = 0;
    std::string bytes;
    int64_t age = 0, bestRank = 0;  // bestRank 0: none yet
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0, points = 0;  // points: 3 × wins + ties
    int64_t entered = 0;
    bool onBefore = true;  // on the hill before the push under way

    // Adds (sign 1) or takes off (sign -1) one pair from this member's side.
    void Add(const SideTally& t, int sign);
};

// The tournament's mean: (3 × wins + ties) × 100 over battles × pairs, one division, so that equal
// fractions are equal means.
double MeanScore(int64_t points, int64_t rounds, size_t members);

// The members in rank order (highest mean first, equal means by name, in byte order), with their
// ranks: equal means share one.
std::vector<std::pair<int64_t, MemberRow*>> Ranked(std::vector<MemberRow>& members, int64_t rounds);

// The pair of a member that leaves with one that stays, from the leaver's side. The caller's
// lookup; it throws when the pair is not stored.
using PairOf = std::function<SideTally(const MemberRow& leaver, const MemberRow& other)>;

// Takes member `index` off: the others lose their pair with it. Returns the member taken off.
MemberRow TakeOff(std::vector<MemberRow>& members, size_t index, const PairOf& pairOf);

// What a push decided once its challenger joined (with its totals, and every member's totals
// counting their pair with it).
struct Settlement {
    std::vector<MemberRow> leavers;  // the members pushed off, lowest first, as they left
    bool stays = true;               // the challenger is still on the hill
    int64_t challengerRank = 0;      // its rank at the end, or when it was pushed off
};

// While the hill holds more than `size` members (0: no limit), the lowest in the ranking leaves
// (the last by name among equal means) and the rest are ranked again; the pushing off ends when
// the challenger (id `challenger`) is the one to leave. Then every member still on that was on
// before ages by one, and each one's best rank is its rank now when that is better.
Settlement Settle(std::vector<MemberRow>& members, int64_t challenger, int64_t size,
                  int64_t rounds, const PairOf& pairOf);

// The best ranks after a change without a push (a member removed): each one's rank now when it
// is better.
void KeepBestRanks(std::vector<MemberRow>& members, int64_t rounds);

}  // namespace sim::hill
