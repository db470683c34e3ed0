// The pair lists of benchmarks and tournaments: their fixed order, the copies of --self, and the
// pairs a shard keeps.
#include "sim/match/pairs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using sim::Pairing;
using sim::Shard;

std::vector<std::pair<size_t, size_t>> Pairs(Pairing pairing, size_t count, bool self,
                                             Shard shard) {
    std::vector<std::pair<size_t, size_t>> pairs;
    for (const sim::MatchPair& pair : sim::PairsFor(pairing, count, self, shard))
        pairs.emplace_back(pair.a, pair.b);
    return pairs;
}

TEST(PairsFor, FixedOrderAndShards) {
    struct Case {
        Pairing pairing;
        size_t count;
        bool self;
        Shard shard;
        std::vector<std::pair<size_t, size_t>> pairs;
    };
    const Case cases[] = {
        {Pairing::Bench, 0, false, {}, {}},
        {Pairing::Bench, 1, false, {}, {}},
        {Pairing::Bench, 4, false, {}, {{0, 1}, {0, 2}, {0, 3}}},
        // A benchmark has no copies of its warrior.
        {Pairing::Bench, 3, true, {}, {{0, 1}, {0, 2}}},
        {Pairing::Tournament, 0, false, {}, {}},
        {Pairing::Tournament, 1, false, {}, {}},
        {Pairing::Tournament, 1, true, {}, {{0, 0}}},
        {Pairing::Tournament, 4, false, {}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {Pairing::Tournament, 3, true, {}, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}},
        // Pair numbers 0 .. 5 of four warriors; a shard keeps those of its remainder.
        {Pairing::Tournament, 4, false, {0, 1}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {Pairing::Tournament, 4, false, {0, 2}, {{0, 1}, {0, 3}, {1, 3}}},
        {Pairing::Tournament, 4, false, {1, 2}, {{0, 2}, {1, 2}, {2, 3}}},
        {Pairing::Tournament, 4, false, {1, 4}, {{0, 2}, {2, 3}}},
        {Pairing::Tournament, 3, true, {1, 3}, {{0, 1}, {1, 2}}},
        {Pairing::Bench, 6, false, {1, 3}, {{0, 2}, {0, 5}}},
        // An index past the count wraps round; a count past the pairs leaves one or none.
        {Pairing::Tournament, 4, false, {5, 2}, {{0, 2}, {1, 2}, {2, 3}}},
        {Pairing::Tournament, 4, false, {INT64_MAX, 2}, {{0, 2}, {1, 2}, {2, 3}}},
        {Pairing::Tournament, 4, false, {5, 100}, {{2, 3}}},
        {Pairing::Tournament, 4, false, {6, 100}, {}},
        {Pairing::Bench, 3, false, {0, INT32_MAX}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pairs(c.pairing, c.count, c.self, c.shard), c.pairs)
            << (c.pairing == Pairing::Bench ? "bench " : "tournament ") << c.count
            << (c.self ? " self" : "") << " shard " << c.shard.index << "/" << c.shard.count;
    }
}

// The shards of a run together hold every pair once, each in the order of the whole list.
TEST(PairsFor, ShardsSplitTheWholeList) {
    const std::vector<sim::MatchPair> whole = sim::PairsFor(Pairing::Tournament, 7, true);
    ASSERT_EQ(whole.size(), 28u);
    for (int64_t count : {1, 2, 3, 5, 28, 40}) {
        std::vector<size_t> seen(whole.size(), 0);
        for (int64_t index = 0; index < count; ++index) {
            size_t p = static_cast<size_t>(index);
            for (const sim::MatchPair& pair :
                 sim::PairsFor(Pairing::Tournament, 7, true, Shard{index, count})) {
                ASSERT_LT(p, whole.size()) << index << "/" << count;
                EXPECT_EQ(pair.a, whole[p].a) << index << "/" << count;
                EXPECT_EQ(pair.b, whole[p].b) << index << "/" << count;
                ++seen[p];
                p += static_cast<size_t>(count);
            }
        }
        for (size_t p = 0; p < whole.size(); ++p)
            EXPECT_EQ(seen[p], 1u) << "pair " << p << " with " << count << " shards";
    }
}

}  // namespace
