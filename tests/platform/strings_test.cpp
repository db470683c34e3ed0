/*
 * Checks the string helpers that pad, trim, change case, escape control bytes and parse whole
 * numbers. Most cases sit in tables that give an input beside the exact result, with the limits of
 * each helper among them.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(StringOps, PadRightTrimRightAndCase) {
    std::string s = "ab";
    // PadRight sets an exact length: a shorter string gets blanks and a longer one is cut, down to
    // nothing at width 0.
    platform::PadRight(s, 4);
    EXPECT_EQ(s, "ab  ");
    s = "abcdef";
    platform::PadRight(s, 4);
    EXPECT_EQ(s, "abcd");
    platform::PadRight(s, 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(platform::TrimRight("   "), "");
    // Only blanks are trimmed, so the tab stays and shields what is before it.
    EXPECT_EQ(platform::TrimRight("a\t "), "a\t");
    EXPECT_EQ(platform::LowerChar('Q'), 'q');
    for (uint8_t c : {uint8_t('5'), uint8_t('q'), uint8_t(200)})
        EXPECT_EQ(platform::LowerChar(c), c);
    // The byte 0x82 is no ASCII letter and passes through unchanged.
    EXPECT_EQ(platform::UpperStr("mov \x82x"), "MOV \x82X");
}

TEST(StringOps, PadRightClampsTheWidth) {
    struct Case {
        int16_t width;
        size_t length;
    } cases[] = {{-1, 0}, {INT16_MIN, 0}, {255, 255}, {256, 255}, {INT16_MAX, 255}};
    // Widths are held to 0 to 255: -1 gives an empty string, and 256 gives 255 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::string s = "abc";
        platform::PadRight(s, c.width);
        // Width 255 expects "abc" and 252 blanks. Length 0 needs its own branch, because 0 - 3 in
        // size_t would wrap to a huge count.
        EXPECT_EQ(s, c.length == 0 ? std::string() : "abc" + std::string(c.length - 3, ' '));
    }
}

}  // namespace

namespace {

TEST(Printable, ControlBytesBecomeHexEscapes) {
    struct Case {
        // A std::string can hold the zero byte of the second case; the expected text has none, as
        // it shows that byte as \x00.
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xb0", "caf\xc3\xa9 \xb0"},  // bytes above 127 stay: names in UTF-8
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Printable(c.text), c.shown);
}

// A listing's source lines keep their tabs; every other control byte is escaped as above.
TEST(Printable, KeepingTabsEscapesAllElse) {
    EXPECT_EQ(platform::PrintableKeepingTabs("tab\there\r\n\x1b\x7f"),
              "tab\there\\x0d\\x0a\\x1b\\x7f");
    EXPECT_EQ(platform::PrintableKeepingTabs("\t\t"), "\t\t");
}

}  // namespace

namespace {

// Every number of the command line and of csv fields: a sign and digits, nothing else.
TEST(ParseWholeNumber, SignAndDigitsOnly) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // The allowed range is -10 to 99, so 100 and -11 fail by one, and the last case fits an
    // int64_t but not the range.
    const Case cases[] = {
        {"0", true, 0},
        {"+5", true, 5},
        {"-7", true, -7},
        {"007", true, 7},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"\t5", false, 0},
        {"+ 5", false, 0},
        {"++5", false, 0},
        {"+-5", false, 0},
        {"5x", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"100", false, 0},
        {"-11", false, 0},
        {"9223372036854775807", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The preset 42 shows that a refused text leaves the output alone.
        int64_t value = 42;
        EXPECT_EQ(platform::ParseWholeNumber(c.text, -10, 99, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42);
    }
    int64_t value = 0;
    EXPECT_TRUE(platform::ParseWholeNumber("+9223372036854775807", 0, INT64_MAX, value));
    EXPECT_EQ(value, INT64_MAX);
    // This is one more than an int64_t can hold, so it must be refused and not wrap to a negative
    // number.
    EXPECT_FALSE(platform::ParseWholeNumber("9223372036854775808", 0, INT64_MAX, value));
}

}  // namespace
