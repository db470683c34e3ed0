#pragma once
// The pairs of a benchmark or a tournament, numbered from 0 in one fixed order, and the share of
// them one shard runs. Every front end that fights many pairs takes its list from here, so that a
// pair's number (and with it the order of the results) is the same everywhere.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/match/match.h"

namespace sim {

// Bench: warrior 0 against each of the others, (0, 1), (0, 2) ... Tournament: every pair (i, j)
// with i < j (i <= j with `self`), by i, then j.
enum class Pairing { Bench, Tournament };

// count 0: every pair; else only the pairs whose number is `index` modulo `count` (count >= 1,
// index >= 0).
struct Shard {
    int64_t index = 0;
    int64_t count = 0;
};

// The pairs of `count` warriors in their fixed order, those of `shard` alone.
std::vector<MatchPair> PairsFor(Pairing pairing, size_t count, bool self = false,
                                Shard shard = {});

}  // namespace sim
