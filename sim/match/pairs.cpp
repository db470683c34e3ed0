/*
 * Builds the list of warrior pairs by running the nested loops of the chosen pairing through one
 * shared filter, which numbers each candidate and keeps those in the shard's share.
 */
#include "sim/match/pairs.h"

namespace sim {

std::vector<MatchPair> PairsFor(Pairing pairing, size_t count, bool self, Shard shard) {
    std::vector<MatchPair> pairs;
    uint64_t number = 0;
    const auto add = [&](size_t a, size_t b) {
        if (shard.count == 0 ||
            static_cast<int64_t>(number % static_cast<uint64_t>(shard.count)) ==
                shard.index % shard.count)
            pairs.push_back({a, b});
        // The number advances for skipped pairs too, so the shards of one count divide the list
        // without overlap: with count 2, index 1 keeps pairs 1, 3, 5.
        ++number;
    };
    if (pairing == Pairing::Bench) {
        for (size_t j = 1; j < count; ++j)
            add(0, j);
    } else {
        for (size_t i = 0; i < count; ++i)
            for (size_t j = self ? i : i + 1; j < count; ++j)
                add(i, j);
    }
    return pairs;
}

}  // namespace sim
