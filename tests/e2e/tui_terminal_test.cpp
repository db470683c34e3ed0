// The text screen on a real terminal: the demo program runs inside tmux, gets keys sent to it,
// and its screen is read back. Every way out must leave the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;

using e2e::FindTmux;

// A tmux window of its own whose start must succeed.
struct Tmux : e2e::Tmux {
    void Start(int width, int height, const std::string& dir, const std::string& command) {
        std::string error;
        ASSERT_TRUE(e2e::Tmux::Start(width, height, dir, command, error)) << error;
    }
};

// The shell line around the demo: the terminal settings before and after, and its exit status.
std::string Wrapped(const std::string& args) {
    return "stty -g > before; LANG=C.UTF-8 '" TUI_DEMO_PROGRAM "' " + args +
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
