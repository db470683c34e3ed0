// The fixed parts of the battle screen, the step drawing on the core map and the indicators.
#include <gtest/gtest.h>

#include <cstring>

#include "display_test_support.h"
#include "sim/execute.h"
#include "tests/graphics/graphics_test_support.h"

namespace displaytest {
namespace {

using graphicstest::Art;
using graphicstest::Picture;

// A map row holds 150 cells and both axes step by 4 pixels, so a cell lies at x = 5 + 4 * (cell %
// 150) and y = 30 + 4 * (cell / 150). Cell 7999 is column 49 of row 53: 5 + 196 = 201 and 30 + 212
// = 242.
TEST(MapGeometry, CellsSitFourPixelsApartFromTheMapCorner) {
    struct Case {
        int16_t cell, x, y;
    };
    for (const Case& c : {Case{0, 5, 30}, Case{149, 601, 30}, Case{150, 5, 34},
                          Case{9999, 401, 294}, Case{7999, 201, 242}}) {
        EXPECT_EQ(sim::CellX(c.cell), c.x) << c.cell;
        EXPECT_EQ(sim::CellY(c.cell), c.y) << c.cell;
    }
}

// CellX and CellY give the upper left pixel of a 3 x 3 cell, and the frame leaves one black pixel
// around the cells: cell 149 covers x = 601 to 603 and the right edge is at 605. With 8000 cells
// the last row starts at y = 242, so the bottom edge is at 246.
TEST_F(BattleScreen, FrameEnclosesTheMapOfTheCoreSize) {
    ASSERT_TRUE(displaytest::InitDisplay());
    EXPECT_EQ(sim::MapFrameBottom(), 246);
    for (int16_t x = 3; x <= 605; ++x) {
        ASSERT_EQ(platform::GetPixel(x, 28), platform::White) << x;
        ASSERT_EQ(platform::GetPixel(x, 246), platform::White) << x;
        ASSERT_EQ(platform::GetPixel(x, 247), platform::Black) << x;
    }
    for (int16_t y = 28; y <= 246; ++y) {
        ASSERT_EQ(platform::GetPixel(3, y), platform::White) << y;
        ASSERT_EQ(platform::GetPixel(605, y), platform::White) << y;
    }
    for (int16_t y = 29; y < 246; ++y)
        for (int16_t x = 4; x < 605; ++x)
            ASSERT_EQ(platform::GetPixel(x, y), platform::Black) << x << "," << y;
    // 10000 cells need 67 rows, the last one at y = 294, which moves the bottom edge to 298. Row
    // 246 is then inside the frame, so nothing of the old bottom line may be left beside the white
    // left edge.
    sim::settings.coreSize = 10000;
    ASSERT_TRUE(displaytest::InitDisplay());
    EXPECT_EQ(sim::MapFrameBottom(), 298);
    EXPECT_EQ(platform::GetPixel(3, 298), platform::White);
    EXPECT_EQ(platform::GetPixel(3, 246), platform::White);
    EXPECT_EQ(platform::GetPixel(4, 246), platform::Black);
}

TEST_F(BattleScreen, HeadingsTallyCycleLineAndKeyHelp) {
    // Set before InitDisplay, which draws the headings and the legend from these values.
    series.tally = {3, 12, 255};
    sim::settings.markReads = 1;
    ASSERT_TRUE(displaytest::InitDisplay());
    EXPECT_EQ(platform::VirtualGraphics().title, "korvex: imp.red vs dwarf.red");
    EXPECT_EQ(TextAt(3, 10, 15, platform::Green), "imp.red");
    EXPECT_EQ(TextAt(130, 10, 15, platform::Yellow), "dwarf.red");
    EXPECT_EQ(TextAt(340, 10, 3, platform::Green), "3");
    EXPECT_EQ(TextAt(380, 10, 3, platform::Yellow), "12");
    EXPECT_EQ(TextAt(420, 10, 3, platform::White), "255");
    EXPECT_EQ(TextAt(480, 10, 20, platform::LightGray), "Speed max");
    EXPECT_EQ(TextAt(10, 480, 78),
              "Cr Space Esc Backspace F1 Ins Del Crsr PgUp PgDn Home End 1 2 3");
    EXPECT_EQ(TextAt(590, 480, 3, platform::LightGray), "rea");
    EXPECT_EQ(TextAt(530, 480, 3, platform::LightGray), "");
    // One pixel per 150 cycles from x = 2: 80000 cycles end at x = 535.
    EXPECT_EQ(Picture(0, 22, 3, 3), Art("...", "..F", "..."));
    EXPECT_EQ(platform::GetPixel(535, 23), platform::White);
    EXPECT_EQ(platform::GetPixel(536, 23), platform::Black);
}

TEST_F(BattleScreen, TallyRedrawnOverTheOldNumbers) {
    series.tally = {188, 0, 0};
    ASSERT_TRUE(displaytest::InitDisplay());
    series.tally = {7, 1, 0};
    sim::DrawTally(series.tally);
    EXPECT_EQ(TextAt(340, 10, 3, platform::Green), "7");
    // The 7 covers x = 340 to 347. These pixels held the second and third digit of 188 and have to
    // be cleared by the redraw.
    for (int16_t x = 348; x < 364; ++x)
        for (int16_t y = 2; y < 10; ++y)
            ASSERT_EQ(platform::GetPixel(x, y), platform::Black) << x << "," << y;
}

// The division truncates: 123456 is 123k, and 9999999 is 9999k rather than 10M. Changing the unit
// at 100000 and at 10000000 keeps the text within five characters up to the largest 32-bit count.
TEST(TallyText, InFullUpToFiveDigitsThenThousandsThenMillions) {
    struct Case {
        uint32_t count;
        const char* text;
    } cases[] = {
        {0, "0"},           {255, "255"},         {256, "256"},         {2000, "2000"},
        {99999, "99999"},   {100000, "100k"},     {123456, "123k"},     {9999999, "9999k"},
        {10000000, "10M"},  {99999999, "99M"},    {4294967295u, "4294M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::TallyText(c.count), c.text) << c.count;
}

// The counters start 40 pixels apart, which is room for exactly five characters of 8 pixels. The
// cases share one screen, so a short number that follows a long one also checks the erasing.
TEST_F(BattleScreen, EachCounterKeepsToItsFiveCharacters) {
    struct Case {
        sim::BattleTally tally;
        const char* shown[3];
    } cases[] = {
        {{256, 2000, 65536}, {"256", "2000", "65536"}},
        {{99999, 99999, 99999}, {"99999", "99999", "99999"}},
        {{1, 22, 333}, {"1", "22", "333"}},  // drawn over the 99999s: nothing of them is left
        {{123456, 4294967295u, 100000}, {"123k", "4294M", "100k"}},
        {{0, 0, 0}, {"0", "0", "0"}},
    };
    ASSERT_TRUE(displaytest::InitDisplay());
    const uint8_t colors[3] = {platform::Green, platform::Yellow, platform::White};
    for (const Case& c : cases) {
        sim::DrawTally(c.tally);
        for (int k = 0; k < 3; ++k) {
            // The field is read a character wider than it is: nothing runs into the next one.
            EXPECT_EQ(TextAt(340 + 40 * k, 10, 6, colors[k]), c.shown[k]) << k;
            // The first pixel right of the text: three digits in the first field end at 340 + 24 =
            // 364, so x = 364 to 379 must be black. Five characters fill the field and leave
            // nothing to check.
            const int16_t end = static_cast<int16_t>(340 + 40 * k + 8 * std::strlen(c.shown[k]));
            for (int16_t x = end; x < 340 + 40 * k + 40; ++x)
                for (int16_t y = 2; y < 10; ++y)
                    ASSERT_EQ(platform::GetPixel(x, y), platform::Black)
                        << c.shown[k] << " " << x << "," << y;
        }
        EXPECT_EQ(TextAt(480, 10, 20, platform::LightGray), "Speed max");
    }
}

TEST_F(BattleScreen, LegendShowsTheSwitchesThatAreOn) {
    ASSERT_TRUE(displaytest::InitDisplay());
    struct Case {
        uint8_t writes, decrements, reads;
    };
    // The order matters: each switch is 1 in some case and has another value in a later one, so
    // its word must be erased and not merely left undrawn. A value of 2 shows no word either.
    for (const Case& c :
         {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 0}, Case{1, 1, 1}, Case{2, 2, 2}}) {
        sim::settings.markWrites = c.writes;
        sim::settings.markDecrements = c.decrements;
        sim::settings.markReads = c.reads;
        sim::DrawMarkLegend();
        EXPECT_EQ(TextAt(530, 480, 3, platform::LightGray), c.writes == 1 ? "wri" : "");
        EXPECT_EQ(TextAt(560, 480, 3, platform::LightGray), c.decrements == 1 ? "inc" : "");
        EXPECT_EQ(TextAt(590, 480, 3, platform::LightGray), c.reads == 1 ? "rea" : "");
    }
}

TEST_F(BattleScreen, GraphicsThatCannotStartAreReported) {
    platform::UseVirtualGraphics(false);
    EXPECT_FALSE(displaytest::InitDisplay());
    EXPECT_FALSE(platform::GraphicsActive());
    // With the display off InitDisplay needs no graphics, so it succeeds although they still
    // cannot start.
    sim::settings.displayOn = false;
    EXPECT_TRUE(displaytest::InitDisplay());
}

// Warrior 1 at 0: 'MOV 0, 1' then 'DAT'; warrior 2 at 150: 'ADD #1, <2' and 'CMP 1, 2'.
class StepDrawing : public BattleScreen {
  protected:
    // The base SetUp clears the core and the queues, so the warriors must be placed after it. It
    // also leaves cyclesLeft at 0, and as these tests step single cycles without StartBattle, the
    // budget is loaded by hand.
    void SetUp() override {
        BattleScreen::SetUp();
        Place(1, 0, {Imp()});
        Place(2, 150,
              {Cell(redcode::ADD, redcode::Immediate, 1, redcode::Predecrement, 2),
               Cell(redcode::CMP, redcode::Direct, 1, redcode::Direct, 2)});
        ASSERT_TRUE(displaytest::InitDisplay());
        simtest::battle.cyclesLeft = sim::settings.cycleBudget;
    }
    static void Cycles(int n) {
        for (int i = 0; i < n; ++i)
            sim::RunDisplayedCycle(simtest::battle);
    }
    // Rows 30 to 36 of the map from x = 4: cells 0 to 4 and 150 to 154.
    static std::string Map() { return Picture(4, 30, 21, 7); }
};

// One cycle steps both warriors, so two cycles outline two cells for each. The centre pixel stays
// empty because only the marks use it.
TEST_F(StepDrawing, OutlinesOnlyWithTheMarksOff) {
    Cycles(2);
    EXPECT_EQ(Map(), Art(".222.222.............",  //
                         ".2.2.2.2.............",  //
                         ".222.222.............",  //
                         ".....................",  //
                         ".EEE.EEE.............",  //
                         ".E.E.E.E.............",  //
                         ".EEE.EEE............."));
}

TEST_F(StepDrawing, MarksInTheWarriorsColour) {
    sim::settings.markWrites = 1;
    sim::settings.markDecrements = 1;
    sim::settings.markReads = 1;
    // Cell 1 is marked in the first cycle and outlined in the second, so the outline must leave
    // the centre alone. The B field of 152 goes from 0 to -1, which points ADD at 152 - 1 = 151.
    // Cell 0 has no mark: the read done by MOV does not get one.
    Cycles(2);
    // The imp writes 1 and 2; ADD decrements 152 and writes 151, which turns the CMP into
    // 'CMP 1, 3': it reads 152 and 154.
    EXPECT_EQ(Map(), Art(".222.222.............",  //
                         ".2.2.222..2..........",  //
                         ".222.222.............",  //
                         ".....................",  //
                         ".EEE.EEE.............",  //
                         ".E.E.EEE..E.......E..",  //
                         ".EEE.EEE............."));
}

TEST_F(StepDrawing, DatOutlineInTheNextColour) {
    // The death of warrior 1 does not end the cycle: warrior 2 is still stepped, and both outlines
    // appear.
    simtest::core[0] = Dat();
    simtest::core[150] = Dat();
    Cycles(1);
    EXPECT_EQ(Picture(4, 30, 5, 7), Art(".333.", ".3.3.", ".333.", ".....",  //
                                        ".FFF.", ".F.F.", ".FFF."));
}

TEST_F(StepDrawing, TaskBarsAndCycleLineFollowTheCounts) {
    sim::DrawCycleStatus(simtest::battle);  // before the first cycle: the bars only
    // Row 15 belongs to warrior 1 and row 19 to warrior 2. A count of n lights x = 1 to n.
    EXPECT_EQ(Picture(0, 15, 4, 5), Art(".2..", "....", "....", "....", ".E.."));
    EXPECT_EQ(platform::GetPixel(535, 23), platform::White);
    // 'SPL 0' and 'JMP -1': two tasks after the first cycle, three after the third; warrior 2
    // dies on the DAT behind its CMP.
    simtest::core[0] = Cell(redcode::SPL, redcode::Direct, 0, redcode::Direct, 0);
    // Offsets are stored modulo the core size, so -1 becomes 7999, and 1 + 7999 wraps to the SPL
    // in cell 0.
    simtest::core[1] = Cell(redcode::JMP, redcode::Direct, -1 + 8000, redcode::Direct, 0);
    // The cycles erase pixels near the current count and do not redraw the line. Jumping to 452 by
    // hand therefore leaves x = 6 white.
    simtest::battle.cyclesLeft = 452;
    Cycles(3);
    // A count of 0 lights x = 0 alone, a pixel that stays dark while the warrior has tasks.
    EXPECT_EQ(Picture(0, 15, 5, 5), Art(".222.", ".....", ".....", ".....", "E...."));
    // 449 cycles left: the pixels for 450 .. 749 went black, those below stay.
    EXPECT_EQ(Picture(1, 23, 6, 1), Art(".FF..F"));
}

TEST_F(StepDrawing, BattleEndBlanksTheZeroCountsAndRedrawsTheTally) {
    // Warrior 1 dies in the first cycle and its count falls to 0. Scoring must then turn off the
    // pixel at x = 0 and show the win of warrior 2 in the yellow field.
    simtest::core[0] = Dat();
    Cycles(1);
    sim::ScoreAndShow(simtest::battle, series);
    EXPECT_EQ(platform::GetPixel(0, 15), platform::Black);
    EXPECT_EQ(platform::GetPixel(1, 15), platform::Black);
    EXPECT_EQ(TextAt(380, 10, 3, platform::Yellow), "1");
}

}  // namespace
}  // namespace displaytest
