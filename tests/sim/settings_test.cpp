/*
 * Reads settings text, from memory through ReadText or from disk through ReadSettings, and checks
 * the fields, the recorded line numbers and the message for a broken limit. The results sit in the
 * globals sim::settings and sim::settingsOrigin, which keep the last reading. SettingsLimitError
 * reports on that reading, so it has to be called after the read it is meant for.
 */
#include "sim/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sim/warrior_slot.h"
#include "tests/support/run_program.h"

namespace {

// Resets the fields but not settingsOrigin, which the reader has to clear by itself. A failed
// ASSERT leaves this helper only, not the test calling it.
void ReadText(const std::string& text) {
    sim::settings = sim::Settings{};
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    ASSERT_NE(file, nullptr);
    sim::ReadSettingsFrom(file);
    std::fclose(file);
}

// The order of the lines is the format: three numbers, the editor, two colours and the beep flag,
// three mark flags on one line, then four texts. Words after a number, as on the first line, are
// ignored.
const char* const exampleFile =
    "8000 core size\r\n"
    "80000\r\n"
    "800\r\n"
    "ted.com\r\n"
    "2\r\n"
    "14\r\n"
    "1\r\n"
    "1 0 1\r\n"
    "pendrask\r\n"
    "*.red\r\n"
    "/bin/echo\r\n"
    "-v #1 #2\r\n";

TEST(ReadSettings, ReadsTheTwelveLines) {
    ReadText(exampleFile);
    const sim::Settings& s = sim::settings;
    EXPECT_EQ(s.coreSize, 8000);
    EXPECT_EQ(s.cycleBudget, 80000);
    EXPECT_EQ(s.maxTasks, 800);
    EXPECT_EQ(s.editorCommand, "ted.com");
    EXPECT_EQ(s.warriorColor[0], 2);
    EXPECT_EQ(s.warriorColor[1], 14);
    EXPECT_EQ(s.beepAtEnd, 1);
    EXPECT_EQ(s.markWrites, 1);
    EXPECT_EQ(s.markDecrements, 0);
    EXPECT_EQ(s.markReads, 1);
    EXPECT_EQ(s.macroCommand, "pendrask");
    EXPECT_EQ(s.fileMask, "*.red");
    EXPECT_EQ(s.executeProgram, "/bin/echo");
    EXPECT_EQ(s.executeParameters, "-v #1 #2");
    EXPECT_EQ(sim::settingsOrigin.coreSizeLine, 1);
    EXPECT_EQ(sim::settingsOrigin.maxTasksLine, 3);
    EXPECT_EQ(sim::SettingsLimitError(), "");
}

TEST(ReadSettings, NumbersSkipBlankLinesAndLeadingBlanks) {
    ReadText("\n\n  \t4000\n 100 cycles\n7\ned\n");
    EXPECT_EQ(sim::settings.coreSize, 4000);
    EXPECT_EQ(sim::settingsOrigin.coreSizeLine, 3);
    EXPECT_EQ(sim::settings.cycleBudget, 100);
    EXPECT_EQ(sim::settings.maxTasks, 7);
    EXPECT_EQ(sim::settings.editorCommand, "ed");
}

TEST(ReadSettings, TextsAreCutToTheirWidth) {
    // Texts keep 20 or 255 characters and the rest of the line is dropped. Were it passed on to
    // the next field, the first 300 would fill 20 + 20 + 255 and leave 5 for executeParameters.
    const std::string longText(300, 'x');
    ReadText("1\n1\n1\n123456789012345678901234\n1\n1\n0\n0 0 0\n" + longText + "\n" + longText +
             "\n" + longText + "\n" + longText + "\n");
    EXPECT_EQ(sim::settings.editorCommand, "12345678901234567890");
    EXPECT_EQ(sim::settings.macroCommand, std::string(20, 'x'));
    EXPECT_EQ(sim::settings.fileMask, std::string(20, 'x'));
    EXPECT_EQ(sim::settings.executeProgram, std::string(255, 'x'));
    EXPECT_EQ(sim::settings.executeParameters, std::string(255, 'x'));
}

TEST(ReadSettings, TextKeepsBlanksAndTheWholeLine) {
    ReadText("1\n1\n1\n  my editor -x  \n");
    EXPECT_EQ(sim::settings.editorCommand, "  my editor -x  ");
}

TEST(ReadSettings, NarrowFieldsKeepTheLowBits) {
    // Values too wide wrap instead of being refused: the colours keep 16 bits, so 65538 becomes 2,
    // and the marks keep 8, so 257 becomes 1 and 511 becomes 255.
    ReadText("1\n1\n1\ne\n65538\n-1\n65537\n257 511 2\n");
    EXPECT_EQ(sim::settings.warriorColor[0], 2);
    EXPECT_EQ(sim::settings.warriorColor[1], -1);
    EXPECT_EQ(sim::settings.beepAtEnd, 1);
    EXPECT_EQ(sim::settings.markWrites, 1);
    EXPECT_EQ(sim::settings.markDecrements, 255);
    EXPECT_EQ(sim::settings.markReads, 2);
}

TEST(ReadSettings, ABadNumberZeroesEveryLaterField) {
    // The bad second line ends the use of the file: the core size before it stays, and the good
    // values after it are not taken. Its line and text are recorded for the message.
    ReadText("8000\ncycles\n800\nted.com\n2\n14\n1\n1 1 1\nmacro\nmask\nprog\nparams\n");
    const sim::Settings& s = sim::settings;
    EXPECT_EQ(s.coreSize, 8000);
    EXPECT_EQ(s.cycleBudget, 0);
    EXPECT_EQ(s.maxTasks, 0);
    EXPECT_EQ(s.editorCommand, "");
    EXPECT_EQ(s.warriorColor[0], 0);
    EXPECT_EQ(s.warriorColor[1], 0);
    EXPECT_EQ(s.markReads, 0);
    EXPECT_EQ(s.macroCommand, "");
    EXPECT_EQ(s.executeParameters, "");
    EXPECT_EQ(sim::settingsOrigin.badNumberLine, 2);
    EXPECT_EQ(sim::settingsOrigin.badNumberText, "cycles");
}

TEST(ReadSettings, WhatCountsAsANumber) {
    // The limit is that of a signed 32-bit integer: 2147483648 is one too many, while -2147483648
    // passes below. Since 4294967296 wrapped to 32 bits would give a core size of 0 as well,
    // badNumberLine is what shows the refusal.
    for (const char* bad : {"12x", "+", "-", "1.5", "4294967296", "0x10", "2147483648"}) {
        ReadText(std::string(bad) + "\n");
        EXPECT_EQ(sim::settingsOrigin.badNumberLine, 1) << bad;
        EXPECT_EQ(sim::settings.coreSize, 0) << bad;
    }
    for (const char* good : {"+12", "-12", "2147483647", "-2147483648", "007"}) {
        ReadText(std::string(good) + "\n");
        EXPECT_EQ(sim::settingsOrigin.badNumberLine, 0) << good;
    }
    // However many zeros lead, the number is the same.
    ReadText(std::string(80, '0') + "8000\n-" + std::string(70, '0') + "5\n");
    EXPECT_EQ(sim::settingsOrigin.badNumberLine, 0);
    EXPECT_EQ(sim::settings.coreSize, 8000);
    EXPECT_EQ(sim::settings.cycleBudget, -5);
}

TEST(ReadSettings, ShortFileLeavesTheRestEmpty) {
    ReadText("100\n");
    EXPECT_EQ(sim::settings.coreSize, 100);
    EXPECT_EQ(sim::settings.cycleBudget, 0);
    EXPECT_EQ(sim::settings.editorCommand, "");
    // Running out of lines is not a bad number; the remaining fields just stay zero or empty.
    EXPECT_EQ(sim::settingsOrigin.badNumberLine, 0);
}

TEST(ReadSettings, LineEndsOfEitherKind) {
    ReadText("10\r\n20\n30\rabc\r\nlast");
    EXPECT_EQ(sim::settings.coreSize, 10);
    EXPECT_EQ(sim::settings.cycleBudget, 20);
    EXPECT_EQ(sim::settings.maxTasks, 30);
    EXPECT_EQ(sim::settings.editorCommand, "abc");
}

TEST(SettingsLimitError, NamesTheFileTheLineTheValueAndTheRange) {
    ReadText("\n0\n80000\n800\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int line 2: the core size 0, outside the allowed range 1 .. 10000");
    ReadText("10001\n80000\n800\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int line 1: the core size 10001, outside the allowed range 1 .. 10000");
    ReadText("8000\n80000\n9002\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int line 3: the task limit 9002, above the allowed maximum 9001");
    // Only an upper bound holds for the task limit, so -5 draws no complaint.
    ReadText("8000\n80000\n-5\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"), "");
    ReadText("8k\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int line 1: \"8k\" is not a number, so the core size is 0, outside the "
              "allowed range 1 .. 10000");
    ReadText("");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int: no core size (end of file), so it is 0, outside the allowed range 1 "
              ".. 10000");
    ReadText("99999999999\n");
    EXPECT_EQ(sim::SettingsLimitError("korvex.int"),
              "korvex.int line 1: the number 99999999999 is out of range (-2147483648 .. "
              "2147483647), so the core size is 0, outside the allowed range 1 .. 10000");
}

// A settings file that is there but cannot be read says why, instead of passing for a missing or
// an empty one.
TEST(ReadSettings, UnreadableFileSaysWhy) {
    testsupport::TempDir dir;
    const std::string name = dir.File("korvex.int");
    // A directory under the settings file's name exists yet cannot be read as a file, which must
    // not pass for a missing one.
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    sim::ReadSettings(name.c_str());
    EXPECT_FALSE(sim::settingsOrigin.fileMissing);
    EXPECT_EQ(sim::SettingsLimitError(name.c_str()), name + ": cannot read: Is a directory");
    rmdir(name.c_str());

    testsupport::WriteFile(name, exampleFile);
    // The child below exits with 3 if it cannot give up root, 0 for the expected message and 1
    // otherwise; its change of user and its globals do not reach this process.
    chmod(name.c_str(), 0);
    // Root reads any file: the reading is tried by a user without rights, in a child process.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            sim::ReadSettings(name.c_str());
            const std::string error = sim::SettingsLimitError(name.c_str());
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(!sim::settingsOrigin.fileMissing &&
                          error == name + ": cannot read: Permission denied"
                      ? 0
                      : 1);
        },
        testing::ExitedWithCode(0), "Permission denied");
}

TEST(ReadSettings, MissingFileKeepsTheInitialValues) {
    testsupport::TempDir dir;
    sim::settings = sim::Settings{};
    sim::settings.coreSize = 123;
    // Both slots are dirtied to show that ReadSettings clears them even when there is no file,
    // while the settings themselves keep their values.
    sim::warriorSlots[0].sourceName = "x.red";
    sim::warriorSlots[1].status = sim::AssemblyError;
    sim::ReadSettings(dir.File("korvex.int").c_str());
    EXPECT_TRUE(sim::settingsOrigin.fileMissing);
    EXPECT_EQ(sim::settings.coreSize, 123);
    EXPECT_EQ(sim::SettingsLimitError(), "");
    EXPECT_EQ(sim::warriorSlots[0].sourceName, "");
    EXPECT_EQ(sim::warriorSlots[1].status, sim::Ready);
}

TEST(ReadSettings, ReadsTheNamedFile) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("korvex.int"), exampleFile);
    sim::ReadSettings(dir.File("korvex.int").c_str());
    EXPECT_FALSE(sim::settingsOrigin.fileMissing);
    // The last of the twelve lines is checked, since a bad number in an earlier one would leave it
    // empty.
    EXPECT_EQ(sim::settings.executeParameters, "-v #1 #2");
}

}  // namespace
