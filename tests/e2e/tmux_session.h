#pragma once
// A tmux server of the test's own with one window, for running a program on a real terminal,
// sending it keys and reading its screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/run_program.h"

namespace e2e {

// The path of a program found on PATH, or "" when there is none.
using platform::FindProgram;

inline std::string FindTmux() {
    return FindProgram("tmux");
}

struct Tmux {
    std::string tmux = FindTmux();
    std::string socket = "korvex-e2e-" + std::to_string(getpid()) + "-" + std::to_string(next++);
    static inline int next = 0;

    ~Tmux() { Run({"kill-server"}); }

    testsupport::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"-L", socket, "-f", "/dev/null"});
        return testsupport::RunProgram(tmux, args);
    }
    // One window of width x height running a shell command in `dir`; false when tmux refused.
    bool Start(int width, int height, const std::string& dir, const std::string& command,
               std::string& error) {
        auto r = Run({"new-session", "-d", "-x", std::to_string(width), "-y",
                      std::to_string(height), "-s", "t", "-c", dir, command});
        error = r.err;
        return r.exitCode == 0;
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

// The shell command that runs korvex on the test terminal: the terminal settings are saved in
// `sttyDir` before and after it, then its exit status shows as "rc=N" and "END" follows.
// `environment` comes first (assignments and unsets, each ended by "; " or a blank).
inline std::string KorvexCommand(const std::string& sttyDir, const std::string& environment) {
    const std::string korvex = testsupport::ProgramPath("korvex");
    return "stty -g > '" + sttyDir + "/before'; " + environment + "LANG=C.UTF-8 '" + korvex +
           "'; echo \"rc=$?\"; stty -g > '" + sttyDir + "/after'; echo END; sleep 600";
}

// "q" on the menu: korvex must end with status 0, its menu gone, the terminal as it was.
inline void QuitRestoresTheTerminal(Tmux& t, const std::string& sttyDir) {
    t.Keys({"q"});
    ASSERT_TRUE(t.WaitFor("END")) << t.Screen();
    const std::string screen = t.Screen();
    EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("loCation Execute Quit"), std::string::npos) << screen;
    EXPECT_EQ(testsupport::ReadFile(sttyDir + "/before"),
              testsupport::ReadFile(sttyDir + "/after"));
}

// "l" on the menu, then warriors 1 and 2 from the picker, each by the letter it starts with (the
// picker jumps to the first file starting with it) and its full name, which the screen then shows.
inline void LoadTwoWarriors(Tmux& t, const std::string& letter1, const std::string& name1,
                            const std::string& letter2, const std::string& name2) {
    t.Keys({"l"});
    ASSERT_TRUE(t.WaitFor("File name")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor(name1)) << t.Screen();
    t.Keys({letter1, "Enter"});
    ASSERT_TRUE(t.WaitFor("File name")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor(name2)) << t.Screen();
    t.Keys({letter2, "Enter"});
    ASSERT_TRUE(t.WaitFor("Warrior  2 : " + name2)) << t.Screen();
}

}  // namespace e2e
