/*
 * Checks that popping a window brings back the covered cells, the text attribute and the level,
 * and that OpenWindow puts frame, title and cursor where they belong. The restore cases fill the
 * screen with a pattern, copy it with Snapshot, draw, pop and compare the copies. The fixture
 * resets the window state before each test and pops whatever is still open afterwards, so a case
 * may end with windows on the stack.
 */
#include "tui/windows.h"

#include "virtual_screen.h"

namespace {

using platform::AttributeAt;
using platform::RowTextTrimmed;
using namespace tui;

using WindowsTest = VirtualScreenTest;

// A screen where every cell differs from its neighbours, in character and attribute.
void FillPattern() {
    uint16_t* memory = platform::ScreenMemory();
    // Periods of 90 and 251 do not divide the 80-column row, so a cell restored one column or one
    // row off shows up as a difference.
    for (int i = 0; i < 80 * 25; ++i)
        memory[i] =
            platform::MakeCell(static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>(i % 251));
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Returns a copy, so later drawing cannot change it; comparing two copies covers characters and
// attributes together.
std::vector<uint16_t> Snapshot() {
    const uint16_t* memory = platform::ScreenMemory();
    return std::vector<uint16_t>(memory, memory + 80 * 25);
}

TEST_F(WindowsTest, PushBlanksAndPopRestoresExactly) {
    FillPattern();
    std::vector<uint16_t> before = Snapshot();
    platform::SetTextAttr(0x4E);
    platform::GotoXY(70, 20);
    PushWindow(3, 4, 10, 5);
    EXPECT_EQ(windows.level, 1);
    EXPECT_EQ(platform::TextAttr(), 0x17);
    EXPECT_EQ(platform::WhereX(), 3);
    EXPECT_EQ(platform::WhereY(), 4);
    for (int c = 3; c <= 12; ++c)
        for (int r = 4; r <= 8; ++r)
            ASSERT_EQ(platform::ScreenCell(c, r), platform::MakeCell(' ', 0x17));
    // The nearest cells right of and below the window must be untouched. Screen positions count
    // from 1 and the copy from 0, so column 13, row 4 is index 3 * 80 + 12.
    EXPECT_EQ(platform::ScreenCell(13, 4), before[3 * 80 + 12]);
    EXPECT_EQ(platform::ScreenCell(3, 9), before[8 * 80 + 2]);
    // The 22 characters start at column 3 and end at column 24, well past the window's last
    // column, 12.
    platform::WriteText("scribble over the edge");
    PopWindow();
    EXPECT_EQ(windows.level, 0);
    EXPECT_EQ(platform::TextAttr(), 0x4E);
    // The text written inside ran past the window: only the window's rectangle comes back.
    std::vector<uint16_t> after = Snapshot();
    for (int c = 3; c <= 12; ++c)
        for (int r = 4; r <= 8; ++r)
            ASSERT_EQ(after[(r - 1) * 80 + c - 1], before[(r - 1) * 80 + c - 1]);
}

TEST_F(WindowsTest, NestedWindowsComeBackInOrder) {
    FillPattern();
    std::vector<uint16_t> before = Snapshot();
    platform::SetTextAttr(0x02);
    OpenWindow(1, 1, 80, 25, 2);
    std::vector<uint16_t> inFirst = Snapshot();
    // Background 4 over the foreground 7 gives the attribute 0x47 expected below.
    windows.background = 4;
    OpenWindow(20, 5, 30, 10, 1);
    EXPECT_EQ(AttributeAt(20, 5), 0x47);
    PopWindow();
    EXPECT_EQ(Snapshot(), inFirst);
    // The inner pop returns to the outer window's colours; the 0x02 set before both windows comes
    // back only with the outer pop.
    EXPECT_EQ(platform::TextAttr(), 0x17);
    PopWindow();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(platform::TextAttr(), 0x02);
    PopWindow();  // an empty stack: nothing
    EXPECT_EQ(windows.level, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowsTest, EmptyRectangleChangesOnlyTheLevelColoursAndCursor) {
    FillPattern();
    std::vector<uint16_t> before = Snapshot();
    platform::SetTextAttr(0x30);
    // A width of 0 covers no cells, yet the push still takes a level that needs its own pop.
    PushWindow(10, 10, 0, 3);
    EXPECT_EQ(windows.level, 1);
    EXPECT_EQ(platform::TextAttr(), 0x17);
    EXPECT_EQ(platform::WhereX(), 10);
    EXPECT_EQ(Snapshot(), before);
    PopWindow();
    EXPECT_EQ(platform::TextAttr(), 0x30);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowsTest, LevelsSixToEightSaveNothing) {
    // These five pushes use up the levels that save screen cells. The pattern is drawn after them,
    // so anything a deeper push blanks would be noticed.
    for (int i = 0; i < 5; ++i)
        PushWindow(1, 1, 2, 2);
    FillPattern();
    std::vector<uint16_t> before = Snapshot();
    platform::GotoXY(40, 12);
    for (uint8_t bg : {2, 3, 4}) {
        // A different attribute before each push (0x20, 0x30, 0x40) shows which level a pop
        // restores: these levels still remember colours, though no cells.
        platform::SetTextAttr(static_cast<uint8_t>(bg << 4));
        windows.background = bg;
        PushWindow(30, 10, 5, 5);
        EXPECT_EQ(platform::TextAttr(), (bg << 4) | 0x07);
    }
    EXPECT_EQ(windows.level, 8);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(platform::WhereX(), 40);
    EXPECT_EQ(platform::WhereY(), 12);
    PopWindow();
    EXPECT_EQ(platform::TextAttr(), 0x40);
    PopWindow();
    PopWindow();
    EXPECT_EQ(platform::TextAttr(), 0x20);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(windows.level, 5);
}

TEST_F(WindowsTest, NinthPushEndsTheProgram) {
    // The block runs in a child process, so ending the program does not end the test run. Eight
    // levels fit; the ninth push must exit with status 0 and the message on standard error.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 9; ++i)
                PushWindow(1, 1, 1, 1);
        },
        testing::ExitedWithCode(0), "too many push");
}

TEST_F(WindowsTest, OpenWindowPlacesTheTitleAndCursor) {
    // Nine title characters leave 29 of the 38 inner columns for the edge: 14 on the left and the
    // odd one extra on the right, 15.
    windows.title = "File name";
    OpenWindow(5, 2, 40, 3, 1);
    EXPECT_EQ(RowTextTrimmed(2), "    ┌" + Repeat("─", 14) + "File name" + Repeat("─", 15) + "┐");
    EXPECT_EQ(RowTextTrimmed(3), "    │" + Repeat(" ", 38) + "│");
    EXPECT_EQ(RowTextTrimmed(4), "    └" + Repeat("─", 38) + "┘");
    EXPECT_EQ(AttributeAt(20, 2), 0x17);
    EXPECT_EQ(platform::WhereX(), 6);
    EXPECT_EQ(platform::WhereY(), 3);
    // A title serves one window only, which is why the next one gets an unbroken edge.
    EXPECT_EQ(windows.title, "");
    OpenWindow(10, 10, 6, 3, 2);  // no title now
    EXPECT_EQ(RowTextTrimmed(10), Repeat(" ", 9) + "╔" + Repeat("═", 4) + "╗");
}

TEST_F(WindowsTest, TitleWiderThanTheWindowKeepsItsEnd) {
    // Of 13 characters the last 8 fill the whole width, so even the corners of the top row are
    // covered.
    windows.title = "0123456789abc";
    OpenWindow(3, 3, 8, 3, 1);
    EXPECT_EQ(RowTextTrimmed(3), "  56789abc");
    EXPECT_EQ(RowTextTrimmed(4).substr(0, 5), "  │");
}

TEST_F(WindowsTest, MonochromeModeUsesTheMonochromeSegment) {
    // The mode has to be set before InitWindows, which picks the segment from it; FillPattern then
    // writes to the memory of that mode.
    platform::SetVideoMode(7);
    InitWindows();
    EXPECT_EQ(windows.videoBase, 0xB000);
    FillPattern();
    std::vector<uint16_t> before = Snapshot();
    OpenWindow(2, 2, 20, 5, 1);
    PopWindow();
    EXPECT_EQ(Snapshot(), before);
    platform::SetVideoMode(3);
    DetectVideo();
    EXPECT_EQ(windows.videoBase, 0xB800);
}

}  // namespace
