/*
 * Writes to the 80 by 25 text screen through the virtual text backend and reads back rows,
 * attributes, cursor position and raw cells. Columns and rows count from 1.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include "platform/virtual/text.h"

namespace {

using platform::RowTextTrimmed;

// Some tests write without placing the cursor or setting a colour first, so they rely on SetUp
// leaving a blank screen, the cursor at 1,1 and attribute 0x07.
struct ScreenTest : testing::Test {
    void SetUp() override { platform::UseVirtualText(); }
    void TearDown() override { platform::StopVirtualText(); }
};

TEST_F(ScreenTest, WritesInTheCurrentAttributeAndWrapsAtColumn80) {
    platform::SetTextAttr(0x1E);
    // From column 78, a to c fill columns 78 to 80 and d goes to column 1 of the next row, which
    // leaves the cursor in column 2.
    platform::GotoXY(78, 3);
    platform::WriteText("abcd");
    EXPECT_EQ(RowTextTrimmed(3), std::string(77, ' ') + "abc");
    EXPECT_EQ(RowTextTrimmed(4), "d");
    EXPECT_EQ(platform::AttributeAt(80, 3), 0x1E);
    EXPECT_EQ(platform::AttributeAt(1, 4), 0x1E);
    EXPECT_EQ(platform::AttributeAt(2, 4), 0x07);
    EXPECT_EQ(platform::WhereX(), 2);
    EXPECT_EQ(platform::WhereY(), 4);
}

TEST_F(ScreenTest, LineBreaksAndScrollingAtTheBottom) {
    platform::WriteLine("first");
    platform::GotoXY(1, 25);
    platform::WriteText("last");
    platform::SetTextAttr(0x4F);
    platform::WriteLine();  // scrolls: the new bottom row is blank in the current attribute
    EXPECT_EQ(RowTextTrimmed(1), "");
    EXPECT_EQ(RowTextTrimmed(24), "last");
    EXPECT_EQ(RowTextTrimmed(25), "");
    EXPECT_EQ(platform::AttributeAt(40, 25), 0x4F);
    EXPECT_EQ(platform::WhereX(), 1);
    EXPECT_EQ(platform::WhereY(), 25);

    // Filling column 80 of the bottom row wraps at once, so the x is already on row 24 and "last"
    // has moved up to row 23.
    platform::GotoXY(80, 25);
    platform::WriteChar('x');  // the last cell of the screen scrolls as well
    EXPECT_EQ(RowTextTrimmed(24), std::string(79, ' ') + "x");
    EXPECT_EQ(RowTextTrimmed(23), "last");
}

TEST_F(ScreenTest, ControlCharactersActAndOthersAreGlyphs) {
    platform::GotoXY(5, 2);
    // a and b land in columns 5 and 6, the backspace returns to 6 where c replaces b, and the
    // carriage return puts d and the two glyphs in columns 1 to 3. Column 4 stays blank.
    platform::WriteText("ab\bc\rd\x01\xC4");
    EXPECT_EQ(RowTextTrimmed(2), "d☺─ ac");
    platform::WriteText("\a");
    EXPECT_EQ(platform::SpeakerLog(), "bell;");
}

TEST_F(ScreenTest, ClearingAndCursorMoves) {
    platform::WriteText("0123456789");
    platform::SetTextAttr(0x70);
    platform::GotoXY(4, 1);
    // Clearing includes the cursor's own cell, uses the current attribute and does not move the
    // cursor.
    platform::ClearToEndOfRow();
    EXPECT_EQ(RowTextTrimmed(1), "012");
    EXPECT_EQ(platform::AttributeAt(4, 1), 0x70);
    EXPECT_EQ(platform::WhereX(), 4);

    platform::GotoXY(81, 1);  // off the screen: ignored
    platform::GotoXY(0, 5);
    platform::GotoXY(3, 26);
    EXPECT_EQ(platform::WhereX(), 4);
    EXPECT_EQ(platform::WhereY(), 1);

    platform::ClearScreen();
    EXPECT_EQ(RowTextTrimmed(1), "");
    EXPECT_EQ(platform::AttributeAt(80, 25), 0x70);
    EXPECT_EQ(platform::WhereX(), 1);
    EXPECT_EQ(platform::WhereY(), 1);
}

TEST_F(ScreenTest, CellLayoutIsRowAfterRow) {
    platform::SetTextAttr(0x2A);
    platform::GotoXY(3, 2);
    platform::WriteChar('Q');
    // Column 3 of row 2 is index (2 - 1) * 80 + (3 - 1) = 82. The attribute is the high byte of a
    // cell and the character the low one, so 'Q' (0x51) in 0x2A gives 0x2A51.
    EXPECT_EQ(platform::ScreenMemory()[80 + 2], platform::MakeCell('Q', 0x2A));
    EXPECT_EQ(platform::ScreenCell(3, 2), 0x2A51);
    EXPECT_EQ(platform::ScreenCell(0, 1), 0);
}

TEST_F(ScreenTest, DumpHasTextThenAttributes) {
    platform::SetTextAttr(0x1F);
    platform::WriteText("hi");
    std::string dump = platform::DumpScreen();
    EXPECT_EQ(dump.substr(0, 3), "hi ");
    // Each of the 25 text rows takes 81 characters, one more than its 80 columns, so the
    // attributes begin at offset 2025, with two hex digits per cell.
    size_t attributes = 25 * 81;
    EXPECT_EQ(dump.substr(attributes, 6), "1F1F07");
}

}  // namespace
