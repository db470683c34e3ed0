// The real type on its own: rounding to 40 bits, the bounds, and conversion from decimal text.
#include "expr/real.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expr/expr.h"

namespace {

TEST(RoundReal, ToNearestWithTiesToEven) {
    EXPECT_EQ(expr::RoundReal(1 + 0x1p-40), 1.0);                    // tie, down to even
    EXPECT_EQ(expr::RoundReal(1 + 0x3p-40), 1 + 0x1p-38);            // tie, up to even
    EXPECT_EQ(expr::RoundReal(1 + 0x1p-40 + 0x1p-52), 1 + 0x1p-39);  // above the tie
    EXPECT_EQ(expr::RoundReal(1 + 0x1p-41), 1.0);
    EXPECT_EQ(expr::RoundReal(-(1 + 0x1p-40 + 0x1p-52)), -(1 + 0x1p-39));
    EXPECT_EQ(expr::RoundReal(2 - 0x1p-41), 2.0);          // carries into the exponent
    EXPECT_EQ(expr::RoundReal(1 + 0x1p-39), 1 + 0x1p-39);  // already a real
    EXPECT_EQ(expr::RoundReal(0.1), 0x1.999999999ap-4);
}

TEST(RoundReal, FlushesBelowTheSmallestMagnitude) {
    EXPECT_EQ(expr::RoundReal(expr::RealMin), expr::RealMin);
    EXPECT_EQ(expr::RoundReal(expr::RealMin * (1 - 0x1p-42)), expr::RealMin);
    EXPECT_EQ(expr::RoundReal(expr::RealMin * 0.75), 0.0);
    EXPECT_EQ(expr::RoundReal(-1e-300), 0.0);
    EXPECT_FALSE(std::signbit(expr::RoundReal(-1e-300)));
    EXPECT_EQ(expr::RoundReal(expr::RealMax), expr::RealMax);
    EXPECT_GT(expr::RoundReal(expr::RealMax * (1 + 0x1p-41)), expr::RealMax);
}

TEST(RealArithmetic, ExactOperandsRoundOnce) {
    // Each of these comes out wrong when the double's own rounding is rounded again.
    EXPECT_EQ(expr::RealAdd(1, 0x1p-40 + 0x1p-60), 1 + 0x1p-39);
    EXPECT_EQ(expr::RealSubtract(1, 0x1p-41 + 0x1p-61), 1 - 0x1p-40);
    EXPECT_EQ(expr::RealMultiply(0x1.37a4dbaf1ep+0, 0x1.df413e51c6p+0), 0x1.23b671e2f6p+1);
    EXPECT_EQ(expr::RealMultiply(0x1.ccb87bcea6p+0, 0x1.836be1873ep+0), 0x1.5c9e851356p+1);
    EXPECT_EQ(expr::RealDivide(0x1.465055593cp+0, 0x1.bfc5ddc7c2p+0), 0x1.751e832266p-1);
    EXPECT_EQ(expr::RealDivide(0x1.148170f30ap+0, 0x1.1561ed10a8p+0), 0x1.fe61a3d4eep-1);
}

TEST(ReadDecimal, AcceptsDigitsWithAnOptionalFraction) {
    struct Case {
        const char* word;
        bool ok;
        double value;
    };
    for (const Case& c : {Case{"0", true, 0}, Case{"5.", true, 5}, Case{"0.5", true, 0.5},
                          Case{"12.250", true, 12.25}, Case{"0.1", true, 0x1.999999999ap-4},
                          Case{"1.2.3", false, -1}, Case{"12#", false, -1}, Case{"1e5", false, -1},
                          Case{".5", false, -1}, Case{"", false, -1}, Case{"-1", false, -1}}) {
        double value = -1;
        EXPECT_EQ(expr::ReadDecimal(c.word, value), c.ok) << c.word;
        EXPECT_EQ(value, c.value) << c.word;
    }
}

TEST(ReadDecimal, RoundsCorrectlyFromTheWholeText) {
    double value = 0;
    // Just above the tie between 1 and 1 + 2^-39, in a digit the double conversion drops.
    ASSERT_TRUE(expr::ReadDecimal("1.00000000000090949470177292823791503906250001", value));
    EXPECT_EQ(value, 1 + 0x1p-39);
    ASSERT_TRUE(expr::ReadDecimal("1.0000000000009094947017729282379150390625", value));
    EXPECT_EQ(value, 1.0);
}

}  // namespace
