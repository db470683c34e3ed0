// korvex's headless runs seen from outside: the threads and processes of a run, what it leaves in
// the file system, how it ends on a signal, and how many threads it starts.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testsupport::ExamplePath;
using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(10);

// Two imps never hurt each other, so every battle lasts its whole budget: with two thousand
// million cycles a run of them goes on for far longer than any of these tests looks at it.
std::vector<std::string> EndlessImps(const std::string& rounds, const std::string& threads) {
    return {"-r",
            rounds,
            "-j",
            threads,
            "-c",
            "2000000000",
            ExamplePath("imp.red"),
            ExamplePath("imp.red")};
}

struct ProcessEntry {
    pid_t pid;
    pid_t parent;
    pid_t group;
};

// Every process in /proc, with its parent and process group from /proc/N/stat.
std::vector<ProcessEntry> AllProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return processes;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + name + "/stat");
        // "pid (command) state parent group ...": the command may hold spaces and parentheses.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;  // gone meanwhile
        char state = 0;
        int parent = 0, group = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &group) != 3)
            continue;
        processes.push_back({static_cast<pid_t>(std::stoi(name)), parent, group});
    }
    closedir(proc);
    return processes;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const ProcessEntry& p : AllProcesses())
        if (p.parent == parent) children.push_back(p.pid);
    return children;
}

std::vector<pid_t> GroupMembers(pid_t group) {
    std::vector<pid_t> members;
    for (const ProcessEntry& p : AllProcesses())
        if (p.group == group) members.push_back(p.pid);
    return members;
}

// The threads of a process: the entries of /proc/<pid>/task; 0 once it is gone.
int ThreadCount(pid_t pid) {
    DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (tasks == nullptr) return 0;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

// A korvex started in the background in a process group of its own, so that anything the run
// might leave behind can be found by its group. Standard output and error go to files.
struct BackgroundRun {
    TempDir outputs;
    pid_t pid = -1;
    bool reaped = false;
    int status = 0;

    explicit BackgroundRun(const std::vector<std::string>& args) {
        std::vector<std::string> strings{ProgramPath("korvex")};
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        const std::string outPath = outputs.File("out"), errPath = outputs.File("err");
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0) _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid > 0) setpgid(pid, pid);  // also here, so that it holds before either goes on
    }
    ~BackgroundRun() {
        if (pid <= 0) return;
        if (!reaped) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        } else if (!GroupMembers(pid).empty()) {
            kill(-pid, SIGKILL);  // what a failed test found left behind
        }
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Waits for the end, for at most ten seconds; false if it is still running then.
    bool Wait() {
        const auto deadline = Clock::now() + Patience;
        while (!reaped) {
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid) {
                reaped = true;
            } else if (ended < 0 || Clock::now() > deadline) {
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return true;
    }
    // Polls for at most ten seconds until the process has `count` threads; returns the last count.
    int WaitForThreads(int count) const {
        const auto deadline = Clock::now() + Patience;
        int threads = ThreadCount(pid);
        while (threads < count && threads > 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            threads = ThreadCount(pid);
        }
        return threads;
    }
    std::string Out() const { return ReadFile(outputs.File("out")); }
    std::string Err() const { return ReadFile(outputs.File("err")); }
};

TEST(HeadlessProcessTest, BattlesRunOnThreadsOfOneProcess) {
    BackgroundRun run(EndlessImps("8", "4"));
    ASSERT_GT(run.pid, 0);
    // Four battles side by side take four threads, however the run shares them out.
    const int threads = run.WaitForThreads(4);
    ASSERT_GE(threads, 4) << "the run did not get to four threads";
    EXPECT_EQ(ChildrenOf(run.pid), std::vector<pid_t>{});
    EXPECT_EQ(GroupMembers(run.pid), std::vector<pid_t>{run.pid});
    EXPECT_EQ(run.Err(), "");
    kill(run.pid, SIGKILL);
    ASSERT_TRUE(run.Wait());
}

TEST(HeadlessProcessTest, TermSignalEndsTheWholeRun) {
    BackgroundRun run(EndlessImps("8", "4"));
    ASSERT_GT(run.pid, 0);
    ASSERT_GE(run.WaitForThreads(4), 4) << "the run did not get to four threads";
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);  // to the process alone, not its group
    ASSERT_TRUE(run.Wait()) << "still running ten seconds after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(run.status)) << "exit status " << WEXITSTATUS(run.status);
    if (WIFSIGNALED(run.status)) {
        EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    }
    // Nothing of the run outlives it: no process it started, nothing left in its group, and not a
    // byte on its output.
    EXPECT_EQ(ChildrenOf(run.pid), std::vector<pid_t>{});
    EXPECT_EQ(GroupMembers(run.pid), std::vector<pid_t>{});
    EXPECT_EQ(run.Out(), "");
    EXPECT_EQ(run.Err(), "");
}

// Names and contents of every file under `folder`, folders included, by their path inside it.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        files[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return files;
}

TEST(HeadlessProcessTest, WritesNothingAnywhere) {
    TempDir temporary, sources, elsewhere;
    for (const char* name : {"pebble.red", "sweeper.red"})
        std::filesystem::copy_file(ExamplePath(name), sources.File(name));
    testsupport::WriteFile(sources.File("imp.rec"), "16 0 1\r\n255 1 1\r\n");
    const std::map<std::string, std::string> sourcesBefore = Snapshot(sources.path);
    ASSERT_EQ(sourcesBefore.size(), 3u);

    struct Case {
        std::string workDir;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        // Sources by their full names from another folder, and by their plain names from their
        // own; an assembled file too.
        {elsewhere.path,
         {"-r", "40", "-j", "4", sources.File("pebble.red"), sources.File("sweeper.red")}},
        {sources.path, {"-r", "40", "-j", "4", "sweeper.red", "pebble.red"}},
        {sources.path, {"-r", "3", "-j", "2", "pebble.red", "imp.rec"}},
    };
    const std::regex resultLine("Results: [0-9]+ [0-9]+ [0-9]+\n");
    for (const Case& c : cases) {
        const std::string label = c.args[4] + " " + c.args[5] + " in " + c.workDir;
        const ProgramResult r =
            RunProgram(ProgramPath("korvex"), c.args, c.workDir, "", {"TMPDIR=" + temporary.path});
        EXPECT_EQ(r.exitCode, 0) << label << r.err;
        EXPECT_TRUE(std::regex_match(r.out, resultLine)) << label << r.out;
        EXPECT_EQ(r.err, "") << label;
        EXPECT_EQ(Snapshot(temporary.path), (std::map<std::string, std::string>{})) << label;
        EXPECT_EQ(Snapshot(sources.path), sourcesBefore) << label;
        EXPECT_EQ(Snapshot(elsewhere.path), (std::map<std::string, std::string>{})) << label;
    }
}

TEST(HeadlessProcessTest, NoMoreThreadsThanBattles) {
    BackgroundRun run(EndlessImps("2", "4096"));
    ASSERT_GT(run.pid, 0);
    ASSERT_GE(run.WaitForThreads(2), 2) << "the run did not get to a second thread";
    // A thread started beyond the two battles would find nothing to do and might end at once, so
    // look often, and for a good while after the start.
    int most = 0;
    for (int i = 0; i < 400; ++i) {
        most = std::max(most, ThreadCount(run.pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LE(most, 3) << "two battles, and " << most << " threads";
    kill(run.pid, SIGKILL);
    ASSERT_TRUE(run.Wait());
}

TEST(HeadlessProcessTest, ThousandsOfThreadsFitTheDefaultLimits) {
    const ProgramResult r = RunProgram(
        ProgramPath("korvex"),
        {"-j", "4096", "-r", "5000", "-c", "10", ExamplePath("imp.red"), ExamplePath("imp.red")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Results: 0 0 5000\n");
    EXPECT_EQ(r.err, "");  // every thread started
}

// The hill's file in a folder of its own, with korvex run in the foreground on it.
struct HillFolder {
    TempDir dir;
    std::string file = dir.File("h.db");
    ProgramResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--hill", file});
        return RunProgram(ProgramPath("korvex"), args, dir.path);
    }
    // What the hill holds: its pairs and its history.
    std::string State() const { return Run({"--format", "csv"}).out + Run({"--history"}).out; }
};

TEST(HeadlessProcessTest, AHillPushKilledInItsBattlesLeavesTheHillAsItWas) {
    HillFolder hill;
    ASSERT_EQ(
        hill.Run({"-r", "20000", "--size", "0", "--push", ExamplePath("pebble.red")}).exitCode, 0);
    const std::string before = hill.State();
    {
        BackgroundRun run({"--hill", hill.file, "-j", "2", "--push", ExamplePath("lookout.red")});
        ASSERT_GT(run.pid, 0);
        ASSERT_GE(run.WaitForThreads(3), 3) << "the push did not start its battles";
        kill(run.pid, SIGKILL);
        ASSERT_TRUE(run.Wait());
        ASSERT_TRUE(WIFSIGNALED(run.status));
    }
    EXPECT_EQ(hill.State(), before);
    const ProgramResult again = hill.Run({"--push", ExamplePath("lookout.red")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("lookout.red enters at rank "), std::string::npos) << again.out;
}

TEST(HeadlessProcessTest, TwoPushesAtOnceAreThePushesOneAfterTheOther) {
    const auto setUp = [](const HillFolder& hill) {
        ASSERT_EQ(hill.Run({"-r", "300", "--size", "0", "--seed", "5", "--push",
                            ExamplePath("pebble.red"), ExamplePath("lookout.red")})
                      .exitCode,
                  0);
    };
    HillFolder together, sweeperFirst, dripFirst;
    setUp(together);
    setUp(sweeperFirst);
    setUp(dripFirst);
    {
        BackgroundRun one(
            {"--hill", together.file, "-j", "3", "--push", ExamplePath("sweeper.red")});
        BackgroundRun two({"--hill", together.file, "-j", "3", "--push", ExamplePath("drip.red")});
        ASSERT_TRUE(one.Wait());
        ASSERT_TRUE(two.Wait());
        EXPECT_TRUE(WIFEXITED(one.status) && WEXITSTATUS(one.status) == 0) << one.Err();
        EXPECT_TRUE(WIFEXITED(two.status) && WEXITSTATUS(two.status) == 0) << two.Err();
        EXPECT_EQ(one.Err() + two.Err(), "");
    }
    sweeperFirst.Run({"--push", ExamplePath("sweeper.red")});
    sweeperFirst.Run({"--push", ExamplePath("drip.red")});
    dripFirst.Run({"--push", ExamplePath("drip.red")});
    dripFirst.Run({"--push", ExamplePath("sweeper.red")});
    // The pairs are the same whatever the order; the ages and the history say which came first.
    EXPECT_EQ(together.Run({"--format", "csv"}).out, sweeperFirst.Run({"--format", "csv"}).out);
    const std::string state = together.State();
    EXPECT_TRUE(state == sweeperFirst.State() || state == dripFirst.State()) << state;
}

}  // namespace

// Whether `folder` holds a temporary file of a replacement in the making.
bool HoldsTemporaryFile(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".korvex-", 0) == 0) return true;
    return false;
}

// A benchmark with -o stopped by a signal while its temporary file is there: every signal that
// ends a program by default ends it and takes the temporary file away, the old file untouched.
// A SIGPIPE or a SIGXFSZ is ignored (they would end a run that writes to a closed pipe or past
// the size limit without a word), so the SIGTERM after it is what ends the run.
TEST(HeadlessProcessTest, EndingSignalsTakeTheTemporaryFileAway) {
    const struct {
        int sent;
        int ends;  // the signal the run ends of
    } cases[] = {
        {SIGTERM, SIGTERM},           {SIGHUP, SIGHUP},   {SIGUSR1, SIGUSR1},
        {SIGUSR2, SIGUSR2},           {SIGALRM, SIGALRM}, {SIGXCPU, SIGXCPU},
        {SIGRTMIN + 1, SIGRTMIN + 1}, {SIGPIPE, SIGTERM}, {SIGXFSZ, SIGTERM},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string out = dir.File("out.txt");
        testsupport::WriteFile(out, "old\n");
        std::vector<std::string> args = EndlessImps("100000", "2");
        args.insert(args.begin(), {"--bench", "-o", out});
        BackgroundRun run(args);
        ASSERT_GT(run.pid, 0);
        const auto deadline = Clock::now() + Patience;
        while (!HoldsTemporaryFile(dir.path) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(HoldsTemporaryFile(dir.path)) << "signal " << c.sent;
        ASSERT_EQ(kill(run.pid, c.sent), 0);
        if (c.ends != c.sent) {
            ASSERT_EQ(kill(run.pid, c.ends), 0);
        }
        ASSERT_TRUE(run.Wait()) << "still running ten seconds after signal " << c.sent;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.ends)
            << "signal " << c.sent << ": status " << run.status;
        EXPECT_FALSE(HoldsTemporaryFile(dir.path)) << "signal " << c.sent;
        EXPECT_EQ(ReadFile(out), "old\n") << "signal " << c.sent;
        EXPECT_EQ(run.Err(), "") << "signal " << c.sent;
    }
}

// Standard error on a pipe nobody reads: the warning cannot be said, but the run goes on and
// writes its -o file (a SIGPIPE would end it half-way, without a word and with its temporary file).
TEST(HeadlessProcessTest, StandardErrorOnAClosedPipeDoesNotEndTheRun) {
    TempDir dir;
    const std::string out = dir.File("out.txt");
    std::vector<std::string> strings{ProgramPath("korvex"), "--bench", "-r", "2"};
    strings.insert(strings.end(), {"-s", "100", "-D", "unused=1", "-o", out});
    strings.insert(strings.end(), {ExamplePath("imp.red"), ExamplePath("imp.red")});
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(ends[1], 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(ReadFile(out).find("mean score"), std::string::npos);
    EXPECT_FALSE(HoldsTemporaryFile(dir.path));
}
