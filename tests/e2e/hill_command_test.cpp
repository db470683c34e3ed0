// korvex --hill from outside: the table against --rank of its csv, the same tables at any -j,
// challengers refused or left out while the others go on, and files and settings refused with
// their exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testsupport::ExamplePath;
using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// Runs korvex with `dir` as its working folder, so bare names such as h.db or x.csv in `args`
// resolve there and a test can read the same files back through dir.File().
ProgramResult Korvex(const std::vector<std::string>& args, const std::string& dir) {
    return RunProgram(ProgramPath("korvex"), args, dir);
}

// Builds the command in the order --hill, hill, options, --push, names: Push("h.db", {"imp.red"},
// {"-r", "10"}) gives --hill h.db -r 10 --push and the example's path. `names` are files of the
// examples folder; a test that pushes a file of its own spells its arguments out.
std::vector<std::string> Push(const std::string& hill, const std::vector<std::string>& names,
                              std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"--hill", hill};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--push");
    for (const std::string& name : names)
        args.push_back(ExamplePath(name));
    return args;
}

// The rows of a table after its settings line and heading, each as its words; `drop` words
// taken off the end of each (the hill's age).
std::vector<std::vector<std::string>> Rows(const std::string& text, size_t drop) {
    std::istringstream lines(text);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2) continue;
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;)
            row.push_back(w);
        // A row needs at least `drop` words, because the subtraction is unsigned and would wrap to
        // a huge size.
        row.resize(row.size() - drop);
        rows.push_back(row);
    }
    return rows;
}

// The order matters: pebble.red goes first, onto an empty hill, which is what lets the first test
// expect it at rank 1 of 1. Seven names are also more than that test's five places.
const std::vector<std::string> Field = {"pebble.red", "lookout.red", "sweeper.red", "imp.red",
                                        "drip.red",   "fence.red",   "keeper.red"};

TEST(HillCommand, CsvRanksAsTheTableAndTablesAgreeAtAnyThreads) {
    TempDir dir;
    // The seed is fixed so that the eight-thread run further down can be compared with this one
    // text for text.
    const ProgramResult pushed = Korvex(
        Push("h.db", Field, {"--size", "5", "-r", "40", "--seed", "11", "-j", "1"}), dir.path);
    ASSERT_EQ(pushed.exitCode, 0) << pushed.err;
    // Only the size, the battles and the seed were given; core, cycles and tasks are korvex's own
    // settings for a new hill.
    EXPECT_EQ(pushed.out.substr(0, pushed.out.find('\n')),
              "core 8000, cycles 80000, tasks 800, 40 battles per pair, seed 11, size 5");
    EXPECT_NE(pushed.out.find("pebble.red enters at rank 1 of 1\n"), std::string::npos);
    // With seven challengers for five places the hill overflows, so the output must tell of a
    // member leaving.
    EXPECT_NE(pushed.out.find(" is pushed off\n"), std::string::npos) << pushed.out;

    const ProgramResult table = Korvex({"--hill", "h.db"}, dir.path);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(Rows(table.out, 0).size(), 5u);
    // The last word of the first row must be an age, not the heading's "age"; this shows that Rows
    // skipped the right number of lines.
    EXPECT_EQ(Rows(table.out, 0).front().back() != "age", true);
    const ProgramResult csv =
        Korvex({"--hill", "h.db", "--format", "csv", "-o", "x.csv"}, dir.path);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const ProgramResult ranked = Korvex({"--rank", "x.csv"}, dir.path);
    ASSERT_EQ(ranked.exitCode, 0) << ranked.err;
    // The hill's table ends each row with the age, which --rank cannot know from the csv, so one
    // word is dropped there and none here. Rank order and the remaining columns must then match
    // word for word.
    EXPECT_EQ(Rows(ranked.out, 0), Rows(table.out, 1)) << ranked.out << table.out;

    // The same pushes on eight threads, in another hill with the same seed.
    ASSERT_EQ(
        Korvex(Push("eight.db", Field, {"--size", "5", "-r", "40", "--seed", "11", "-j", "8"}),
               dir.path)
            .out,
        pushed.out);
    // Without -o the csv comes on standard output, and it must equal the file the one-thread hill
    // wrote with -o.
    EXPECT_EQ(Korvex({"--hill", "eight.db", "--format", "csv"}, dir.path).out,
              ReadFile(dir.File("x.csv")));
}

TEST(HillCommand, ChallengersRefusedOrLeftOutWhileTheOthersGoOn) {
    TempDir dir;
    WriteFile(dir.File("broken.red"), "        MOV 0, 1\n        JMP nowhere\n");
    // The added comment line makes the source text differ from the example imp.red, so a refusal
    // has to come from comparing the assembled code.
    WriteFile(dir.File("imp.red"), "; the same imp under its own file\n        MOV 0, 1\n");
    ASSERT_EQ(Korvex(Push("h.db", {"imp.red", "drip.red"}, {"-r", "10"}), dir.path).exitCode, 0);
    // A copy of a member's code, a source that does not assemble, and a good one.
    const ProgramResult r = Korvex(
        {"--hill", "h.db", "--push", ExamplePath("pebble.red"), "broken.red", dir.File("imp.red")},
        dir.path);
    // One refused challenger is enough for status 1, even though pebble.red gets in during the
    // same run.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("korvex: broken.red line 2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; the warrior is left out\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("korvex: " + dir.File("imp.red") +
                         ": the same code and start as member imp.red\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("pebble.red enters at rank "), std::string::npos) << r.out;
    // Two members from the first push plus pebble.red; the broken source and the copy add no row.
    EXPECT_EQ(Rows(Korvex({"--hill", "h.db"}, dir.path).out, 0).size(), 3u);

    // A member's name with other code: refused, and with --replace, taken.
    WriteFile(dir.File("drip.red"), "        JMP 0\n");
    // The member came from the examples folder and this file lies in `dir`, yet they clash: the
    // name counts without its folder.
    const ProgramResult taken = Korvex({"--hill", "h.db", "--push", "drip.red"}, dir.path);
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("korvex: drip.red: a member is named drip.red already\n"),
              std::string::npos)
        << taken.err;
    const ProgramResult replaced =
        Korvex({"--hill", "h.db", "--push", "--replace", "drip.red"}, dir.path);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_NE(replaced.out.find("drip.red enters at rank "), std::string::npos);

    const ProgramResult removed = Korvex({"--hill", "h.db", "--remove", "pebble.red"}, dir.path);
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("pebble.red is removed\n"), std::string::npos);
    // The same removal again: the name is gone now, so it fails with status 1.
    const ProgramResult unknown = Korvex({"--hill", "h.db", "--remove", "pebble.red"}, dir.path);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "korvex: h.db has no member pebble.red\n");
    const ProgramResult history = Korvex({"--hill", "h.db", "--history"}, dir.path);
    EXPECT_EQ(history.exitCode, 0);
    // Entries outlast their members: the removed pebble.red and the replaced drip.red still count,
    // while the refused pushes add nothing.
    EXPECT_EQ(Rows(history.out, 0).size(), 4u) << history.out;  // imp, drip, pebble, drip
}

TEST(HillCommand, FilesAndSettingsRefusedUnchanged) {
    TempDir dir;
    // Settings alone, with no --push, are enough to make the hill; the cases below clash with its
    // size of 3 and its 80000 cycles.
    ASSERT_EQ(Korvex({"--hill", "h.db", "--size", "3"}, dir.path).exitCode, 0);
    WriteFile(dir.File("notes.txt"), "not a database\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    // Clashing or invalid settings, a folder and an unreadable challenger end with status 2; a
    // file that is no hill ends with 1, whether it is shown or pushed to.
    const std::vector<Case> cases = {
        {{"--hill", "h.db", "--size", "4"},
         2,
         "korvex: h.db: --size 4 differs from the hill's 3\n"},
        {{"--hill", "h.db", "-c", "100"},
         2,
         "korvex: h.db: -c 100 differs from the hill's 80000\n"},
        {{"--hill", "new.db", "-r", "0"},
         2,
         "korvex: new.db: -r for a hill needs a number of battles of 1 or more\n"},
        {{"--hill", "notes.txt"}, 1, "korvex: notes.txt is not a hill\n"},
        {{"--hill", "notes.txt", "--push", ExamplePath("imp.red")},
         1,
         "korvex: notes.txt is not a hill\n"},
        {{"--hill", ".", "--push", ExamplePath("imp.red")},
         2,
         "korvex: . is a folder, not a hill\n"},
        {{"--hill", "h.db", "--push", "missing.red"},
         2,
         "korvex: cannot read missing.red: No such file or directory\n"},
    };
    // Taken after the hill is made and before the first refused command, so a change by one of the
    // cases shows up in the comparison after the loop.
    const std::string before = ReadFile(dir.File("h.db"));
    for (const Case& c : cases) {
        const ProgramResult r = Korvex(c.args, dir.path);
        // args[1] is the hill's name, which tells the cases apart in a failure message.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(ReadFile(dir.File("h.db")), before);
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "not a database\n");
    // No temporary file of a hill that was not made, no log beside a file refused.
    EXPECT_EQ(RunProgram("/bin/ls", {"-A", dir.path}).out, "h.db\nh.db-shm\nh.db-wal\nnotes.txt\n");
}

// As a user who may read the hill and its folder and write neither: shown, not pushed to.
TEST(HillCommand, AReadOnlyHillIsShownNotPushedTo) {
    // Only root can switch to another user id, and root itself would not be held back by the file
    // modes set below.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    TempDir dir;
    ASSERT_EQ(Korvex(Push("h.db", {"imp.red", "drip.red"}, {"-r", "10"}), dir.path).exitCode, 0);
    // 0755 on the folder and 0644 on the hill let other users read both and write neither.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File("h.db").c_str(), 0644), 0);
    const std::string before = ReadFile(dir.File("h.db"));
    // Takes `args` by value because it puts the setpriv options, korvex and the hill in front:
    // {"--push", "ring.red"} runs korvex --hill h.db --push ring.red as user and group 65534, with
    // no supplementary groups.
    const auto asNobody = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--reuid", "65534", "--regid", "65534", "--clear-groups",
                                   ProgramPath("korvex"), "--hill", "h.db"});
        return RunProgram("/usr/bin/setpriv", args, dir.path);
    };
    const ProgramResult shown = asNobody({});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(Rows(shown.out, 0).size(), 2u);
    // The challenger beside the hill, readable by that user wherever the sources are.
    WriteFile(dir.File("ring.red"), ReadFile(ExamplePath("ring.red")));
    ASSERT_EQ(chmod(dir.File("ring.red").c_str(), 0644), 0);
    const ProgramResult pushed = asNobody({"--push", "ring.red"});
    EXPECT_EQ(pushed.exitCode, 1);
    EXPECT_EQ(pushed.err, "korvex: h.db is read-only\n");
    // imp.red is a member, so the refusal can only be about writing, not about an unknown name.
    const ProgramResult removed = asNobody({"--remove", "imp.red"});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_EQ(removed.err, "korvex: h.db is read-only\n");
    EXPECT_EQ(ReadFile(dir.File("h.db")), before);
}

}  // namespace
