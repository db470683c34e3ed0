// The text screen on a real terminal: the demo program runs inside tmux, gets keys sent to it,
// and its screen is read back. Every way out must leave the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;

std::string FindTmux() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/tmux";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// One tmux server of its own, with one window running a shell command in `dir`.
struct Tmux {
    std::string tmux = FindTmux();
    std::string socket = "korvex-tui-" + std::to_string(getpid()) + "-" + std::to_string(next++);
    static inline int next = 0;

    ~Tmux() { Run({"kill-server"}); }

    testsupport::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket, "-f", "/dev/null"});
        return RunProgram(tmux, args);
    }
    void Start(int width, int height, const std::string& dir, const std::string& command) {
        auto r = Run({"new-session", "-d", "-x", std::to_string(width), "-y",
                      std::to_string(height), "-s", "t", "-c", dir, command});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string Screen() { return Run({"capture-pane", "-p", "-J", "-t", "t"}).out; }
    // Waits (for at most 20 s, so a broken program fails instead of hanging) until the screen
    // shows `text`.
    bool WaitFor(const std::string& text) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Keys(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"send-keys", "-t", "t"});
        Run(keys);
    }
    void Literal(const std::string& text) { Run({"send-keys", "-t", "t", "-l", "--", text}); }
};

// The shell line around the demo: the terminal settings before and after, and its exit status.
std::string Wrapped(const std::string& args) {
    return "stty -g > before; LANG=C.UTF-8 '" TUI_DEMO_BIN "' " + args +
           "; echo \"rc=$?\"; stty -g > after; echo END; sleep 600";
}

#define REQUIRE_TMUX()                                                            \
    do {                                                                          \
        if (FindTmux().empty()) GTEST_SKIP() << "tmux is not installed: skipped"; \
    } while (0)

void ExpectRestored(Tmux& t, const TempDir& dir) {
    ASSERT_TRUE(t.WaitFor("END")) << t.Screen();
    EXPECT_EQ(ReadFile(dir.File("before")), ReadFile(dir.File("after")))
        << "the terminal settings changed";
    // The full-screen picture is gone: the shell's own screen is back.
    EXPECT_EQ(t.Screen().find("Edit Number Pick"), std::string::npos) << t.Screen();
}

TEST(TuiTerminal, MenuFieldNumberPickerAndChildProgram) {
    REQUIRE_TMUX();
    TempDir dir;
    testsupport::WriteFile(dir.File("imp.red"), "x");
    testsupport::WriteFile(dir.File("war.red"), "x");
    Tmux t;
    t.Start(80, 25, dir.path, Wrapped(""));
    ASSERT_TRUE(t.WaitFor("Edit Number Pick Child Quit")) << t.Screen();
    EXPECT_NE(t.Screen().find("tui demo"), std::string::npos);

    t.Keys({"e"});
    t.Literal("hello");
    t.Keys({"Left", "BSpace", "Home", "Delete", "Enter"});
    ASSERT_TRUE(t.WaitFor("text: elo")) << t.Screen();

    t.Keys({"n"});
    ASSERT_TRUE(t.WaitFor("Number :")) << t.Screen();
    t.Literal("-5");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("number: -5")) << t.Screen();

    t.Keys({"p"});
    ASSERT_TRUE(t.WaitFor("File name")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("war.red")) << t.Screen();
    std::string list = t.Screen();
    EXPECT_NE(list.find("│/.."), std::string::npos) << list;
    EXPECT_NE(list.find("*.red ─"), std::string::npos) << list;
    t.Keys({"w", "Enter"});
    ASSERT_TRUE(t.WaitFor("picked: ")) << t.Screen();
    EXPECT_NE(t.Screen().find("/war.red"), std::string::npos) << t.Screen();

    // A child program gets the terminal and gives it back.
    t.Keys({"c"});
    ASSERT_TRUE(t.WaitFor("child-is-running")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Edit Number Pick Child Quit")) << t.Screen();

    t.Keys({"F5", "Up", "PPage", "Escape"});  // F5 and PgUp: accepted and ignored; a lone Esc quits
    ExpectRestored(t, dir);
    std::string screen = t.Screen();
    EXPECT_NE(screen.find("demo done: text=elo number=-5 picked="), std::string::npos) << screen;
    EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
}

TEST(TuiTerminal, SmallTerminalIsRefusedWithAMessage) {
    REQUIRE_TMUX();
    TempDir dir;
    Tmux t;
    t.Start(60, 20, dir.path, Wrapped(""));
    ASSERT_TRUE(t.WaitFor("END")) << t.Screen();
    std::string screen = t.Screen();
    EXPECT_NE(screen.find("needs a terminal of at least 80 x 25 characters; this one is 60 x 20"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("rc=1"), std::string::npos) << screen;
    EXPECT_EQ(ReadFile(dir.File("before")), ReadFile(dir.File("after")));
}

TEST(TuiTerminal, RunTimeErrorGivesTheTerminalBack) {
    REQUIRE_TMUX();
    TempDir dir;
    Tmux t;
    t.Start(80, 25, dir.path, Wrapped("fatal"));
    ASSERT_TRUE(t.WaitFor("Edit Number Pick Child Quit")) << t.Screen();
    t.Keys({"q"});
    ExpectRestored(t, dir);
    EXPECT_NE(t.Screen().find("Runtime error 2: File not found x.red"), std::string::npos);
    EXPECT_NE(t.Screen().find("rc=2"), std::string::npos) << t.Screen();
}

TEST(TuiTerminal, SignalsGiveTheTerminalBack) {
    REQUIRE_TMUX();
    struct Case {
        int signal;
        std::string status;  // empty: any failure (a sanitizer may report a crash its own way)
    } cases[] = {{SIGTERM, "rc=143"}, {SIGINT, "rc=130"}, {SIGHUP, "rc=129"}, {SIGSEGV, ""}};
    for (const Case& c : cases) {
        TempDir dir;
        Tmux t;
        t.Start(80, 25, dir.path, Wrapped("pid"));
        ASSERT_TRUE(t.WaitFor("Edit Number Pick Child Quit")) << t.Screen();
        int pid = std::atoi(ReadFile(dir.File("pid")).c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal), 0);
        ExpectRestored(t, dir);
        std::string screen = t.Screen();
        if (!c.status.empty()) {
            EXPECT_NE(screen.find(c.status), std::string::npos) << c.signal << "\n" << screen;
        }
        EXPECT_EQ(screen.find("rc=0"), std::string::npos) << c.signal << "\n" << screen;
    }
}

}  // namespace
