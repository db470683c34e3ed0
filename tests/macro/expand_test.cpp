/*
 * Runs the expansion of for/rof blocks on text held in memory. A helper loads the input into a
 * reader's buffer, calls ExpandLines, and returns the result, the writer's buffer and the rejected
 * line together. The parsing and substitution steps are checked on their own first, then whole
 * inputs, mostly from tables. Inputs end their lines with LF while expected outputs use CR LF, so
 * the comparisons also cover the change of line ends.
 */
#include "macro/expand.h"

#include <gtest/gtest.h>

#include "macro/output_file.h"

namespace {

struct Expansion {
    bool ok;
    std::string output;
    std::string badLine;
};

// Only the reader's buffer is filled and no descriptor is set on either side, so the whole output
// can be read from out.buffer without a flush.
Expansion Expand(const std::string& input) {
    macro::LineReader in;
    in.buffer = input;
    macro::LineWriter out;
    std::string badLine;
    bool ok = macro::ExpandLines(in, out, badLine);
    return {ok, out.buffer, badLine};
}

// A count is an optional single sign, then decimal digits or $ and hex digits, and the whole text
// must be used up. "-$10" gives -16, while "$8000" is 32768 and is refused rather than wrapped to
// -32768.
TEST(ParseCount, WholeSixteenBitIntegersOnly) {
    const struct {
        const char* text;
        bool ok;
        int16_t count;
    } cases[] = {
        {"3", true, 3},           {"+3", true, 3},        {"-2", true, -2},
        {"0", true, 0},           {"007", true, 7},       {"$1F", true, 31},
        {"$a", true, 10},         {"-$10", true, -16},    {"32767", true, 32767},
        {"-32768", true, -32768}, {"$7FFF", true, 32767}, {"32768", false, 0},
        {"-32769", false, 0},     {"$8000", false, 0},    {"99999999999999", false, 0},
        {"", false, 0},           {"+", false, 0},        {"$", false, 0},
        {"3 ; x", false, 0},      {"e", false, 0},        {"1x", false, 0},
        {"\t3", false, 0},        {"3.0", false, 0},      {"$G", false, 0},
        {"+-3", false, 0},        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        int16_t count = 0;
        EXPECT_EQ(macro::ParseCount(c.text, count), c.ok) << '"' << c.text << '"';
        // After a refusal only the return value is checked, so callers should not rely on what
        // count holds then.
        if (c.ok) {
            EXPECT_EQ(count, c.count) << '"' << c.text << '"';
        }
    }
}

// The number is the index where "for" begins, and the count text starts three characters later. In
// "mov 0, 1 ; before" the match is at 13, which leaves "e" from index 16; ParseCount refuses that,
// so such a line stops the expansion.
TEST(CountText, BlanksAroundAreDroppedButNotTabs) {
    EXPECT_EQ(macro::CountText("  for   3   ", 2), "3");
    EXPECT_EQ(macro::CountText("for\t3", 0), "\t3");
    EXPECT_EQ(macro::CountText("mov 0, 1 ; before", 13), "e");
    EXPECT_EQ(macro::CountText("xfor   ", 1), "");
}

// Short counters are padded with zeros to three digits and longer ones lose their tail, so 1000 to
// 1009 all read "100".
TEST(CounterText, ThreeCharacters) {
    const std::pair<int, const char*> cases[] = {
        {1, "001"}, {12, "012"}, {123, "123"}, {1000, "100"}, {1234, "123"}, {32767, "327"},
    };
    for (const auto& [counter, text] : cases)
        EXPECT_EQ(macro::CounterText(counter), text);
}

// The match ignores word boundaries but not case: "before" becomes "be007e" and "FOR" stays.
TEST(ReplaceFor, EveryOccurrenceFromTheLeft) {
    std::string line = "forfor before FOR xfory";
    macro::ReplaceFor(line, "007");
    EXPECT_EQ(line, "007007 be007e FOR x007y");
}

// The defaults let successful cases give just input and output. In a failing case, output is what
// had been written before the bad line.
struct ExpandCase {
    const char* name;
    std::string input;
    std::string output;
    bool ok = true;
    std::string badLine = "";
};

TEST(ExpandLines, Blocks) {
    // In the nesting case the first rof closes the block, so "for 9" is an ordinary body line and
    // comes out as "001 9" and "002 9". The "b" and the second rof then lie outside any block and
    // are copied once. A count of zero or less still consumes the body up to its rof.
    const ExpandCase cases[] = {
        {"no block is a copy", "a\nb\n", "a\r\nb\r\n"},
        {"block three times", "for 3\nx\ny\nrof\nz\n", "x\r\ny\r\nx\r\ny\r\nx\r\ny\r\nz\r\n"},
        {"counter substituted", "for 2\nLABELfor dat #for*2-1\nrof\n",
         "LABEL001 dat #001*2-1\r\nLABEL002 dat #002*2-1\r\n"},
        {"trailing blanks after the count", "for 2   \nx\nrof\n", "x\r\nx\r\n"},
        {"for inside a word starts a block", "labelfor 1\nx\nrof\n", "x\r\n"},
        {"count 0 drops the block", "for 0\nx\nrof\nz\n", "z\r\n"},
        {"negative count drops the block", "for -2\nx\nrof\nz\n", "z\r\n"},
        {"for line last writes nothing more", "a\nfor 3\n", "a\r\n"},
        {"block without rof ends at the end", "for 2\nx\ny\n", "x\r\nx\r\n"},
        {"closing line dropped with its label", "for 1\nx\nloop rof ; end\nz\n",
         "x\r\n"
         "z\r\n"},
        {"capitals are ordinary", "FOR 3\nfor 1\nFOR\nROF\nrof\nROF\n",
         "FOR 3\r\nFOR\r\nROF\r\nROF\r\n"},
        {"blocks do not nest", "for 2\na for\nfor 9\nrof\nb\nrof\n",
         "a 001\r\n001 9\r\na 002\r\n002 9\r\nb\r\nrof\r\n"},
        {"consecutive blocks", "for 1\nx\nrof\nfor 2\ny\nrof\n", "x\r\ny\r\ny\r\n"},
        {"rof inside the closing line only", "for 1\nproof\n", ""},
        {"bad count", "a\nmov 0, 1 ; before\nb\n", "a\r\n", false, "mov 0, 1 ; before"},
        {"comment after the count", "for 3 ; three copies\nx\nrof\n", "", false,
         "for 3 ; three copies"},
        {"count out of range", "for 40000\nx\nrof\n", "", false, "for 40000"},
    };
    for (const ExpandCase& c : cases) {
        Expansion e = Expand(c.input);
        EXPECT_EQ(e.ok, c.ok) << c.name;
        EXPECT_EQ(e.output, c.output) << c.name;
        EXPECT_EQ(e.badLine, c.badLine) << c.name;
    }
}

// Each copy is three digits plus CR LF, five bytes, so copy n starts at (n - 1) * 5 and offset 999
// * 5 is copy 1000.
TEST(ExpandLines, CountersOfFourDigitsKeepTheirFirstThree) {
    Expansion e = Expand("for 1234\nfor\nrof\n");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.output.substr(999 * 5, 3 * 5), "100\r\n100\r\n100\r\n");  // 1000 .. 1002
    EXPECT_EQ(e.output.substr(e.output.size() - 5), "123\r\n");           // 1234
}

// The same 300 characters come out as 255 outside a block and as 80 inside one.
TEST(ExpandLines, LineLengths) {
    std::string line300(300, 'x');
    Expansion e = Expand(line300 + "\nfor 1\n" + line300 + "\nrof\n");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.output, std::string(255, 'x') + "\r\n" + std::string(80, 'x') + "\r\n");
}

// If the cut-off rof did count, the block would close empty at its first line, and "y" and the
// later "rof" would be copied as plain text.
TEST(ExpandLines, RofBeyondTheStoredPartDoesNotClose) {
    // A block line is stored cut to 80 characters; only what is stored can close the block.
    Expansion e = Expand("for 1\n" + std::string(80, 'x') + "rof\ny\nrof\n");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.output, std::string(80, 'x') + "\r\ny\r\n");
}

// No body line contains "for", so both copies must be identical, and comparing the full text shows
// a lost or reordered line.
TEST(ExpandLines, BlockLongerThanHundredLinesIsKeptWhole) {
    std::string input = "for 2\n", once;
    for (int i = 0; i < 250; ++i) {
        input += "dat #" + std::to_string(i) + "\n";
        once += "dat #" + std::to_string(i) + "\r\n";
    }
    input += "rof\n";
    Expansion e = Expand(input);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.output, once + once);
}

// The text after the last dot of the file name is replaced; a dot in a directory name does not
// count, so "dir.x/war" gains ".red". Exactly "red" turns into "sed", which keeps the output name
// different from the input name. The comparison is case-sensitive, so "WAR.RED" becomes "WAR.red".
TEST(DefaultOutputName, RedUnlessTheInputIsExactlyRed) {
    const std::pair<const char*, const char*> cases[] = {
        {"WAR.TXT", "WAR.red"},
        {"war.red", "war.sed"},
        {"WAR.RED", "WAR.red"},
        {"war", "war.red"},
        {"war.", "war.red"},
        {"a.b.mac", "a.b.red"},
        {"dir.x/war", "dir.x/war.red"},
        {"../w/stone.mac", "../w/stone.red"},
        {"x.sed", "x.red"},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(macro::DefaultOutputName(input), output);
}

}  // namespace
