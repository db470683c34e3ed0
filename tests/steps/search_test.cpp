/*
 * Holds the fast search and score to a literal version that works on a bomb map, and demands equal
 * bits because even a last-digit difference could reorder the table. The checks climb from the
 * greatest common divisor, through the score of one step, to whole tables on chosen and generated
 * arguments. The other tests pin down what two agreeing versions could both get wrong: known
 * scores, the order of ties, emptied places and the way OfferStep inserts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "steps/steps.h"

namespace {

using steps::BestSteps;
using steps::SearchArgs;

// Scores must agree to the last bit, not merely compare equal.
uint64_t Bits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Goes on after a mismatch, so that one run shows each differing place. The trace carries the
// arguments because generated ones appear nowhere in the source.
void ExpectSameTable(const BestSteps& expected, const BestSteps& actual, const SearchArgs& args) {
    for (int i = 0; i < steps::PlaceCount; ++i) {
        SCOPED_TRACE(testing::Message() << "core " << args.coreSize << " modulo " << args.modulo
                                        << " range " << args.range << ", place " << i + 1);
        EXPECT_EQ(expected.places[i].step, actual.places[i].step);
        EXPECT_EQ(Bits(expected.places[i].score), Bits(actual.places[i].score));
    }
}

TEST(SubtractiveGcd, AgreesWithEuclid) {
    for (int a = 1; a <= 120; ++a) {
        for (int b = 1; b <= 120; ++b)
            ASSERT_EQ(steps::SubtractiveGcd(a, b), std::gcd(a, b));
    }
    // 30000 = 2^4 * 3 * 5^4 and 32767 = 7 * 31 * 151 share no factor. They are the largest core
    // size and range the command line accepts.
    EXPECT_EQ(steps::SubtractiveGcd(30000, 32767), 1);
}

TEST(ScoreStep, KnownScores) {
    // Step 3 on a core of 10 bombs 3, 6, 9, 2, 5, 8, 1, 4, 7: distances 3, 3, then seven times 1.
    EXPECT_DOUBLE_EQ(steps::ScoreStepOnMap(10, 1, 3), 13.0 / 9);
    EXPECT_DOUBLE_EQ(steps::ScoreStep(10, 1, 3), 13.0 / 9);
    EXPECT_DOUBLE_EQ(steps::ScoreStep(10, 1, 1), 1.0);
    // A modulo scales every distance: step 6 on 20 locations is step 3 on 10, twice as far.
    EXPECT_DOUBLE_EQ(steps::ScoreStep(20, 2, 6), 26.0 / 9);
    EXPECT_DOUBLE_EQ(steps::ScoreStep(2, 1, 1), 1.0);
}

// Every qualifying step of every small core, including steps beyond the core size.
TEST(ScoreStep, MatchesTheBombMapOnEverySmallCore) {
    for (int core = 2; core <= 64; ++core) {
        // The modulo stays below the core: a step is averaged over core / modulo - 1 bombs, which
        // would be 0 if they were equal.
        for (int modulo = 1; modulo < core; ++modulo) {
            if (core % modulo != 0) continue;
            // No smaller step can have the modulo as its common divisor with the core. The last
            // one, 2 * core + modulo, lands where the modulo itself does: 21 on a core of 10 acts
            // like 1.
            for (int step = modulo; step <= 2 * core + modulo; ++step) {
                if (std::gcd(core, step) != modulo) continue;
                ASSERT_EQ(Bits(steps::ScoreStepOnMap(core, modulo, step)),
                          Bits(steps::ScoreStep(core, modulo, step)))
                    << "core " << core << " modulo " << modulo << " step " << step;
            }
        }
    }
}

TEST(SearchSteps, MatchesTheBombMapOnChosenArguments) {
    // Among these are a negative range, ranges past the core (100, 1, 250), a modulo that does not
    // divide the core (100, 3), one above it (100, 200) and a prime core (7919), where each step
    // in the range qualifies.
    const SearchArgs cases[] = {
        {1, 1, 0},     {2, 1, 1},       {3, 1, 1},       {4, 1, 2},       {5, 1, 2},
        {10, 1, 5},    {100, 1, 50},    {100, 1, 250},   {100, 5, 50},    {100, 3, 50},
        {100, 7, 5},   {100, 1, -4},    {100, 200, 300}, {100, 50, 99},   {360, 1, 180},
        {720, 2, 360}, {720, 12, 720},  {840, 4, 420},   {5040, 1, 2520}, {8000, 4, 4000},
        {8000, 1, 60}, {7919, 1, 3959}, {4096, 2, 2048}, {50, 1, 400},    {30000, 600, 15000},
    };
    for (const SearchArgs& args : cases) {
        BestSteps literal, fast;
        steps::SearchStepsOnMap(args, literal);
        steps::SearchSteps(args, fast);
        ExpectSameTable(literal, fast, args);
    }
}

TEST(SearchSteps, MatchesTheBombMapOnGeneratedArguments) {
    // The fixed seed makes a failure repeat with the same standard library; another library's
    // distribution may draw other cases.
    std::mt19937 random(20240611);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 60; ++round) {
        const int core = round < 20 ? pick(1, 40) : pick(41, 3000);
        std::vector<int> divisors;
        for (int d = 1; d <= core; ++d) {
            if (core % d == 0) divisors.push_back(d);
        }
        // Mostly divisors of the core (steps qualify), sometimes any modulo (usually none do).
        const int modulo = round % 4 == 3
                               ? pick(1, core + 5)
                               : divisors[pick(0, static_cast<int>(divisors.size()) - 1)];
        const int range = pick(-5, 2 * core);
        // Here the step equal to the core would qualify with no bomb to average, as with core 12,
        // modulo 12, range 12. ParseCommandLine refuses such arguments too.
        if (modulo == core && range >= core) continue;
        const SearchArgs args = {static_cast<int16_t>(core), static_cast<int16_t>(modulo),
                                 static_cast<int16_t>(range)};
        BestSteps literal, fast;
        steps::SearchStepsOnMap(args, literal);
        steps::SearchSteps(args, fast);
        ExpectSameTable(literal, fast, args);
    }
}

TEST(SearchSteps, HundredLocationsPutTheSmallerOfEqualStepsFirst) {
    BestSteps best;
    steps::SearchSteps({100, 1, 50}, best);
    EXPECT_EQ(best.places[0].step, 39);
    EXPECT_EQ(best.places[1].step, 41);
    EXPECT_EQ(best.places[2].step, 27);
    EXPECT_EQ(best.places[3].step, 37);
    EXPECT_EQ(Bits(best.places[0].score), Bits(best.places[1].score));
    EXPECT_DOUBLE_EQ(best.places[0].score, 265.0 / 99);
}

TEST(SearchSteps, NoQualifyingStepLeavesEveryPlaceEmpty) {
    // In turn: 3 does not divide 100, the range ends below the modulo, the range holds no positive
    // step, and no step up to 99 is a multiple of 100.
    for (const SearchArgs& args : {SearchArgs{100, 3, 50}, SearchArgs{100, 5, 4},
                                   SearchArgs{100, 1, -7}, SearchArgs{100, 100, 99}}) {
        BestSteps best;
        best.places[0] = {5, 1.5};  // a previous search's result is not kept
        steps::SearchSteps(args, best);
        for (const steps::Place& place : best.places) {
            EXPECT_EQ(place.step, 0);
            EXPECT_EQ(place.score, 0);
        }
    }
}

TEST(OfferStep, EqualScoresKeepTheirOrderAndDoNotDisplaceTheLast) {
    BestSteps best;
    steps::OfferStep(best, 3, 2.0);
    steps::OfferStep(best, 5, 2.0);
    steps::OfferStep(best, 7, 3.0);
    EXPECT_EQ(best.places[0].step, 7);
    EXPECT_EQ(best.places[1].step, 3);
    EXPECT_EQ(best.places[2].step, 5);

    // Three places are taken, so steps 100 to 116 fill the other 17, and 117 to 119 are turned
    // away.
    for (int i = 0; i < steps::PlaceCount; ++i)
        steps::OfferStep(best, 100 + i, 1.0);
    EXPECT_EQ(best.places[steps::PlaceCount - 1].step, 116);
    steps::OfferStep(best, 200, 1.0);  // equal to place 20: stays out
    EXPECT_EQ(best.places[steps::PlaceCount - 1].step, 116);
    // Beats the 1.0 entries, which move down one place each; 116 drops off the end.
    steps::OfferStep(best, 201, 1.5);
    EXPECT_EQ(best.places[3].step, 201);
    EXPECT_EQ(best.places[steps::PlaceCount - 1].step, 115);
}

}  // namespace
