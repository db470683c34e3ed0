// The stepping mode: its key table without a screen, then whole battles driven by key and mouse
// scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "display_test_support.h"
#include "sim/display/stepping_keys.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/support/run_program.h"
#include "tui/keys.h"

namespace displaytest {
namespace {

using sim::SteppingAction;

constexpr sim::SteppingState Start = {100, -1, false, 0, 0, 0};

// Up and Down move by 1 cell, PgUp and PgDn by 15, Home and End by 500; Down, PgDn and End add. In
// a core of 8000, 100 - 500 = -400 becomes 7600 and 7900 + 500 = 8400 becomes 400. In the core of
// 7 at the end, adding the core size once is not enough: -400 + 7 is still negative, while -400 +
// 72 * 7 = 104 gives cell 6.
TEST(SteppingKey, CursorCommandsWrapAroundTheCore) {
    struct Case {
        int16_t from;
        uint8_t key;
        int16_t to;
    };
    for (const Case& c :
         {Case{100, tui::KeyHome, 7600}, Case{7900, tui::KeyEnd, 400}, Case{0, tui::KeyUp, 7999},
          Case{7999, tui::KeyDown, 0}, Case{10, tui::KeyPgUp, 7995}, Case{7990, tui::KeyPgDn, 5},
          Case{4000, tui::KeyHome, 3500}, Case{4000, tui::KeyEnd, 4500}}) {
        sim::SteppingState state = Start;
        state.cursor = c.from;
        const sim::SteppingCommand command = sim::SteppingKey(state, c.key, false, 8000);
        EXPECT_EQ(command.state.cursor, c.to) << c.from << " key " << int(c.key);
        EXPECT_EQ(command.action, SteppingAction::CursorMoved);
    }
    // A core smaller than the step still wraps into it.
    EXPECT_EQ(sim::SteppingKey(Start, tui::KeyHome, false, 7).state.cursor, (100 - 500 + 504) % 7);
}

// The scored flag turns Enter and Space into Leave, as a finished battle has nothing more to run.
// Backspace and '-' are tried with it set and keep their own actions.
TEST(SteppingKey, CommandsAndTheirActions) {
    struct Case {
        uint8_t key;
        bool scored;
        SteppingAction action;
    };
    for (const Case& c : {
             Case{tui::KeyEsc, false, SteppingAction::Leave},
             Case{tui::KeyEnter, false, SteppingAction::Run},
             Case{' ', false, SteppingAction::Step},
             Case{tui::KeyEnter, true, SteppingAction::Leave},
             Case{' ', true, SteppingAction::Leave},
             Case{tui::KeyBackspace, true, SteppingAction::ClearMap},
             Case{tui::KeyLeft, false, SteppingAction::Nothing},
             Case{tui::KeyRight, false, SteppingAction::Nothing},
             Case{'x', false, SteppingAction::Nothing},
             Case{'+', false, SteppingAction::Faster},
             Case{'-', true, SteppingAction::Slower},
             Case{'p', false, SteppingAction::SavePicture},
         }) {
        const sim::SteppingCommand command = sim::SteppingKey(Start, c.key, c.scored, 8000);
        EXPECT_EQ(command.action, c.action) << int(c.key);
        EXPECT_EQ(command.state.cursor, Start.cursor);
    }
}

TEST(SteppingKey, SwitchesAndBreakpoint) {
    sim::SteppingState state = Start;
    state.markDecrements = 2;  // as the settings file may leave it
    // Puts the returned state back, so the presses below build on one another and the second F1
    // undoes the first.
    auto press = [&state](uint8_t key, SteppingAction action) {
        const sim::SteppingCommand command = sim::SteppingKey(state, key, false, 8000);
        EXPECT_EQ(command.action, action) << int(key);
        state = command.state;
    };
    press(tui::KeyIns, SteppingAction::RedrawWindows);
    EXPECT_EQ(state.breakpoint, 100);
    press(tui::KeyDel, SteppingAction::RedrawWindows);
    EXPECT_EQ(state.breakpoint, -1);
    press(tui::KeyF1, SteppingAction::RedrawWindows);
    EXPECT_TRUE(state.showTaskList);
    press(tui::KeyF1, SteppingAction::RedrawWindows);
    EXPECT_FALSE(state.showTaskList);
    press('1', SteppingAction::RedrawLegend);
    EXPECT_EQ(state.markWrites, 1);
    press('1', SteppingAction::RedrawLegend);
    EXPECT_EQ(state.markWrites, 0);
    // From 2 the key gives 1, not 0. With '1', which goes 0, 1, 0 above, this shows that 1
    // switches off while 0 and 2 both become 1.
    press('2', SteppingAction::RedrawLegend);
    EXPECT_EQ(state.markDecrements, 1);
    press('3', SteppingAction::RedrawLegend);
    EXPECT_EQ(state.markReads, 1);
}

// The pairs fit column (x - 5) / 4 and row (y - 30) / 4, both cut towards zero, with 150 cells to
// a row. Pixel 201,242 is column 196 / 4 = 49 and row 212 / 4 = 53, so cell 53 * 150 + 49 = 7999.
TEST(ClickedCell, PixelsToCells) {
    struct Case {
        int16_t x, y;
        int cell;
    };
    // x 605 and 608 give column 150, which counts as the first cell of the next row. 2,27 lies
    // just outside the corner and still comes to cell 0, while 0,30 falls to -1. 205,242 would be
    // cell 8000, one past the last, so it selects nothing.
    for (const Case& c : {Case{5, 30, 0}, Case{9, 30, 1}, Case{8, 33, 0}, Case{5, 34, 150},
                          Case{605, 30, 150}, Case{608, 30, 150}, Case{2, 27, 0}, Case{0, 30, -1},
                          Case{201, 242, 7999}, Case{205, 242, -1}, Case{5, 300, -1}}) {
        EXPECT_EQ(sim::ClickedCell(c.x, c.y, 8000), c.cell) << c.x << "," << c.y;
    }
}

// Warrior 1 loops over 100 and 101 ('ADD #1, 2' and 'JMP -1'); warrior 2 is an imp at 200.
class Stepping : public BattleScreen {
  protected:
    void SetUp() override {
        BattleScreen::SetUp();
        sim::settings.cycleBudget = 1000;
        // 7999 is -1 in a core of 8000, so the JMP at 101 goes back to 100. The ADD changes cell
        // 102, which lies outside the loop, so warrior 1 does not alter its own code.
        Place(1, 100,
              {Cell(redcode::ADD, redcode::Immediate, 1, redcode::Direct, 2),
               Cell(redcode::JMP, redcode::Direct, 7999, redcode::Direct, 0)});
        Place(2, 200, {Imp()});
    }
};

TEST_F(Stepping, SpaceRunsOneCycleAndListsTheNextInstructions) {
    scripted.onWait = [] {
        // Waits are counted from 1 and the first comes before a key is read, so wait 2 sees the
        // screen after Space. Both warriors have then run one instruction, hence 101 and 201.
        if (scripted.waits == 2) {
            EXPECT_EQ(WindowLine(1, 5), "101  JMP  -1      0");
            EXPECT_EQ(WindowLine(2, 5), "201  MOV  0       1");
        }
    };
    Keys({' ', tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(scripted.cyclesAtWait, (std::vector<int32_t>{1000, 999}));
    EXPECT_EQ(simtest::battle.cyclesLeft, 999);  // broken off: not scored
    EXPECT_EQ(series.tally.ties, 0);
    EXPECT_EQ(series.battlesLeft, 0);
}

TEST_F(Stepping, EnterRunsToWarrior1AtTheBreakpoint) {
    scripted.onWait = [] {
        if (scripted.waits == 3) {
            EXPECT_EQ(WindowBackground(1, 6), platform::Blue);
        }
    };
    // Down and Ins put the breakpoint on 101. Enter stops there; Enter at the breakpoint runs
    // nothing; Space steps past it and the next Enter stops at it again.
    Keys(
        {tui::KeyDown, tui::KeyIns, tui::KeyEnter, tui::KeyEnter, ' ', tui::KeyEnter, tui::KeyEsc});
    SteppedBattle();
    // Warrior 1 reaches 101 after one cycle, so the first Enter stops at 999 and the second stays
    // there. Space runs the JMP, leaving 998 with warrior 1 at 100; the last Enter runs the ADD
    // and stops at 101 with 997 left.
    EXPECT_EQ(scripted.cyclesAtWait, (std::vector<int32_t>{1000, 1000, 1000, 999, 999, 998, 997}));
    EXPECT_EQ(sim::display.breakpoint, 101);
}

TEST_F(Stepping, BreakpointLooksAtWarrior1Only) {
    sim::settings.beepAtEnd = 1;
    // Warrior 2's imp passes 203; the run goes on to the end of the budget, and Enter then leaves.
    Click(sim::CellX(203) + 1, sim::CellY(203) + 2);
    // The click has put the cursor on 203, so Ins sets the breakpoint there. The imp arrives after
    // three cycles: a check of both warriors would stop at 997 instead of running to the end.
    Keys({tui::KeyIns, tui::KeyEnter, tui::KeyEnter});
    SteppedBattle();
    EXPECT_EQ(scripted.cursorAtWait.back(), 203);
    EXPECT_EQ(scripted.cyclesAtWait.back(), sim::ScoredMark);
    EXPECT_EQ(series.tally.ties, 1);
    EXPECT_EQ(platform::RecordedBeeps(), (std::vector<platform::RecordedBeep>{{300, 100}}));
}

TEST_F(Stepping, KeyThatStopsARunIsDiscarded) {
    // This F1 only stops the run. If it were kept, the next wait would read it and show the task
    // list, and Esc would come one wait later.
    PressAtCycle(500, tui::KeyF1);
    Keys({tui::KeyEnter, tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(scripted.cyclesAtWait, (std::vector<int32_t>{1000, 500}));
    EXPECT_FALSE(sim::display.showTaskList);
}

TEST_F(Stepping, SpaceAfterTheEndLeavesAndTheBattleCountsOnce) {
    sim::settings.cycleBudget = 2;
    Keys({' ', ' ', ' '});
    SteppedBattle();
    // The second Space uses up the last cycle and the battle is scored before the third wait, so
    // the third Space leaves.
    EXPECT_EQ(scripted.cyclesAtWait, (std::vector<int32_t>{2, 1, sim::ScoredMark}));
    EXPECT_EQ(series.tally.ties, 1);
    sim::ScoreAndShow(simtest::battle, series);
    EXPECT_EQ(series.tally.ties, 1);
    EXPECT_EQ(series.battlesLeft, 0);
}

TEST_F(Stepping, EscBreaksOffUnscoredAndEndsTheSeries) {
    // A negative count must become 0 as well; counting one battle off would not get there from -3.
    series.battlesLeft = -3;
    Keys({' ', tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(series.battlesLeft, 0);
    EXPECT_EQ(simtest::battle.cyclesLeft, 999);
    EXPECT_EQ(series.tally.ties + series.tally.wins1 + series.tally.wins2, 0);
}

TEST_F(Stepping, CursorKeysMoveWindow3AndThePointer) {
    scripted.onWait = [] {
        if (scripted.waits == 2) {
            EXPECT_EQ(WindowLine(3, 5).substr(0, 5), "99   ");
        }
        if (scripted.waits == 3) {
            EXPECT_EQ(WindowLine(3, 5).substr(0, 5), "7599 ");
        }
    };
    Keys({tui::KeyUp, tui::KeyHome, tui::KeyLeft, tui::KeyEsc});
    SteppedBattle();
    // 100 - 1 = 99, then 99 - 500 + 8000 = 7599. Left is no command: the cursor stays, and the
    // pointer list below has two moves, not three.
    EXPECT_EQ(scripted.cursorAtWait, (std::vector<int16_t>{100, 99, 7599, 7599}));
    using Move = std::pair<int16_t, int16_t>;
    EXPECT_EQ(scripted.pointerMoves,
              (std::vector<Move>{{sim::CellX(99) + 2, sim::CellY(99) + 2},
                                 {sim::CellX(7599) + 2, sim::CellY(7599) + 2}}));
}

TEST_F(Stepping, ClicksSelectCellsAndBeepOutsideTheCore) {
    scripted.onWait = [] {
        if (scripted.waits == 2) {
            EXPECT_EQ(WindowLine(3, 5).substr(0, 5), "0    ");
        }
        if (scripted.waits == 4) {
            EXPECT_EQ(WindowLine(3, 5).substr(0, 5), "150  ");
        }
    };
    Click(5, 30);
    // y 300 is below the map: the click beeps and leaves the cursor on 0, which is why 0 stands
    // twice in the list of cursors.
    Click(5, 300);
    Click(606, 31);
    Click(9, 30);
    Key(tui::KeyEsc);
    SteppedBattle();
    EXPECT_EQ(scripted.cursorAtWait, (std::vector<int16_t>{100, 0, 0, 150, 1}));
    EXPECT_EQ(platform::RecordedBeeps(), (std::vector<platform::RecordedBeep>{{50, 100}}));
    EXPECT_EQ(scripted.cyclesAtWait.back(), 1000);  // a click runs nothing
}

TEST_F(Stepping, F1InsAndDelRedrawTheWindows) {
    scripted.onWait = [] {
        switch (scripted.waits) {
            case 1:
                EXPECT_EQ(WindowLine(2, 5).substr(0, 4), "200 ");
                break;
            case 2:
                EXPECT_EQ(TextAt(200, 370, 23), "1       100");
                break;
            // Ins marks the cursor's cell, 100, which is also warrior 1's next instruction, so
            // windows 1 and 3 both show it.
            case 3:
                EXPECT_EQ(WindowBackground(1, 5), platform::Blue);
                EXPECT_EQ(WindowBackground(3, 5), platform::Blue);
                break;
            case 4:
                EXPECT_EQ(WindowBackground(1, 5), platform::Green);
                break;
            default:
                break;
        }
    };
    sim::display.showTaskList = false;
    Keys({tui::KeyF1, tui::KeyIns, tui::KeyDel, tui::KeyEsc});
    SteppedBattle();
    EXPECT_TRUE(sim::display.showTaskList);
    EXPECT_EQ(sim::display.breakpoint, -1);
}

TEST_F(Stepping, MarkSwitchesRedrawTheLegendAndMarkTheNextSteps) {
    sim::settings.markReads = 2;
    scripted.onWait = [] {
        if (scripted.waits == 3) {
            EXPECT_EQ(TextAt(530, 480, 3, platform::LightGray), "wri");
            EXPECT_EQ(TextAt(590, 480, 3, platform::LightGray), "rea");
        }
        if (scripted.waits == 4) {
            EXPECT_EQ(TextAt(530, 480, 3, platform::LightGray), "");
        }
    };
    // Three presses of '1' take the write marks through 1, 0 and 1: the legend shows the word at
    // wait 3, has lost it at wait 4, and the marks are on again when Space runs a cycle.
    Keys({'1', '3', '1', '1', ' ', tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(sim::settings.markWrites, 1);
    EXPECT_EQ(sim::settings.markReads, 1);
    EXPECT_EQ(sim::settings.markDecrements, 0);
    // 'ADD #1, 2' wrote cell 102, the imp cell 201.
    EXPECT_EQ(platform::GetPixel(sim::CellX(102) + 1, sim::CellY(102) + 1), platform::Green);
    EXPECT_EQ(platform::GetPixel(sim::CellX(201) + 1, sim::CellY(201) + 1), platform::Yellow);
}

TEST_F(Stepping, BackspaceClearsTheMapInsideItsFrame) {
    scripted.onWait = [] {
        const int16_t x = sim::CellX(200), y = sim::CellY(200);
        if (scripted.waits == 3) {
            EXPECT_EQ(platform::GetPixel(x, y), platform::Yellow);
        }
        if (scripted.waits == 4) {
            // The inside of the frame is 601 by 217 pixels. ASSERT leaves the hook at the first
            // wrong one instead of reporting up to 130417 of them.
            for (int16_t py = 29; py < 246; ++py)
                for (int16_t px = 4; px < 605; ++px)
                    ASSERT_EQ(platform::GetPixel(px, py), platform::Black) << px << "," << py;
            EXPECT_EQ(platform::GetPixel(3, 100), platform::White);
            EXPECT_EQ(platform::GetPixel(605, 246), platform::White);
        }
        if (scripted.waits == 5) {
            // Clearing touches the picture and not the battle: the third step still runs the imp
            // at 202 and draws that cell, while 200 stays black.
            EXPECT_EQ(platform::GetPixel(x, y), platform::Black);
            EXPECT_EQ(platform::GetPixel(sim::CellX(202), sim::CellY(202)), platform::Yellow);
        }
    };
    Keys({' ', ' ', tui::KeyBackspace, ' ', tui::KeyEsc});
    SteppedBattle();
}

TEST_F(Stepping, PlusAndMinusChangeThePace) {
    sim::SetPaceLevel(0);
    scripted.onWait = [] {
        if (scripted.waits == 3) {
            EXPECT_EQ(TextAt(480, 10, 20, platform::LightGray), "Speed x4");
        }
    };
    Keys({'+', '+', '-', tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(sim::PaceLevel(), 1);
}

TEST_F(Stepping, WithNobodyAtTheKeyboardTheBattleRunsToItsEnd) {
    // With no keyboard a wait cannot get a key, yet it must return, or the battle would never
    // reach its score.
    platform::UseKeyboard(nullptr);
    Battle();
    EXPECT_EQ(simtest::battle.cyclesLeft, sim::ScoredMark);
    EXPECT_EQ(series.tally.ties, 1);
    EXPECT_EQ(scripted.waits, 2);
}

TEST_F(Stepping, PictureKeySavesNumberedFilesAndNeverOverwrites) {
    const testsupport::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // The pictures go to the current directory, so the test moves into one of its own. That
    // setting belongs to the whole process and is put back below for later tests.
    std::filesystem::current_path(dir.path);
    // Number 1 is taken, so the first picture gets 2 and the second 3.
    testsupport::WriteFile("korvex-1.png", "keep");
    Keys({'p', 'p', tui::KeyEsc});
    SteppedBattle();
    EXPECT_EQ(testsupport::ReadFile("korvex-1.png"), "keep");
    graphicstest::Image image;
    ASSERT_TRUE(graphicstest::ReadPng("korvex-2.png", image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.At(3, 28), 0xFFFFFFu);
    EXPECT_EQ(image.At(4, 29), 0x000000u);
    EXPECT_TRUE(std::filesystem::exists("korvex-3.png"));
    EXPECT_FALSE(std::filesystem::exists("korvex-4.png"));
    std::filesystem::current_path(before);
    EXPECT_EQ(platform::RecordedBeeps(),
              (std::vector<platform::RecordedBeep>{{880, 40}, {880, 40}}));
}

// A series with the display on: "+" and "-" change the pace and the series goes on; any other
// key ends it after the battle it stopped.
TEST_F(Stepping, PaceKeysDoNotEndASeries) {
    sim::settings.cycleBudget = 20000;
    series.battlesLeft = 2;
    platform::keyscript::Key('-');  // waiting before the first cycle
    PressAtCycle(10000, '-');
    Battle();
    EXPECT_EQ(series.battlesLeft, 1);
    EXPECT_EQ(series.tally.ties, 1);
    EXPECT_EQ(sim::PaceLevel(), sim::PaceFastest - 1);
    EXPECT_EQ(TextAt(480, 10, 20, platform::LightGray), "Speed x64");
    EXPECT_GT(fakeClock.sleeps, 0);

    PressAtCycle(15000, 'x');
    Battle();
    EXPECT_EQ(series.battlesLeft, 0);
    // 'x' breaks the second battle off with 15000 cycles left. It is not scored, so the one tie is
    // still that of the first battle.
    EXPECT_EQ(simtest::battle.cyclesLeft, 15000);
    EXPECT_EQ(series.tally.ties, 1);
    EXPECT_EQ(platform::keyscript::EntriesLeft(), 0u);
    EXPECT_EQ(scripted.waits, 0);
}

}  // namespace
}  // namespace displaytest
