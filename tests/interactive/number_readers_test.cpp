// The settings file's numbers beside the assembled file's: both readers share the number text
// of sim/number_text, each with its own rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "sim/interactive/settings.h"
#include "sim/loader.h"

namespace {

std::FILE* OpenText(std::string& text) {
    // An empty buffer cannot be opened everywhere; one byte more, never read, keeps it open.
    text.push_back('\0');
    std::FILE* file = fmemopen(text.data(), text.size() - 1, "rb");
    text.pop_back();
    return file;
}

// The two readers on the same number texts, each with its own cap, range and message: the
// settings file takes 32 bits and cuts a number at 64 characters, and anything else is "not a
// number" there; an assembled file takes 16 bits, cuts at 16 characters, and says which it was.
TEST(NumberTextReaders, SettingsAndAssembledFilesKeepTheirOwnRules) {
    const std::string zeros(70, '0');
    const std::string outside = " is outside the 16-bit range -32768 .. 32767";
    const struct {
        std::string text;
        std::optional<int32_t> setting;  // the core size read, or nothing: not a number
        std::string settingBad;          // then the text named
        std::optional<int16_t> record;   // the A value read, or nothing: the error below
        std::string recordError;
    } cases[] = {
        {"7", 7, "", 7, ""},
        {"+7", 7, "", 7, ""},
        {"-7", -7, "", -7, ""},
        {"0", 0, "", 0, ""},
        {"-0", 0, "", 0, ""},
        {"+", std::nullopt, "+", std::nullopt, "\"+\" is not a number"},
        {"-", std::nullopt, "-", std::nullopt, "\"-\" is not a number"},
        {"0000000000000000000000001", 1, "", 1, ""},
        {"-" + zeros + "5", -5, "", -5, ""},
        {zeros + "32767", 32767, "", 32767, ""},
        {zeros + "32768", 32768, "", std::nullopt, "the number 32768" + outside},
        {"-32768", -32768, "", -32768, ""},
        {"-32769", -32769, "", std::nullopt, "the number -32769" + outside},
        {"99999", 99999, "", std::nullopt, "the number 99999" + outside},
        {"100000", 100000, "", std::nullopt, "the number 100000" + outside},
        {"1000000", 1000000, "", std::nullopt, "the number 1000000" + outside},
        {"2147483647", 2147483647, "", std::nullopt, "the number 2147483647" + outside},
        {"-2147483648", INT32_MIN, "", std::nullopt, "the number -2147483648" + outside},
        {"2147483648", std::nullopt, "2147483648", std::nullopt, "the number 2147483648" + outside},
        {"-2147483649", std::nullopt, "-2147483649", std::nullopt,
         "the number -2147483649" + outside},
        {"99999999999999999999", std::nullopt, "99999999999999999999", std::nullopt,
         "the number 9999999999999999" + outside},
        {"12x", std::nullopt, "12x", std::nullopt, "\"12x\" is not a number"},
        {"x12", std::nullopt, "x12", std::nullopt, "\"x12\" is not a number"},
        {"1-2", std::nullopt, "1-2", std::nullopt, "\"1-2\" is not a number"},
        {"++1", std::nullopt, "++1", std::nullopt, "\"++1\" is not a number"},
        {"0x10", std::nullopt, "0x10", std::nullopt, "\"0x10\" is not a number"},
        {"1.5", std::nullopt, "1.5", std::nullopt, "\"1.5\" is not a number"},
        {zeros + "x", std::nullopt, "0x", std::nullopt, "\"0x\" is not a number"},
        // A letter beyond the cap is never seen: the assembled file finds a number too large.
        {"1234567890123456x", std::nullopt, "1234567890123456x", std::nullopt,
         "the number 1234567890123456" + outside},
        {std::string(64, '1') + "x", std::nullopt, std::string(64, '1'), std::nullopt,
         "the number " + std::string(16, '1') + outside},
    };
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        for (const auto& c : cases) {
            const std::string where =
                testing::PrintToString(c.text) + " ended by " + testing::PrintToString(lineEnd);
            std::string settingsText = c.text + " core size" + lineEnd + "80000" + lineEnd + "800" +
                                       lineEnd + "ed" + lineEnd;
            sim::Settings settings;
            std::FILE* file = OpenText(settingsText);
            ASSERT_NE(file, nullptr);
            const sim::SettingsOrigin origin = sim::ReadSettingsFrom(file, settings);
            std::fclose(file);
            if (c.setting) {
                EXPECT_EQ(settings.coreSize, *c.setting) << where;
                EXPECT_EQ(settings.cycleBudget, 80000) << where;
                EXPECT_EQ(settings.editorCommand, "ed") << where;
                EXPECT_EQ(origin.badNumberLine, 0) << where;
            } else {
                EXPECT_EQ(settings.coreSize, 0) << where;
                EXPECT_EQ(settings.cycleBudget, 0) << where << ": later numbers read as 0";
                EXPECT_EQ(settings.editorCommand, "") << where;
                EXPECT_EQ(origin.badNumberLine, 1) << where;
                EXPECT_EQ(origin.badNumberText, c.settingBad) << where;
            }

            sim::WarriorImage image;
            std::string error;
            const bool read =
                sim::ReadWarriorText("16 " + c.text + " 1 --> text" + lineEnd + "255 0 0" + lineEnd,
                                     "w.rec", image, error);
            if (c.record) {
                ASSERT_TRUE(read) << where << ": " << error;
                ASSERT_EQ(image.lines.size(), 2u) << where;
                EXPECT_EQ(image.lines[0].first, 16) << where;
                EXPECT_EQ(image.lines[0].second, *c.record) << where;
                EXPECT_EQ(image.lines[0].third, 1) << where;
            } else {
                EXPECT_FALSE(read) << where;
                EXPECT_EQ(error, "w.rec line 1: " + c.recordError) << where;
            }
        }
    }
}

}  // namespace
