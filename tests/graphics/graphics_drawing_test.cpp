/*
 * Checks the drawing calls by reading back the pixels they leave in the frame, then the 8x8 font
 * and text placement. Most tests draw something small and compare a region, read through Picture,
 * with a drawing spelled out in Art, where a dot is black and a hex digit is the colour number;
 * others probe single pixels on both sides of an edge. Colour, fill style and justification
 * persist between calls, so a test sets what it depends on before it draws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/font8x8.h"
#include "tests/graphics/graphics_test_support.h"

namespace platform {
namespace {

using graphicstest::Art;
using graphicstest::GraphicsScreen;
using graphicstest::Picture;

using DrawingTest = GraphicsScreen;

TEST_F(DrawingTest, InitGraphClearsTheFrameAndResetsTheState) {
    PutPixel(1, 1, Red);
    SetColor(Green);
    SetTextJustify(RightText, BottomText);
    ASSERT_EQ(InitGraph(), GrOk);
    EXPECT_EQ(GetPixel(1, 1), Black);
    EXPECT_EQ(GetColor(), White);
    // Had right and bottom justification survived, the cell would lie at (-8, -8), wholly outside,
    // and neither pixel below would be lit.
    OutTextXY(0, 0, "\xDB");  // left and top again
    EXPECT_EQ(GetPixel(0, 0), White);
    EXPECT_EQ(GetPixel(7, 7), White);
}

TEST_F(DrawingTest, PutPixelTakesColoursModulo16AndIgnoresPointsOutside) {
    // 17 modulo 16 is 1, which is Blue; the next call wraps 31 to 15, White.
    PutPixel(0, 0, 17);
    PutPixel(639, 479, 16 + White);
    PutPixel(5, 5, Cyan);
    PutPixel(-1, 0, White);
    PutPixel(640, 10, White);
    PutPixel(10, 480, White);
    EXPECT_EQ(GetPixel(0, 0), Blue);
    EXPECT_EQ(GetPixel(639, 479), White);
    EXPECT_EQ(GetPixel(5, 5), Cyan);
    EXPECT_EQ(GetPixel(-1, 0), Black);
    EXPECT_EQ(GetPixel(640, 10), Black);
}

struct LineCase {
    const char* name;
    int16_t x1, y1, x2, y2;
    std::string picture;  // of the region (0, 0) to (5, 5)
};

// A line takes one pixel for each step along its longer axis and rounds the other coordinate. From
// (0, 0) to (5, 2) the exact heights are 0, 0.4, 0.8, 1.2, 1.6 and 2, giving rows 0, 0, 1, 1, 2,
// 2. No height falls on a half, so drawing backwards must give the same picture.
TEST_F(DrawingTest, LinesDrawBothEndsInEveryDirection) {
    const std::vector<LineCase> cases = {
        {"horizontal", 1, 2, 4, 2, Art("......", "......", ".FFFF.", "......", "......", "......")},
        {"horizontal backwards", 4, 2, 1, 2,
         Art("......", "......", ".FFFF.", "......", "......", "......")},
        {"vertical", 3, 4, 3, 1, Art("......", "...F..", "...F..", "...F..", "...F..", "......")},
        {"single point", 2, 2, 2, 2,
         Art("......", "......", "..F...", "......", "......", "......")},
        {"diagonal", 0, 0, 5, 5, Art("F.....", ".F....", "..F...", "...F..", "....F.", ".....F")},
        {"shallow", 0, 0, 5, 2, Art("FF....", "..FF..", "....FF", "......", "......", "......")},
        {"shallow backwards", 5, 2, 0, 0,
         Art("FF....", "..FF..", "....FF", "......", "......", "......")},
        {"steep", 0, 0, 2, 5, Art("F.....", "F.....", ".F....", ".F....", "..F...", "..F...")},
        {"steep rising", 0, 5, 2, 0,
         Art("..F...", "..F...", ".F....", ".F....", "F.....", "F.....")},
        {"rising to the left", 5, 0, 0, 5,
         Art(".....F", "....F.", "...F..", "..F...", ".F....", "F.....")},
        {"from outside the frame", -3, -3, 2, 2,
         Art("F.....", ".F....", "..F...", "......", "......", "......")},
    };
    for (const LineCase& c : cases) {
        // Without this the lines of earlier cases would still show in the picture.
        ClearDevice();
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Picture(0, 0, 6, 6), c.picture) << c.name;
    }
}

TEST_F(DrawingTest, LinesUseTheCurrentColour) {
    SetColor(Yellow);
    Line(10, 10, 12, 10);
    SetColor(16 + Blue);
    Line(10, 11, 12, 11);
    EXPECT_EQ(Picture(10, 10, 3, 2), Art("EEE", "111"));
}

TEST_F(DrawingTest, RectangleDrawsTheOutlineOnly) {
    // A pixel inside the rectangle shows that its interior is neither filled nor cleared.
    PutPixel(3, 2, Red);
    SetColor(Green);
    Rectangle(5, 4, 1, 0);  // corners in any order
    EXPECT_EQ(Picture(0, 0, 7, 6),
              Art(".22222.", ".2...2.", ".2.4.2.", ".2...2.", ".22222.", "......."));
}

TEST_F(DrawingTest, CoreMapFrameForTheLargestCore) {
    Rectangle(3, 28, 605, 298);
    EXPECT_EQ(GetPixel(3, 28), White);
    EXPECT_EQ(GetPixel(605, 298), White);
    EXPECT_EQ(GetPixel(300, 28), White);
    EXPECT_EQ(GetPixel(3, 200), White);
    EXPECT_EQ(GetPixel(4, 29), Black);
    EXPECT_EQ(GetPixel(606, 28), Black);
}

TEST_F(DrawingTest, BarFillsInclusivelyWithTheFillColour) {
    SetColor(Red);  // the drawing colour plays no part
    SetFillStyle(SolidFill, Cyan);
    // The corners come in reverse order, and both ends count: columns 1 to 3 and rows 1 to 2.
    Bar(3, 2, 1, 1);
    EXPECT_EQ(Picture(0, 0, 5, 4), Art(".....", ".333.", ".333.", "....."));
}

TEST_F(DrawingTest, EmptyFillErasesAndBarsAreCutAtTheEdges) {
    SetFillStyle(SolidFill, White);
    Bar(-10, -10, 700, 500);
    EXPECT_EQ(GetPixel(0, 0), White);
    EXPECT_EQ(GetPixel(639, 479), White);
    // EmptyFill paints black whatever colour is passed with it, here Yellow.
    SetFillStyle(EmptyFill, Yellow);
    Bar(4, 29, 604, 246);  // the stepping mode's clearing of the core map
    EXPECT_EQ(GetPixel(4, 29), Black);
    EXPECT_EQ(GetPixel(604, 246), Black);
    EXPECT_EQ(GetPixel(3, 29), White);
    EXPECT_EQ(GetPixel(605, 246), White);
    EXPECT_EQ(GetPixel(4, 247), White);
}

TEST_F(DrawingTest, ClearDeviceBlanksEverything) {
    SetFillStyle(SolidFill, LightRed);
    Bar(0, 0, 639, 479);
    ClearDevice();
    for (int y = 0; y < FrameHeight; y += 37) {
        for (int x = 0; x < FrameWidth; x += 41)
            ASSERT_EQ(GetPixel(x, y), Black);
    }
    // The grid above stops at x = 615 and y = 444, so the far corner needs its own check.
    EXPECT_EQ(GetPixel(639, 479), Black);
}

TEST(Font, GlyphsOfAAndTheSolidBlock) {
    // One byte a row from the top, the highest bit leftmost: 0x30 lights the third and fourth
    // pixels.
    const uint8_t a[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(Glyph('A')[row], a[row]) << "row " << row;
        EXPECT_EQ(Glyph(219)[row], 0xFF) << "row " << row;
        EXPECT_EQ(Glyph(' ')[row], 0) << "row " << row;
        EXPECT_EQ(Glyph(0)[row], 0) << "row " << row;
    }
}

TEST(Font, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    // Starts at 33 because the space, 32, is blank by design. Comparing only with lower codes
    // tests each pair once.
    for (int code = 33; code < 127; ++code) {
        bool lit = false;
        for (int row = 0; row < 8; ++row)
            lit = lit || Glyph(code)[row] != 0;
        EXPECT_TRUE(lit) << "character " << static_cast<char>(code);
        for (int other = 33; other < code; ++other) {
            EXPECT_FALSE(std::equal(Glyph(code), Glyph(code) + 8, Glyph(other)))
                << static_cast<char>(code) << " looks like " << static_cast<char>(other);
        }
    }
}

using TextTest = GraphicsScreen;

TEST_F(TextTest, DrawsTheGlyphInTheCurrentColourOverTheBackground) {
    SetFillStyle(SolidFill, Blue);
    Bar(100, 100, 107, 107);
    SetColor(Yellow);
    OutTextXY(100, 100, "A");
    EXPECT_EQ(Picture(100, 100, 8, 8), Art("11EE1111", "1EEEE111", "EE11EE11", "EE11EE11",
                                           "EEEEEE11", "EE11EE11", "EE11EE11", "11111111"));
}

struct JustifyCase {
    HorizontalJustify horizontal;
    VerticalJustify vertical;
    int left, top;  // of the two cells of a 16-pixel text drawn at (100, 100)
};

TEST_F(TextTest, JustificationPlacesTheTextAroundItsPoint) {
    // The text is 16 pixels wide and 8 high, so centring moves it left by 8, right justification
    // by 16, and bottom justification moves it up by 8.
    const JustifyCase cases[] = {
        {LeftText, TopText, 100, 100},    {CenterText, TopText, 92, 100},
        {RightText, TopText, 84, 100},    {LeftText, BottomText, 100, 92},
        {CenterText, BottomText, 92, 92}, {RightText, BottomText, 84, 92},
    };
    for (const JustifyCase& c : cases) {
        ClearDevice();
        SetTextJustify(c.horizontal, c.vertical);
        OutTextXY(100, 100, "\xDB\xDB");
        SCOPED_TRACE(testing::Message() << "justify " << c.horizontal << "," << c.vertical);
        EXPECT_EQ(GetPixel(c.left, c.top), White);
        EXPECT_EQ(GetPixel(c.left + 15, c.top + 7), White);
        // These four pixels lie just outside the text, one beyond each side, so a shift by a
        // single pixel fails.
        EXPECT_EQ(GetPixel(c.left - 1, c.top), Black);
        EXPECT_EQ(GetPixel(c.left + 16, c.top + 7), Black);
        EXPECT_EQ(GetPixel(c.left, c.top - 1), Black);
        EXPECT_EQ(GetPixel(c.left, c.top + 8), Black);
    }
}

TEST_F(TextTest, BottomLineOfTheScreenShowsWholeText) {
    // The key help stands at y = 480, the row below the last one.
    SetTextJustify(LeftText, BottomText);
    // Bottom justification puts the cell's top at 480 - 8 = 472, so its last row is 479, the last
    // of the frame.
    OutTextXY(10, 480, "\xDB");
    EXPECT_EQ(GetPixel(10, 472), White);
    EXPECT_EQ(GetPixel(17, 479), White);
    EXPECT_EQ(GetPixel(10, 471), Black);
}

TEST_F(TextTest, CharactersThatDoNotFitWholeAreLeftOut) {
    SetTextJustify(LeftText, BottomText);
    // The cells start at 620, 628 and 636. The third is dropped whole, so even its columns 636 to
    // 639, which lie inside the frame, stay black.
    OutTextXY(620, 100, "\xDB\xDB\xDB");  // the third cell would reach x = 643
    EXPECT_EQ(GetPixel(635, 99), White);
    EXPECT_EQ(GetPixel(636, 99), Black);
    EXPECT_EQ(GetPixel(639, 99), Black);

    // The first cell starts at -4 and is dropped, but it still takes up its width: the second
    // starts at 4.
    OutTextXY(-4, 200, "\xDB\xDB");
    EXPECT_EQ(GetPixel(0, 199), Black);
    EXPECT_EQ(GetPixel(3, 199), Black);
    EXPECT_EQ(GetPixel(4, 199), White);
}

TEST_F(TextTest, BlankBarAtTheLegendReachesTheRightEdge) {
    SetFillStyle(SolidFill, White);
    Bar(0, 472, 639, 479);
    SetColor(Black);
    SetTextJustify(LeftText, BottomText);
    // Only 15 of the 23 blocks fit, and 520 + 15 * 8 = 640, so the last one drawn ends exactly at
    // column 639. A start that is not a multiple of 8 from the right edge would leave a white
    // strip there.
    OutTextXY(520, 480, std::string(23, '\xDB'));
    EXPECT_EQ(GetPixel(519, 475), White);
    EXPECT_EQ(GetPixel(520, 472), Black);
    EXPECT_EQ(GetPixel(639, 479), Black);
}

TEST_F(TextTest, RowsBeyondTheTopOrBottomAreCutPixelByPixel) {
    // Unlike columns, rows are cut singly: this block covers rows 476 to 483 and keeps the first
    // four, while the next covers -4 to 3 and keeps the last four.
    OutTextXY(0, 476, "\xDB");
    OutTextXY(16, -4, "\xDB");
    EXPECT_EQ(GetPixel(0, 479), White);
    EXPECT_EQ(GetPixel(16, 0), White);
    EXPECT_EQ(GetPixel(16, 3), White);
    EXPECT_EQ(GetPixel(16, 4), Black);
}

TEST(TextWidth, EightPixelsACharacter) {
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_EQ(TextWidth("Cr Space"), 64);
}

}  // namespace
}  // namespace platform
