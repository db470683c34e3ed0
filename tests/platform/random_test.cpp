/*
 * Checks the strict parsing of seed texts, then that generators seeded alike draw alike while each
 * keeps its own state.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParseSeed, DecimalDigitsWithinSixtyFourBits) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t seed;
    };
    // 18446744073709551615 is 2^64 - 1, the largest seed; one more must be refused, not wrapped
    // round to 0. A single plus sign is accepted, but blanks, a minus or trailing characters are
    // not.
    const Case cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"+7", true, 7},
        {"007", true, 7},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-1", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"0x10", false, 0},
        {"++5", false, 0},
    };
    for (const Case& c : cases) {
        // The preset 12345 shows that a refused text leaves the caller's seed untouched.
        uint64_t seed = 12345;
        EXPECT_EQ(platform::ParseSeed(c.text, seed), c.ok) << c.text;
        EXPECT_EQ(seed, c.ok ? c.seed : 12345) << c.text;
    }
    uint64_t seed = 1;
    EXPECT_FALSE(platform::ParseSeed(nullptr, seed));
}

// A generator of its own gives the draws the program's generator gives from the same seed, and
// drawing from one leaves the other alone.
TEST(RandomGenerator, OwnStateSameSequence) {
    platform::RandomGenerator a, b;
    platform::SetRandomSeed(a, 99);
    platform::SetRandomSeed(b, 99);
    platform::SetRandomSeed(99);
    std::vector<int32_t> fromA, fromProgram;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(platform::Random(a, 7999));
        fromProgram.push_back(platform::Random(7999));
    }
    EXPECT_EQ(fromA, fromProgram);
    // By now a has made 50 draws and b none, so b must still give the first number of the
    // sequence.
    EXPECT_EQ(platform::Random(b, 7999), fromA[0]);
}

}  // namespace
