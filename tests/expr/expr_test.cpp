// The evaluator through its interface: text in, value or error position out.
#include "expr/expr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using expr::Evaluate;
using expr::Evaluation;

struct ValueCase {
    std::string text;
    double value;
};

void ExpectValues(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        Evaluation e = Evaluate(c.text);
        EXPECT_TRUE(e.ok) << c.text << " failed at " << e.errorPosition;
        EXPECT_EQ(e.value, c.value) << c.text;
    }
}

struct ErrorCase {
    std::string text;
    int position;
};

void ExpectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        Evaluation e = Evaluate(c.text);
        EXPECT_FALSE(e.ok) << c.text << " gave " << e.value;
        EXPECT_EQ(e.errorPosition, c.position) << c.text;
        EXPECT_TRUE(std::isfinite(e.value)) << c.text;
    }
}

TEST(Evaluate, PrecedenceAndAssociativity) {
    ExpectValues({
        {"1+2*3;", 7},
        {"3-2-1;", 0},
        {"8/2/2;", 2},
        {"2*3%4;", 2},
        {"2^3^2;", 512},
        {"(1+2)*3;", 9},
        {"10/4;", 2.5},
        {"-2^2;", -4},
        {"(-2)^2;", -4},
        {"2--3;", 5},
        {"2*-3;", -6},
        {"+5;", 5},
        {"-(2+3);", -5},
        {"2^-1;", 0.5},
        {"4^0.5;", 2},
    });
}

TEST(Evaluate, BlanksNumbersAndTheEmptyText) {
    ExpectValues({
        {" ;", 0},
        {";", 0},
        {"   1  +  2   ;", 3},
        {" 2 * ( 3 + 4 ) ;", 14},
        {".5;", 0.5},
        {"5.;", 5},
        {"007.250;", 7.25},
        {"1.2.3;", 0},
        {"12#;", 0},
        {"1\t;", 0},  // the tab belongs to the word, which then does not convert
        {"1.;", 1},
        {".;", 0},
    });
    Evaluation e = Evaluate(" 2 ^ 3 ;");
    EXPECT_TRUE(e.ok);
    EXPECT_NEAR(e.value, 8, 1e-9);
}

TEST(Evaluate, PowerRules) {
    ExpectValues({
        {"0^0;", 1},
        {"0^-1;", 0},
        {"0^2;", 0},
        {"1^100000;", 1},
        {"0.1^100;", 0},  // below the smallest real: flushed, not an error
    });
    Evaluation e = Evaluate("(-8)^(1/3);");
    EXPECT_TRUE(e.ok);
    EXPECT_NEAR(e.value, -2, 1e-11);
    // ln and exp each round to the real type, which leaves powers of whole numbers a little off.
    e = Evaluate("10^2;");
    EXPECT_TRUE(e.ok);
    EXPECT_NEAR(e.value, 100, 1e-9);
}

TEST(Evaluate, RemainderTruncatesAndTakesTheLeftSign) {
    ExpectValues({
        {"7%3;", 1},
        {"-7%3;", -1},
        {"7%-3;", 1},
        {"-7%-3;", -1},
        {"7.9%3.9;", 1},
        {"-2147483648%-1;", 0},
        {"2147483647%10;", 7},
    });
}

// Values as the real type holds them: 40 significant bits, each result rounded once, so products
// that are halves in decimal may land just above or below, and the caller's rounding follows.
TEST(Evaluate, RealTypeRoundingNearHalves) {
    ExpectValues({
        {"2.5;", 2.5},
        {"0.1;", 0x1.999999999ap-4},
        {"0.1*3;", 0x1.3333333334p-2},
        {"0.1+0.2;", 0x1.3333333334p-2},
        {"1/3*3;", 1},
        {"0.1*25;", 2.5},
        {"0.004*125;", 0x1.fffffffffep-2},  // just below 0.5
        {"0.065*100;", 0x1.a000000002p+2},  // just above 6.5
        {"0.305*100;", 0x1.e7fffffffep+4},  // just below 30.5
        {"0.525*60;", 0x1.f7fffffffep+4},   // just below 31.5
        {"0.275*100;", 27.5},               // exactly 27.5, above it in doubles
    });
}

TEST(Evaluate, RoundsEachResultOnceFromTheExactValue) {
    ExpectValues({
        // 1 + 2^-40 + 2^-60: a double holds 1 + 2^-40, a tie that would round down to 1.
        {"1+(1+1/1048576)/1099511627776;", 0x1.0000000002p+0},
        // Exact halfway between 1 and the next real: to even.
        {"1.0000000000009094947017729282379150390625;", 1},
        {"1.00000000000090949470177292823791503906250001;", 0x1.0000000002p+0},
        // 40-bit operands whose product and quotient a double would round twice the wrong way.
        {"(669250344847/549755813888)*(1029191968995/549755813888);", 0x1.23b671e2f6p+1},
        {"(700753554590/549755813888)/(961585013729/549755813888);", 0x1.751e832266p-1},
    });
}

TEST(Evaluate, RangeOfTheRealType) {
    ExpectValues({
        {"170141183460314489226776631181521715200;", expr::RealMax},
        {"170141183460391860479231967448702910463;", expr::RealMax},
        {"0.00000000000000000000000000000000000000000001;", 0},
        {"-0;", 0},
    });
    ExpectErrors({
        {"170141183460391860479231967448702910464;", 1},
        {"2+1000000000000000000000000000000000000000;", 3},
        {"100000000000000000000*100000000000000000000;", 44},
        {"100000000000000000000000000000000000000+100000000000000000000000000000000000000 ;", 81},
        {"100000000/0.00000000000000000000000000000001;", 45},
        {"2^200;", 6},
        {"-2^200 ;", 8},
        {"0.1^-100;", 9},
        {"4294967296%3;", 13},
        {"7%-2147483649;", 14},
    });
    EXPECT_FALSE(std::signbit(Evaluate("-0;").value));
}

TEST(Evaluate, ErrorPositions) {
    ExpectErrors({
        {"5/0;", 4},     {"5/ 0 ;", 6}, {"5/0 +1;", 5}, {"1/(2-2);", 8}, {"5%0.5;", 6},
        {"1+1/0+1;", 6}, {"(1+2;", 5},  {"(((1;", 5},   {"(1 2);", 5},   {"1 2;", 3},
        {"1=2;", 2},     {"1);", 2},    {"#5;", 1},     {"  $;", 3},     {"\t1;", 1},
        {"1 \t;", 3},    {"1+#;", 3},   {"1+;", 3},     {"1+*2;", 3},    {"--2;", 2},
        {"+-2;", 2},     {"*5;", 1},    {");", 1},      {"();", 2},      {"2^;", 3},
        {"2*(3+);", 6},
    });
}

TEST(Evaluate, ErrorPositionBelongsToItsCall) {
    const Evaluation failed = Evaluate("1 2;");
    EXPECT_EQ(failed.errorPosition, 3);
    const Evaluation next = Evaluate("1;");
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.errorPosition, 0);
    EXPECT_EQ(failed.errorPosition, 3);
}

TEST(Evaluate, DeepNestingUpToTheLongestText) {
    std::string text = " " + std::string(126, '(') + "1" + std::string(126, ')') + ";";
    ASSERT_EQ(text.size(), 255u);
    ExpectValues({{text, 1}});

    std::string signs;
    for (int i = 0; i < 63; ++i)
        signs += "-(";
    text = signs + "2" + std::string(63, ')') + ";";
    ExpectValues({{text, -2}});

    ExpectErrors({{std::string(254, '(') + ";", 255}});
}

TEST(Evaluate, TextsThatBreakTheCallersPromise) {
    ExpectValues({
        {"", 0},
        {"1+2", 3},
        {"  ", 0},
        {std::string("1\0"
                     "2;",
                     4),
         0},  // the NUL belongs to the word
    });
    ExpectErrors({
        {"1;2;", 2},
        {std::string("\0"
                     "1;",
                     3),
         1},
        {"1+2*", 5},
    });
    // Longer than a text may be: read as its first 254 characters and a terminator.
    Evaluation e = Evaluate(std::string(300, '1') + ";");
    EXPECT_FALSE(e.ok);
    e = Evaluate("1" + std::string(400, ' ') + ";");
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.value, 1);
}

}  // namespace
