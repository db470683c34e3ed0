/*
 * Settings texts are run through the reader, and the resulting fields, recorded line numbers and
 * limit message are compared with expected values. Most tests pass a string to ReadText, which
 * reads it as a stream in memory; the tests about a missing, unreadable or named file go through
 * ReadFile. Both return a Reading that keeps the values together with their origin, because the
 * message from LimitError needs the two, so it can be asked for only after reading.
 */
#include "sim/interactive/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/run_program.h"

namespace {

// The settings read from a text into initial values, and where their numbers came from.
struct Reading {
    sim::Settings settings;
    // Lines count from 1 here, so a badNumberLine of 0 means that no bad number was met.
    sim::SettingsOrigin origin;

    // An empty result means there is nothing to complain about.
    std::string LimitError(const char* fileName = sim::SettingsFileName) const {
        return sim::SettingsLimitError(fileName, settings, origin);
    }
};

// The stream reads straight from the string's own bytes, so it is closed before returning while
// the text is still alive. Mode "rb" never writes, which is what makes the const_cast acceptable.
// If the open fails, the test is marked failed and the initial values come back, so no null stream
// reaches the reader.
Reading ReadText(const std::string& text) {
    Reading reading;
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return reading;
    reading.origin = sim::ReadSettingsFrom(file, reading.settings);
    std::fclose(file);
    return reading;
}

// The same from the file of that name.
Reading ReadFile(const std::string& fileName, const sim::Settings& initial = {}) {
    // The settings start as a copy of the given values, so a test can tell a field left alone from
    // one set to 0.
    Reading reading{initial, {}};
    reading.origin = sim::ReadSettings(fileName.c_str(), reading.settings);
    return reading;
}

// Twelve lines give fourteen values, since the eighth holds three numbers. The words after 8000
// are ignored.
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
    const Reading r = ReadText(exampleFile);
    const sim::Settings& s = r.settings;
    EXPECT_EQ(s.coreSize, 8000);
    EXPECT_EQ(s.cycleBudget, 80000);
    EXPECT_EQ(s.maxTasks, 800);
    EXPECT_EQ(s.editorCommand, "ted.com");
    EXPECT_EQ(s.warriorColor[0], 2);
    EXPECT_EQ(s.warriorColor[1], 14);
    EXPECT_EQ(s.beepAtEnd, 1);
    // The three marks share one line, and the 0 in the middle would expose a swapped order.
    EXPECT_EQ(s.markWrites, 1);
    EXPECT_EQ(s.markDecrements, 0);
    EXPECT_EQ(s.markReads, 1);
    EXPECT_EQ(s.macroCommand, "pendrask");
    EXPECT_EQ(s.fileMask, "*.red");
    EXPECT_EQ(s.executeProgram, "/bin/echo");
    EXPECT_EQ(s.executeParameters, "-v #1 #2");
    EXPECT_EQ(r.origin.coreSizeLine, 1);
    EXPECT_EQ(r.origin.maxTasksLine, 3);
    EXPECT_EQ(r.LimitError(), "");
}

TEST(ReadSettings, NumbersSkipBlankLinesAndLeadingBlanks) {
    const Reading r = ReadText("\n\n  \t4000\n 100 cycles\n7\ned\n");
    EXPECT_EQ(r.settings.coreSize, 4000);
    EXPECT_EQ(r.origin.coreSizeLine, 3);
    EXPECT_EQ(r.settings.cycleBudget, 100);
    EXPECT_EQ(r.settings.maxTasks, 7);
    EXPECT_EQ(r.settings.editorCommand, "ed");
}

// The editor line has 24 characters and keeps 20. Its tail "1234" must be dropped, or it would be
// read as the next number and shift every later field.
TEST(ReadSettings, TextsAreCutToTheirWidth) {
    const std::string longText(300, 'x');
    const Reading r = ReadText("1\n1\n1\n123456789012345678901234\n1\n1\n0\n0 0 0\n" + longText +
                               "\n" + longText + "\n" + longText + "\n" + longText + "\n");
    EXPECT_EQ(r.settings.editorCommand, "12345678901234567890");
    EXPECT_EQ(r.settings.macroCommand, std::string(20, 'x'));
    EXPECT_EQ(r.settings.fileMask, std::string(20, 'x'));
    EXPECT_EQ(r.settings.executeProgram, std::string(255, 'x'));
    EXPECT_EQ(r.settings.executeParameters, std::string(255, 'x'));
}

TEST(ReadSettings, TextKeepsBlanksAndTheWholeLine) {
    const Reading r = ReadText("1\n1\n1\n  my editor -x  \n");
    EXPECT_EQ(r.settings.editorCommand, "  my editor -x  ");
}

// 65538 is 65536 + 2 and leaves 2; 257 is 256 + 1 and leaves 1. A mark keeps eight unsigned bits,
// so 511 gives 255, while a colour is signed and -1 stays -1.
TEST(ReadSettings, NarrowFieldsKeepTheLowBits) {
    const Reading r = ReadText("1\n1\n1\ne\n65538\n-1\n65537\n257 511 2\n");
    EXPECT_EQ(r.settings.warriorColor[0], 2);
    EXPECT_EQ(r.settings.warriorColor[1], -1);
    EXPECT_EQ(r.settings.beepAtEnd, 1);
    EXPECT_EQ(r.settings.markWrites, 1);
    EXPECT_EQ(r.settings.markDecrements, 255);
    EXPECT_EQ(r.settings.markReads, 2);
}

TEST(ReadSettings, ABadNumberZeroesEveryLaterField) {
    const Reading r =
        ReadText("8000\ncycles\n800\nted.com\n2\n14\n1\n1 1 1\nmacro\nmask\nprog\nparams\n");
    const sim::Settings& s = r.settings;
    EXPECT_EQ(s.coreSize, 8000);
    EXPECT_EQ(s.cycleBudget, 0);
    EXPECT_EQ(s.maxTasks, 0);
    EXPECT_EQ(s.editorCommand, "");
    EXPECT_EQ(s.warriorColor[0], 0);
    EXPECT_EQ(s.warriorColor[1], 0);
    EXPECT_EQ(s.markReads, 0);
    EXPECT_EQ(s.macroCommand, "");
    EXPECT_EQ(s.executeParameters, "");
    EXPECT_EQ(r.origin.badNumberLine, 2);
    EXPECT_EQ(r.origin.badNumberText, "cycles");
}

TEST(ReadSettings, WhatCountsAsANumber) {
    // 2147483648 is one above the 32-bit maximum and is refused, not wrapped as in the narrow
    // fields.
    for (const char* bad : {"12x", "+", "-", "1.5", "4294967296", "0x10", "2147483648"}) {
        const Reading r = ReadText(std::string(bad) + "\n");
        EXPECT_EQ(r.origin.badNumberLine, 1) << bad;
        EXPECT_EQ(r.settings.coreSize, 0) << bad;
    }
    for (const char* good : {"+12", "-12", "2147483647", "-2147483648", "007"}) {
        const Reading r = ReadText(std::string(good) + "\n");
        EXPECT_EQ(r.origin.badNumberLine, 0) << good;
    }
    // However many zeros lead, the number is the same.
    const Reading r = ReadText(std::string(80, '0') + "8000\n-" + std::string(70, '0') + "5\n");
    // The first number is 84 characters long, so leading zeros must not use up the length at which
    // a number is cut.
    EXPECT_EQ(r.origin.badNumberLine, 0);
    EXPECT_EQ(r.settings.coreSize, 8000);
    EXPECT_EQ(r.settings.cycleBudget, -5);
}

TEST(ReadSettings, ShortFileLeavesTheRestEmpty) {
    const Reading r = ReadText("100\n");
    EXPECT_EQ(r.settings.coreSize, 100);
    EXPECT_EQ(r.settings.cycleBudget, 0);
    EXPECT_EQ(r.settings.editorCommand, "");
    // Running out of lines is not a bad number, although the remaining fields end up just as
    // empty.
    EXPECT_EQ(r.origin.badNumberLine, 0);
}

// If the lone "\r" after 30 did not end its line, "abc" would be skipped as the rest of it and the
// editor would become "last".
TEST(ReadSettings, LineEndsOfEitherKind) {
    const Reading r = ReadText("10\r\n20\n30\rabc\r\nlast");
    EXPECT_EQ(r.settings.coreSize, 10);
    EXPECT_EQ(r.settings.cycleBudget, 20);
    EXPECT_EQ(r.settings.maxTasks, 30);
    EXPECT_EQ(r.settings.editorCommand, "abc");
}

TEST(SettingsLimitError, NamesTheFileTheLineTheValueAndTheRange) {
    Reading r = ReadText("\n0\n80000\n800\n");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int line 2: the core size 0, outside the allowed range 1 .. 10000");
    r = ReadText("10001\n80000\n800\n");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int line 1: the core size 10001, outside the allowed range 1 .. 10000");
    r = ReadText("8000\n80000\n9002\n");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int line 3: the task limit 9002, above the allowed maximum 9001");
    // The task limit is checked only against its maximum, so a negative one passes.
    r = ReadText("8000\n80000\n-5\n");
    EXPECT_EQ(r.LimitError("korvex.int"), "");
    // The 0 does not stand in the file, so the message first names the text that led to it.
    r = ReadText("8k\n");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int line 1: \"8k\" is not a number, so the core size is 0, outside the "
              "allowed range 1 .. 10000");
    // With no line to point at, the message carries the file name alone.
    r = ReadText("");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int: no core size (end of file), so it is 0, outside the allowed range 1 "
              ".. 10000");
    // All digits but too large for 32 bits: the message gives the range instead of "not a number".
    r = ReadText("99999999999\n");
    EXPECT_EQ(r.LimitError("korvex.int"),
              "korvex.int line 1: the number 99999999999 is out of range (-2147483648 .. "
              "2147483647), so the core size is 0, outside the allowed range 1 .. 10000");
}

// A settings file that is there but cannot be read says why, instead of passing for a missing or
// an empty one.
TEST(ReadSettings, UnreadableFileSaysWhy) {
    // A directory can often be opened for reading and fail only at the first read, whereas a
    // forbidden file fails at the open, so the two cases here cover both places.
    testsupport::TempDir dir;
    const std::string name = dir.File("korvex.int");
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    const Reading directory = ReadFile(name);
    EXPECT_FALSE(directory.origin.fileMissing);
    EXPECT_EQ(directory.LimitError(name.c_str()), name + ": cannot read: Is a directory");
    // The name has to be free again before a regular file is written under it.
    rmdir(name.c_str());

    testsupport::WriteFile(name, exampleFile);
    // The child gives up its rights without affecting this process. It exits with 3 if it cannot,
    // 1 if the message differs and 0 if it matches.
    chmod(name.c_str(), 0);
    // Root reads any file: the reading is tried by a user without rights, in a child process.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            const Reading r = ReadFile(name);
            const std::string error = r.LimitError(name.c_str());
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(!r.origin.fileMissing && error == name + ": cannot read: Permission denied" ? 0
                                                                                              : 1);
        },
        testing::ExitedWithCode(0), "Permission denied");
}

// Unlike an empty file, which yields a core size of 0 and a message, a missing one leaves 123 in
// place, and that lies within 1 .. 10000.
TEST(ReadSettings, MissingFileKeepsTheInitialValues) {
    testsupport::TempDir dir;
    sim::Settings initial;
    initial.coreSize = 123;
    const Reading r = ReadFile(dir.File("korvex.int"), initial);
    EXPECT_TRUE(r.origin.fileMissing);
    EXPECT_EQ(r.settings.coreSize, 123);
    EXPECT_EQ(r.LimitError(), "");
}

TEST(ReadSettings, ReadsTheNamedFile) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("korvex.int"), exampleFile);
    const Reading r = ReadFile(dir.File("korvex.int"));
    EXPECT_FALSE(r.origin.fileMissing);
    // The parameters are on the last line, so a match shows the file was read to its end.
    EXPECT_EQ(r.settings.executeParameters, "-v #1 #2");
}

}  // namespace
