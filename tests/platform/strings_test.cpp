#include "platform/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(StringOps, PadRightTrimRightAndCase) {
    std::string s = "ab";
    platform::PadRight(s, 4);
    EXPECT_EQ(s, "ab  ");
    s = "abcdef";
    platform::PadRight(s, 4);
    EXPECT_EQ(s, "abcd");
    platform::PadRight(s, 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(platform::TrimRight("   "), "");
    EXPECT_EQ(platform::TrimRight("a\t "), "a\t");
    EXPECT_EQ(platform::LowerChar('Q'), 'q');
    for (uint8_t c : {uint8_t('5'), uint8_t('q'), uint8_t(200)})
        EXPECT_EQ(platform::LowerChar(c), c);
    EXPECT_EQ(platform::UpperStr("mov \x82x"), "MOV \x82X");
}

TEST(StringOps, PadRightClampsTheWidth) {
    struct Case {
        int16_t width;
        size_t length;
    } cases[] = {{-1, 0}, {INT16_MIN, 0}, {255, 255}, {256, 255}, {INT16_MAX, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::string s = "abc";
        platform::PadRight(s, c.width);
        EXPECT_EQ(s, c.length == 0 ? std::string() : "abc" + std::string(c.length - 3, ' '));
    }
}

}  // namespace

namespace {

TEST(Printable, ControlBytesBecomeHexEscapes) {
    struct Case {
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
