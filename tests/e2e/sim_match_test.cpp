// Benchmarks, tournaments and rankings through korvex's command line: folders, warriors left out,
// the seed's independence of the threads and the mode, csv and json read back by other programs,
// output files, shards merged, and -D.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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

// The rows of csv output after the header, as lines.
std::vector<std::string> Rows(const std::string& csv) {
    std::vector<std::string> rows;
    size_t start = csv.find('\n') + 1;
    while (start < csv.size()) {
        const size_t end = csv.find('\n', start);
        rows.push_back(csv.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

struct MatchCommandTest : testing::Test {
    TempDir dir;
    ProgramResult Korvex(const std::vector<std::string>& args) {
        return RunProgram(ProgramPath("korvex"), args, dir.path);
    }
    // Runs a program found on PATH, feeding it `input`.
    ProgramResult Tool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input = "") {
        return RunProgram(program, args, dir.path, input);
    }
};

TEST_F(MatchCommandTest, FolderGivesItsWarriorsInNameOrderAndNothingElse) {
    std::filesystem::create_directories(dir.File("f/sub.red"));
    std::filesystem::create_directories(dir.File("g"));
    WriteFile(dir.File("f/b.red"), "MOV 0, 1\n");
    WriteFile(dir.File("f/a.red"), "DAT #0, #0\n");
    WriteFile(dir.File("f/c.rec"), "16 0 1\r\n255 1 1\r\n");
    WriteFile(dir.File("f/notes.txt"), "not a warrior\n");
    WriteFile(dir.File("f/sub.red/x.red"), "MOV 0, 1\n");
    WriteFile(dir.File("g/a.red"), "MOV 0, 1\n");  // the same file name as f/a.red
    const ProgramResult r =
        Korvex({"--tournament", "-r", "2", "--seed", "1", "--format", "csv", "f/", "g"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string settings = ",2,8000,80000,800,1,0,,alternate,,korvex";
    EXPECT_EQ(Rows(r.out), (std::vector<std::string>{
                               "f/a.red,b.red,0,2,0,0.0" + settings,
                               "f/a.red,c.rec,0,2,0,0.0" + settings,
                               "f/a.red,g/a.red,0,2,0,0.0" + settings,
                               "b.red,c.rec,0,0,2,100.0" + settings,
                               "b.red,g/a.red,0,0,2,100.0" + settings,
                               "c.rec,g/a.red,0,0,2,100.0" + settings,
                           }));
    // An empty folder leaves a benchmark without an opponent.
    std::filesystem::create_directories(dir.File("empty"));
    const ProgramResult none = Korvex({"--bench", "f/b.red", "empty"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out, "");
}

// A folder's warrior that does not assemble, or whose file cannot be read, is left out with its
// message (the system's reason for the second); the others play, in a tournament and in a
// benchmark alike. (/proc/self/mem is a regular file whose first byte cannot be read, for any
// user, root too.)
TEST_F(MatchCommandTest, WarriorInAFolderThatCannotPlayIsLeftOut) {
    const struct {
        const char* what;
        bool unreadable;  // b.red a link to /proc/self/mem; else a source that does not assemble
        const char* err;
    } cases[] = {
        {"unassemblable", false, "korvex: f/b.red line 2: bad opcode; the warrior is left out\n"},
        {"unreadable", true,
         "korvex: f/b.red: cannot read: Input/output error; the warrior is left out\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.File("f"));
        std::filesystem::create_directories(dir.File("f"));
        WriteFile(dir.File("f/a.red"), "MOV 0, 1\n");
        if (c.unreadable)
            std::filesystem::create_symlink("/proc/self/mem", dir.File("f/b.red"));
        else
            WriteFile(dir.File("f/b.red"), "; broken\nMOVE x, 1\n");
        WriteFile(dir.File("f/c.red"), "DAT #0, #0\n");
        WriteFile(dir.File("w.red"), "MOV 0, 1\n");
        const ProgramResult t = Korvex({"--tournament", "-r", "3", "--seed", "5", "f"});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, c.err);
        EXPECT_EQ(t.out,
                  "core 8000, cycles 80000, tasks 800, 3 battles per pair, seed 5\n"
                  "rank  warrior  score  wins  losses  ties\n"
                  "   1  a.red    300.0     3       0     0\n"
                  "   2  c.red      0.0     0       3     0\n");
        const ProgramResult b = Korvex({"--bench", "-r", "3", "--seed", "5", "w.red", "f"});
        EXPECT_EQ(b.exitCode, 1);
        EXPECT_EQ(b.err, t.err);
        EXPECT_EQ(b.out,
                  "core 8000, cycles 80000, tasks 800, 3 battles per pair, seed 5\n"
                  "opponent  wins  losses  ties  score\n"
                  "c.red        3       0     0  300.0\n"
                  "a.red        0       0     3  100.0\n"
                  "w.red: mean score 200.0 over 2 opponents\n");
        // Without its warrior a benchmark has nothing to run.
        const ProgramResult broken = Korvex({"--bench", "f/b.red", "f/a.red"});
        EXPECT_EQ(broken.exitCode, 1);
        EXPECT_EQ(broken.out, "");
    }
}

// A shard holds its own pairs and the warriors, not every pair of the run: one share of the
// 12,497,500 pairs of 5000 warriors runs under a limit of address space that the whole list could
// never fit in. A share too large for it ends with a message, exit 1, and no file left behind.
TEST_F(MatchCommandTest, ShardHoldsOnlyItsPairs) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under ulimit -v";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under ulimit -v";
#endif
#endif
    std::filesystem::create_directories(dir.File("w"));
    for (int i = 0; i < 5000; ++i)
        WriteFile(dir.File("w/w" + std::to_string(10000 + i) + ".red"), "DAT #0, #0\n");
    const auto shard = [&](const char* share) {
        return Tool("/bin/sh", {"-c", "ulimit -v 100000 && exec '" + ProgramPath("korvex") +
                                          "' --tournament --shard " + share +
                                          " --seed 1 -r 1 -s 80 -c 10 -j 1 -o s.csv w"});
    };
    const ProgramResult small = shard("7/100000");
    EXPECT_EQ(small.exitCode, 0) << small.err;
    EXPECT_EQ(Rows(ReadFile(dir.File("s.csv"))).size(), 125u);
    std::filesystem::remove(dir.File("s.csv"));
    const ProgramResult large = shard("7/10");
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_EQ(large.err, "korvex: not enough memory for this run\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"w"});
}

// A pair's tally for a seed is that of the plain pair run with --alternate, in a benchmark and in a
// tournament, on any number of threads; a drawn seed is printed and repeats the run.
TEST_F(MatchCommandTest, PairScoresTheSameInEveryModeAndOnAnyThreads) {
    const std::string pebble = ExamplePath("pebble.red"), lookout = ExamplePath("lookout.red"),
                      sweeper = ExamplePath("sweeper.red");
    const std::string tail = ",60,8000,80000,800,42,";
    const auto row = [&](const char* a, const char* b, const std::string& results) {
        int w1 = 0, w2 = 0, t = 0;
        EXPECT_EQ(std::sscanf(results.c_str(), "Results: %d %d %d", &w1, &w2, &t), 3) << results;
        char score[16];
        std::snprintf(score, sizeof score, "%.1f", (3.0 * w1 + t) * 100 / 60);
        return std::string(a) + "," + b + "," + std::to_string(w1) + "," + std::to_string(w2) +
               "," + std::to_string(t) + "," + score + tail + std::to_string(60 - w1 - w2 - t) +
               ",,alternate,,korvex";
    };
    const ProgramResult pl = Korvex({"--alternate", "-r", "60", "--seed", "42", pebble, lookout});
    const ProgramResult ps = Korvex({"--alternate", "-r", "60", "--seed", "42", pebble, sweeper});
    const ProgramResult ls = Korvex({"--alternate", "-r", "60", "--seed", "42", lookout, sweeper});
    const std::vector<std::string> tournament = {row("pebble.red", "lookout.red", pl.out),
                                                 row("pebble.red", "sweeper.red", ps.out),
                                                 row("lookout.red", "sweeper.red", ls.out)};
    EXPECT_NE(tournament[0], tournament[1]);
    for (const char* threads : {"1", "2", "5"}) {
        const ProgramResult t = Korvex({"--tournament", "-r", "60", "--seed", "42", "-j", threads,
                                        "--format", "csv", pebble, lookout, sweeper});
        EXPECT_EQ(t.exitCode, 0) << t.err;
        EXPECT_EQ(Rows(t.out), tournament) << "-j " << threads;
        const ProgramResult b = Korvex({"--bench", "-r", "60", "--seed", "42", "-j", threads,
                                        "--format", "csv", pebble, lookout, sweeper});
        EXPECT_EQ(Rows(b.out), (std::vector<std::string>{tournament[0], tournament[1]}));
    }
    // The settings line names a drawn seed, and that seed gives the same table again.
    const ProgramResult drawn = Korvex({"--tournament", "-r", "20", pebble, lookout, sweeper});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    const size_t at = drawn.out.find("seed ");
    ASSERT_NE(at, std::string::npos) << drawn.out;
    const std::string seed = drawn.out.substr(at + 5, drawn.out.find('\n') - at - 5);
    EXPECT_EQ(Korvex({"--tournament", "-r", "20", "--seed", seed, pebble, lookout, sweeper}).out,
              drawn.out);
    // 100 battles a pair unless -r says otherwise.
    EXPECT_NE(Korvex({"--bench", pebble, lookout}).out.find(", 100 battles per pair, "),
              std::string::npos);
}

TEST_F(MatchCommandTest, CsvAndJsonAreReadBackByOtherPrograms) {
    // Names that need quoting in csv and escaping in json.
    std::filesystem::create_directories(dir.File("f"));
    WriteFile(dir.File("f/odd, \"quoted\".red"), "MOV 0, 1\n");
    WriteFile(dir.File("f/tab\tand \\ back.red"), "DAT #0, #0\n");
    WriteFile(dir.File("f/plain.red"), "MOV 0, 1\n");
    const std::vector<std::string> run = {"--tournament", "--self", "-r", "4", "--seed", "8", "f"};
    std::vector<std::string> json = run, csv = run;
    json.insert(json.end(), {"--format", "json"});
    csv.insert(csv.end(), {"--format", "csv"});
    const ProgramResult j = Korvex(json);
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const ProgramResult c = Korvex(csv);
    ASSERT_EQ(c.exitCode, 0) << c.err;
    // Python's own readers give the same records from both.
    const char* const script = R"(
import csv, json, sys
data = json.load(open(sys.argv[1]))
rows = list(csv.DictReader(open(sys.argv[2], newline='')))
assert (data['core'], data['cycles'], data['tasks'], data['battles'], data['seed']) == \
    (8000, 80000, 800, 4, 8), data
assert data['mode'] == 'tournament' and data['position'] is None
assert len(data['pairs']) == 6 == len(rows), (len(data['pairs']), len(rows))
for record, row in zip(data['pairs'], rows):
    assert set(record) == set(row), (record, row)
    for key in record:
        # json's null is csv's empty field (a random placement).
        text = '' if record[key] is None else str(record[key])
        assert text == row[key], (key, record[key], row[key])
    assert record['wins'] + record['losses'] + record['ties'] + record['nobody'] == \
        record['battles'], record
    assert record['score'] == round((3 * record['wins'] + record['ties']) * 100 / 4, 1)
names = [(p['warrior'], p['opponent']) for p in data['pairs']]
odd, plain, tab = 'odd, "quoted".red', 'plain.red', 'tab\tand \\ back.red'
assert names == [(odd, odd), (odd, plain), (odd, tab), (plain, plain), (plain, tab),
                 (tab, tab)], names
# Two copies of a lone DAT die in the same cycle: nobody wins.
assert data['pairs'][5]['nobody'] == 4, data['pairs'][5]
assert [(s['rank'], s['warrior']) for s in data['ranking']] == [(1, odd), (1, plain), (3, tab)], \
    data['ranking']
print('ok')
)";
    WriteFile(dir.File("out.json"), j.out);
    WriteFile(dir.File("out.csv"), c.out);
    WriteFile(dir.File("check.py"), script);
    const ProgramResult check = Tool("/usr/bin/python3", {"check.py", "out.json", "out.csv"});
    EXPECT_EQ(check.exitCode, 0) << check.err << j.out << c.out;
    EXPECT_EQ(check.out, "ok\n");
}

TEST_F(MatchCommandTest, OutputFileIsWrittenWholeOrNotAtAll) {
    const std::string pebble = ExamplePath("pebble.red"), imp = ExamplePath("imp.red");
    WriteFile(dir.File("table.csv"), "old\n");
    ProgramResult r = Korvex(
        {"--bench", "-r", "3", "--seed", "2", "--format", "csv", "-o", "table.csv", pebble, imp});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string written = ReadFile(dir.File("table.csv"));
    EXPECT_EQ(written,
              Korvex({"--bench", "-r", "3", "--seed", "2", "--format", "csv", pebble, imp}).out);
    // A folder that does not exist, and a warrior of the run itself: refused before any battle.
    r = Korvex({"--bench", "-o", "missing/t.csv", pebble, imp});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("missing/t.csv"), std::string::npos) << r.err;
    WriteFile(dir.File("w.red"), "MOV 0, 1\n");
    r = Korvex({"--bench", "-o", "w.red", "w.red", imp});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(ReadFile(dir.File("w.red")), "MOV 0, 1\n");
    // A warrior that reaches an instruction number above 10 ends the whole run, naming it, and
    // leaves no file.
    WriteFile(dir.File("eleven.rec"), "176 0 0\n255 1 1\n");
    r = Korvex({"--bench", "-r", "50", "-j", "3", "-o", "new.csv", imp, "eleven.rec", imp});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "korvex: eleven.rec: Unknown command this is probably a bug\n");
    std::filesystem::remove(dir.File("eleven.rec"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"table.csv", "w.red"}));  // no temporary file left
}

TEST_F(MatchCommandTest, BadOptionsGetOneLineAndStatus2) {
    WriteFile(dir.File("a.red"), "MOV 0, 1\n");
    WriteFile(dir.File("r.csv"), "x\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--bench", "--tournament", "a.red", "a.red"},
        {"--bench", "a.red"},
        {"--bench", ".", "a.red"},
        {"--tournament", "a.red"},
        {"--tournament", "a.red", "a.red"},
        {"--tournament", "a.red", "missing.red"},
        {"--tournament", "a.red", "a.txt"},
        {"--self", "a.red", "a.red"},
        {"--bench", "--self", "a.red", "a.red"},
        {"--format", "csv", "a.red", "a.red"},
        {"-o", "x", "a.red", "a.red"},
        {"--bench", "--format", "xml", "a.red", "a.red"},
        {"--bench", "--shard", "1/3", "a.red", "a.red"},  // no seed
        {"--bench", "--shard", "1", "--seed", "1", "a.red", "a.red"},
        {"--bench", "--shard", "1/0", "--seed", "1", "a.red", "a.red"},
        {"--bench", "--shard", "0/2", "--seed", "1", "--format", "json", "a.red", "a.red"},
        {"--rank"},
        {"--rank", "-r", "5", "r.csv"},
        {"--rank", "--format", "csv", "r.csv"},
        {"--rank", "missing.csv"},
        {"-A", "--bench", "a.red"},
        {"-A", "--alternate", "a.red"},
        {"--rank", "--alternate", "r.csv"},
    };
    for (const auto& args : cases) {
        const ProgramResult r = Korvex(args);
        std::string joined;
        for (const std::string& arg : args)
            joined += arg + " ";
        EXPECT_EQ(r.exitCode, 2) << joined << r.err;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << r.err;
        EXPECT_EQ(r.err.rfind("korvex: ", 0), 0u) << joined << r.err;
    }
    // A name that is not there is said to be missing, whatever it ends in.
    const ProgramResult missing = Korvex({"--bench", "a.red", "nothing"});
    EXPECT_EQ(missing.err, "korvex: cannot read nothing: No such file or directory\n");
    // A bad csv row names its file and line.
    const ProgramResult bad = Korvex({"--rank", "r.csv"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err.rfind("korvex: r.csv line 1: expected the header", 0), 0u) << bad.err;
}

// A tournament plays a file once: the same file under another spelling, through a link or a hard
// link, or in a folder given too, is refused as the same name twice is.
TEST_F(MatchCommandTest, OneFileUnderTwoNamesIsOneWarrior) {
    std::filesystem::create_directories(dir.File("f"));
    WriteFile(dir.File("a.red"), "MOV 0, 1\n");
    WriteFile(dir.File("f/b.red"), "DAT #0, #0\n");
    std::filesystem::create_symlink("a.red", dir.File("link.red"));
    std::filesystem::create_hard_link(dir.File("a.red"), dir.File("hard.red"));
    struct Case {
        std::vector<std::string> files;
        std::string error;
    };
    const Case cases[] = {
        {{"a.red", "a.red"}, "korvex: --tournament names a.red twice\n"},
        {{"a.red", "./a.red"}, "korvex: --tournament names one file twice: a.red and ./a.red\n"},
        {{"a.red", "link.red"}, "korvex: --tournament names one file twice: a.red and link.red\n"},
        {{"hard.red", "f", "a.red"},
         "korvex: --tournament names one file twice: hard.red and a.red\n"},
        {{"f", "f/b.red"}, "korvex: --tournament names f/b.red twice\n"},
        {{"f/", "f/../f/b.red"},
         "korvex: --tournament names one file twice: f/b.red and f/../f/b.red\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tournament", "-r", "1", "-o", "t.txt"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 2) << c.error;
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.File("t.txt"))) << c.error;
    }
    // A pair run and a benchmark may play a warrior against itself, under any names.
    EXPECT_EQ(Korvex({"-r", "1", "a.red", "link.red"}).exitCode, 0);
    EXPECT_EQ(Korvex({"--bench", "-r", "1", "a.red", "./a.red"}).exitCode, 0);
}

// Every input is opened once: a FIFO (a pipe given a name, as a generator writes a warrior) reads
// as the file it carries, in each mode. A second opening may find the writer gone and wait for
// ever; the timeouts end the test instead.
TEST_F(MatchCommandTest, FifoIsReadOnce) {
    WriteFile(dir.File("a.red"), "MOV 0, 1\n");
    WriteFile(dir.File("b.red"), "DAT #0, #0\n");
    WriteFile(dir.File("c.red"), "JMP 0\n");
    const ProgramResult csv = Korvex(
        {"--tournament", "-r", "2", "--seed", "3", "--format", "csv", "a.red", "b.red", "c.red"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    WriteFile(dir.File("t.csv"), csv.out);
    struct Case {
        const char* fifo;  // made a FIFO that gets the contents of `from`
        const char* from;  // the file run in its place, for the expected output
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"p.red", "a.red", {"-r", "2", "--seed", "3", "p.red", "b.red"}},
        {"p.red", "a.red", {"--bench", "-r", "2", "--seed", "3", "p.red", "b.red", "c.red"}},
        {"p.red", "b.red", {"--tournament", "-r", "2", "--seed", "3", "a.red", "p.red", "c.red"}},
        {"p.red", "a.red", {"-A", "p.red"}},
        {"p.csv", "t.csv", {"--rank", "p.csv"}},
    };
    const std::string korvex = ProgramPath("korvex");
    for (const Case& c : cases) {
        std::string joined, plain;
        for (const std::string& arg : c.args) {
            joined += " '" + arg + "'";
            plain += " '" + (arg == c.fifo ? std::string(c.from) : arg) + "'";
        }
        SCOPED_TRACE(joined);
        std::filesystem::remove(dir.File(c.fifo));
        ASSERT_EQ(mkfifo(dir.File(c.fifo).c_str(), 0600), 0);
        const ProgramResult expected = Tool("/bin/sh", {"-c", "'" + korvex + "'" + plain});
        ASSERT_EQ(expected.exitCode, 0) << expected.err;
        const ProgramResult r =
            Tool("/bin/sh",
                 {"-c", std::string("timeout 20 sh -c 'cat ") + c.from + " > " + c.fifo +
                            "' & timeout 20 '" + korvex + "'" + joined + "; s=$?; wait; exit $s"});
        EXPECT_EQ(r.exitCode, expected.exitCode) << r.err;
        // The tables name the FIFO where they named the file (and -A its assembled file, p.rec).
        std::string out = expected.out;
        const std::string from = std::string(c.from).substr(0, 4), to = std::string(c.fifo, 4);
        for (size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size())
            out.replace(at, from.size(), to);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
}

// Two warriors of one DAT each die in their first step, in the same cycle: the battles are
// nobody's, in every table and file, while the pair run's line keeps its three counts.
TEST_F(MatchCommandTest, BattlesNobodyWonAreCountedEverywhere) {
    WriteFile(dir.File("d.red"), "DAT #0, #0\n");
    WriteFile(dir.File("e.red"), "DAT #0, #0\n");
    WriteFile(dir.File("imp.red"), "MOV 0, 1\n");
    const std::vector<std::string> settings = {"-r", "3", "--seed", "1"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), settings.begin(), settings.end());
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    EXPECT_EQ(run({"d.red", "e.red"}), "Results: 0 0 0\n");
    EXPECT_EQ(run({"--bench", "d.red", "e.red", "imp.red"}),
              "core 8000, cycles 80000, tasks 800, 3 battles per pair, seed 1\n"
              "opponent  wins  losses  ties  nobody  score\n"
              "e.red        0       0     0       3    0.0\n"
              "imp.red      0       3     0       0    0.0\n"
              "d.red: mean score 0.0 over 2 opponents\n");
    EXPECT_EQ(Rows(run({"--bench", "--format", "csv", "d.red", "e.red"})),
              (std::vector<std::string>{
                  "d.red,e.red,0,0,0,0.0,3,8000,80000,800,1,3,,alternate,,korvex"}));
    const std::string ranking = run({"--tournament", "d.red", "e.red", "imp.red"});
    EXPECT_EQ(ranking,
              "core 8000, cycles 80000, tasks 800, 3 battles per pair, seed 1\n"
              "rank  warrior  score  wins  losses  ties  nobody\n"
              "   1  imp.red  300.0     6       0     0       0\n"
              "   2  d.red      0.0     0       3     0       3\n"
              "   2  e.red      0.0     0       3     0       3\n");
    EXPECT_NE(run({"--tournament", "--format", "json", "d.red", "e.red"}).find("\"nobody\": 3"),
              std::string::npos);
    // The rows of earlier versions, without the count, give the same ranking: the battles their
    // counts leave over were nobody's.
    WriteFile(dir.File("old.csv"),
              "warrior,opponent,wins,losses,ties,score,battles,core,cycles,tasks,seed\n"
              "d.red,e.red,0,0,0,0.0,3,8000,80000,800,1\n"
              "d.red,imp.red,0,3,0,0.0,3,8000,80000,800,1\n"
              "e.red,imp.red,0,3,0,0.0,3,8000,80000,800,1\n");
    const ProgramResult old = Korvex({"--rank", "old.csv"});
    EXPECT_EQ(old.exitCode, 0) << old.err;
    EXPECT_EQ(old.out, ranking);
}

// A name with a line break (and a comma and a quote) goes into csv quoted and comes back from
// --rank as the tournament printed it.
TEST_F(MatchCommandTest, CsvRoundTripWithALineBreakInAName) {
    std::filesystem::create_directories(dir.File("f"));
    WriteFile(dir.File("f/two\nlines, \"odd\".red"), "MOV 0, 1\n");
    WriteFile(dir.File("f/dat.red"), "DAT #0, #0\n");
    WriteFile(dir.File("f/plain.red"), "MOV 0, 2\n");
    const std::vector<std::string> run = {"--tournament", "-r",  "4", "--seed", "3",
                                          "-F",           "100", "f"};
    const ProgramResult text = Korvex(run);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::vector<std::string> csv = run;
    csv.insert(csv.end(), {"--format", "csv", "-o", "t.csv"});
    ASSERT_EQ(Korvex(csv).exitCode, 0);
    EXPECT_NE(ReadFile(dir.File("t.csv")).find(",\"two\nlines, \"\"odd\"\".red\","),
              std::string::npos);
    const ProgramResult ranked = Korvex({"--rank", "t.csv"});
    EXPECT_EQ(ranked.exitCode, 0) << ranked.err;
    EXPECT_EQ(ranked.err, "");
    EXPECT_EQ(ranked.out, text.out);  // the fixed position included
}

// What --rank refuses prints nothing and ends with status 1, naming the file and line; rows
// that miss a pair still give the ranking, and say so.
TEST_F(MatchCommandTest, RankRefusesRowsItCannotTrust) {
    WriteFile(dir.File("a.red"), "MOV 0, 1\n");
    WriteFile(dir.File("b.red"), "DAT #0, #0\n");
    WriteFile(dir.File("c.red"), "MOV 0, 2\n");
    const auto csv = [&](const std::vector<std::string>& extra, const char* file) {
        std::vector<std::string> args = {"-r", "2", "--seed", "1", "--format", "csv", "-o", file};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult r = Korvex(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    csv({"--tournament", "a.red", "b.red", "c.red"}, "t.csv");
    csv({"--bench", "a.red", "b.red", "c.red"}, "bench.csv");
    csv({"--tournament", "--seed", "2", "a.red", "b.red"}, "seed2.csv");
    std::string hello = ReadFile(dir.File("t.csv"));
    hello.replace(hello.find(",0.0,"), 5, ",hello,");
    WriteFile(dir.File("hello.csv"), hello);
    struct Case {
        std::vector<std::string> files;
        const char* error;
    };
    const Case refused[] = {
        {{"t.csv", "t.csv"},
         "korvex: t.csv line 2: 'a.red' against 'b.red' again: first at t.csv line 2\n"},
        {{"bench.csv", "t.csv"},
         "korvex: t.csv line 2: 'a.red' against 'b.red' again: first at bench.csv line 2\n"},
        {{"/dev/zero"}, "korvex: /dev/zero line 1: a row of more than 1 MB\n"},
    };
    for (const Case& c : refused) {
        std::vector<std::string> args = {"--rank"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 1) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err, c.error);
    }
    // The seed of another run, a score that is not one.
    ProgramResult r = Korvex({"--rank", "bench.csv", "seed2.csv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvex: seed2.csv line 2: seed 2 where bench.csv line 2 has 1\n");
    r = Korvex({"--rank", "hello.csv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("hello.csv line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": score 'hello' does not match the counts"), std::string::npos) << r.err;
    // A benchmark's rows are not a tournament's: the ranking, and what it lacks.
    r = Korvex({"--rank", "bench.csv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("rank  warrior"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "korvex: incomplete: 2 of 3 pairs\n");
    r = Korvex({"--rank", "t.csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// In a core of 3 cells with A at 0 and B at 1, each warrior's one step copies the empty cell 2
// onto the other's: whoever moves first wins. A plain pair run gives A the first step in every
// battle; --alternate, benchmarks and tournaments give it to B in the odd battles (from 0).
TEST_F(MatchCommandTest, TheFirstMoverAlternatesInBenchmarksAndWithAlternate) {
    WriteFile(dir.File("a.red"), "MOV 2, 1\n");
    WriteFile(dir.File("b.red"), "MOV 1, 2\n");
    const auto run = [&](std::vector<std::string> args) {
        const std::vector<std::string> tiny = {"-s", "3", "-F", "1", "--seed", "1"};
        args.insert(args.begin(), tiny.begin(), tiny.end());
        args.insert(args.end(), {"a.red", "b.red"});
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    EXPECT_EQ(run({"-r", "5"}), "Results: 5 0 0\n");
    EXPECT_EQ(run({"-r", "5", "--alternate"}), "Results: 3 2 0\n");
    EXPECT_EQ(run({"-r", "1", "--alternate"}), "Results: 1 0 0\n");
    // The benchmark's and the tournament's row of the pair: its counts and score.
    for (const char* mode : {"--bench", "--tournament"}) {
        const std::vector<std::string> rows = Rows(run({mode, "-r", "5", "--format", "csv"}));
        ASSERT_EQ(rows.size(), 1u) << mode;
        EXPECT_EQ(rows[0].rfind("a.red,b.red,3,2,0,180.0,5,3,", 0), 0u) << mode << ": " << rows[0];
    }
}

// A dwarf at 0 and an imp at 7, five cycles: with a step of 4 the dwarf's second bomb lands on the
// imp's next cell, with the source's 6 it misses.
TEST_F(MatchCommandTest, DefineTunesTheWarriorsConstant) {
    WriteFile(dir.File("dwarf.red"),
              "step    EQU 6\n"
              "loop    ADD #step, bomb\n"
              "        MOV bomb, @bomb\n"
              "        JMP loop\n"
              "bomb    DAT #0, #0\n");
    WriteFile(dir.File("open.red"),  // no EQU of its own: the define enters the name
              "loop    ADD #gap, bomb\n"
              "        MOV bomb, @bomb\n"
              "        JMP loop\n"
              "bomb    DAT #0, #0\n");
    WriteFile(dir.File("imp.red"), "MOV 0, 1\n");
    WriteFile(dir.File("imp.rec"), "16 0 1\r\n255 1 1\r\n");
    const std::vector<std::string> pair = {"-r", "3", "-F", "7", "-c", "5"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), pair.begin(), pair.end());
        return Korvex(args);
    };
    EXPECT_EQ(run({"dwarf.red", "imp.red"}).out, "Results: 0 0 3\n");
    EXPECT_EQ(run({"-D", "step=4", "dwarf.red", "imp.red"}).out, "Results: 3 0 0\n");
    EXPECT_EQ(run({"-D", "step=4", "-D", "step=2*3", "dwarf.red", "imp.red"}).out,
              "Results: 0 0 3\n");  // the later define counts
    EXPECT_EQ(run({"-D", "gap=4", "open.red", "imp.red"}).out, "Results: 3 0 0\n");
    const ProgramResult bench =
        run({"--bench", "--format", "csv", "--seed", "1", "-D", "step=4", "dwarf.red", "imp.red"});
    // In battle 1 of the benchmark the imp moves first: it steps off the cell before the bomb.
    EXPECT_EQ(Rows(bench.out),
              (std::vector<std::string>{"dwarf.red,imp.red,2,0,1,233.3,3,8000,5,800,1,0,7,"
                                        "alternate,step=4,korvex"}));

    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    const Bad bad[] = {
        {{"-D", "loop=4", "dwarf.red", "imp.red"},
         "korvex: dwarf.red line 2: -D names this label; it may name an EQU, or a name the source "
         "does not have\n"},
        {{"--bench", "-D", "bomb=1", "dwarf.red", "imp.red"}, "korvex: dwarf.red line 5: -D names"},
        {{"-D", "step=4", "imp.rec", "dwarf.red"}, "korvex: imp.rec: -D applies to a source"},
        {{"--bench", "-D", "step=4", "imp.rec", "dwarf.red"}, "korvex: imp.rec: -D applies"},
        {{"-D", "step", "dwarf.red", "imp.red"}, "korvex: -D needs NAME=VALUE"},
        {{"-D", "=4", "dwarf.red", "imp.red"}, "korvex: -D needs NAME=VALUE"},
        {{"--tournament", "-D", "step=4", "dwarf.red", "imp.red"}, "korvex: -D applies to"},
    };
    for (const Bad& b : bad) {
        const ProgramResult r = run(b.args);
        EXPECT_EQ(r.exitCode, 2) << b.error;
        EXPECT_EQ(r.out, "") << b.error;
        EXPECT_EQ(r.err.rfind(b.error, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
