// korvex itself on a real terminal inside tmux, in a copy of the examples: the status screen, a
// battle with the display off (there is no graphics display here), the macro command, and Quit
// giving the terminal back with the assembled files gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;

using e2e::FindTmux;
using e2e::KorvexCommand;
using e2e::QuitRestoresTheTerminal;
using e2e::Tmux;

TEST(MenuTerminal, StatusScreenSeriesMacroAndQuit) {
    if (FindTmux().empty()) GTEST_SKIP() << "tmux is not installed: skipped";
    TempDir dir;
    TempDir terminal;  // the terminal settings before and after, out of the picker's way
    std::filesystem::copy(std::string(KORVEX_SOURCE_DIR) + "/examples", dir.path,
                          std::filesystem::copy_options::recursive);
    // The macro command is found beside korvex; the display stays off without a graphics display.
    const std::string command =
        KorvexCommand(terminal.path, "unset DISPLAY WAYLAND_DISPLAY; KORVEX_SEED=5 ");
    Tmux t;
    std::string error;
    ASSERT_TRUE(t.Start(80, 25, dir.path, command, error)) << error;
    ASSERT_TRUE(t.WaitFor("loCation Execute Quit")) << t.Screen();
    EXPECT_NE(t.Screen().find("korvex  -  '88 Core War battle simulator  -  release 2026-12-22"),
              std::string::npos);
    EXPECT_NE(t.Screen().find("Coresize   : 8000"), std::string::npos) << t.Screen();

    // Load: imp.red from the list, then stone.mac by name through pendrask.
    t.Keys({"l"});
    ASSERT_TRUE(t.WaitFor("File name")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("imp.red")) << t.Screen();
    t.Keys({"i", "Enter"});
    ASSERT_TRUE(t.WaitFor("File name")) << t.Screen();
    t.Keys({"Delete", "Delete", "Delete", "Delete", "Delete"});
    t.Literal("stone.mac");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("stone.mac")) << t.Screen();
    t.Keys({"s", "Enter"});  // the first file from "s" on: the list starts with the folders
    ASSERT_TRUE(t.WaitFor("Warrior  2 : stone.mac")) << t.Screen();
    EXPECT_TRUE(std::filesystem::exists(dir.File("stone.red")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("stone.rec")));

    // A series of three battles with the display switched off for want of graphics.
    t.Keys({"a"});
    ASSERT_TRUE(t.WaitFor("Number of battles ( 1-50 ) : ")) << t.Screen();
    t.Keys({"3", "Enter"});
    ASSERT_TRUE(t.WaitFor("Display:no")) << t.Screen();
    std::string screen = t.Screen();
    size_t result = screen.find("Result     : ");
    ASSERT_NE(result, std::string::npos) << screen;
    int wins1 = 0, wins2 = 0, ties = 0;
    ASSERT_EQ(std::sscanf(screen.c_str() + result, "Result     : %d %d %d", &wins1, &wins2, &ties),
              3);
    EXPECT_EQ(wins1 + wins2 + ties, 3) << screen;

    QuitRestoresTheTerminal(t, terminal.path);
    EXPECT_FALSE(std::filesystem::exists(dir.File("imp.rec")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("stone.rec")));
}

}  // namespace
