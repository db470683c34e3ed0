/*
 * Plays scripted keys into the menu line, the field editor and the number prompt, and reads the
 * result back from a virtual screen: characters, colour attributes and cursor shape. Each test
 * queues its keys before the call that reads them, since that call returns only on a key it
 * accepts. Drawing starts from the current text attribute, so tests set it first where colours
 * matter, and the menus object carries the insert mode and the status row between calls.
 */
#include "tui/menus.h"

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "tui/keys.h"
#include "virtual_screen.h"

namespace {

using platform::AttributeAt;
using platform::RowText;
using platform::RowTextTrimmed;
using namespace tui;
namespace keyscript = platform::keyscript;

using MenusTest = VirtualScreenTest;

TEST(SetColors, ForegroundBackgroundIntensity) {
    // In the resulting byte the low three bits are the foreground, bit 3 its brightness, bits 4 to
    // 6 the background and bit 7 the blink. Foreground 20 is 16 + 4 and gives 0x84; background 9
    // keeps its low three bits and becomes 1. The old blink does not survive: 0x8F turns into
    // 0x23.
    struct Case {
        uint8_t before, fg, bg, intensity, after;
    } cases[] = {
        {0x07, 15, 1, 0, 0x17}, {0x07, 15, 1, 1, 0x1F}, {0x07, 7, 1, 2, 0x17},
        {0x0F, 4, 9, 2, 0x14},  {0x07, 20, 0, 2, 0x84}, {0x8F, 3, 2, 2, 0x23},
        {0x70, 1, 7, 1, 0x79},
    };
    for (const Case& c : cases) {
        platform::SetTextAttr(c.before);
        SetColors(c.fg, c.bg, c.intensity);
        EXPECT_EQ(platform::TextAttr(), c.after)
            << int(c.fg) << "," << int(c.bg) << "," << int(c.intensity);
    }
}

TEST_F(MenusTest, FramesInBothStyles) {
    platform::SetTextAttr(0x1E);
    // Corners are inclusive, column before row: this frame spans columns 2 to 6 and rows 2 to 4.
    // The second is two by two, so it consists of corners alone.
    DrawFrame(2, 2, 6, 4, 1);
    DrawFrame(10, 2, 11, 3, 2);
    EXPECT_EQ(RowTextTrimmed(2), " ┌───┐   ╔╗");
    EXPECT_EQ(RowTextTrimmed(3), " │   │   ╚╝");
    EXPECT_EQ(RowTextTrimmed(4), " └───┘");
    EXPECT_EQ(AttributeAt(2, 2), 0x1E);
    EXPECT_EQ(AttributeAt(3, 3), 0x07);  // the inside is not touched
}

TEST_F(MenusTest, StatusLineIsCentredWithBrightMarks) {
    platform::SetTextAttr(0x0E);
    ShowStatus("Dos error");
    // (80 - 9) / 2 drops its half, so the odd blank goes to the right: 35 before, 36 after.
    EXPECT_EQ(RowText(24), std::string(35, ' ') + "Dos error" + std::string(36, ' '));
    // The foreground stays; the blanks keep the caller's intensity, the text is dim.
    for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(AttributeAt(c, 24), c >= 36 && c <= 44 ? 0x16 : 0x1E) << c;
    EXPECT_EQ(platform::TextAttr(), 0x0E);

    // The marks are not shown and don't count for centring: six characters remain, starting at
    // column 38.
    ShowStatus("!Load !!x");
    EXPECT_EQ(RowTextTrimmed(24), std::string(37, ' ') + "Load x");
    EXPECT_EQ(AttributeAt(38, 24), 0x1E);  // L
    EXPECT_EQ(AttributeAt(39, 24), 0x16);  // o
    EXPECT_EQ(AttributeAt(43, 24), 0x1E);  // x, after "!!"

    menus.statusRow = 1;
    ShowStatus(std::string(79, 'w'));
    EXPECT_EQ(RowText(1), std::string(79, 'w') + " ");
}

TEST_F(MenusTest, MenuBarAcceptsHotKeysAndTheFixedSet) {
    platform::SetTextAttr(0x0F);
    // The capitals C, E and Q are the hot keys here, so x and l are passed over. PgDn is taken
    // though the text does not name it.
    keyscript::Keys({'x', 'l', KeyPgDn});
    EXPECT_EQ(MenuBar(" loCation Execute Quit"), KeyPgDn);
    keyscript::Keys({'z', 'c'});
    EXPECT_EQ(MenuBar(" loCation Execute Quit"), 'c');
    keyscript::Keys({KeyF10});
    EXPECT_EQ(MenuBar("Quit"), KeyF10);
    EXPECT_EQ(RowTextTrimmed(24), std::string(38, ' ') + "Quit");
    EXPECT_EQ(platform::CursorShape(), platform::CursorNormal);
    EXPECT_EQ(platform::TextAttr(), 0x0F);
}

TEST_F(MenusTest, MenuBarMarks) {
    platform::SetTextAttr(0x07);
    // "!" makes a digit a hot key; "@" before a capital makes it plain.
    keyscript::Keys({'a', '4'});
    EXPECT_EQ(MenuBar("F!4 @Auto Quit"), '4');
    std::string shown = "F4 Auto Quit";
    int start = (80 - static_cast<int>(shown.size())) / 2 + 1;
    EXPECT_EQ(RowTextTrimmed(24), std::string(static_cast<size_t>(start - 1), ' ') + shown);
    EXPECT_EQ(AttributeAt(start, 24), 0x1F);      // F: a capital
    EXPECT_EQ(AttributeAt(start + 1, 24), 0x1F);  // 4: after "!"
    EXPECT_EQ(AttributeAt(start + 3, 24), 0x17);  // A after "@": the intensity of the blank
    EXPECT_EQ(AttributeAt(start + 8, 24), 0x1F);  // Q
    EXPECT_EQ(AttributeAt(start + 9, 24), 0x17);  // u
    // Hot keys match in either case, but the key comes back as typed.
    keyscript::Keys({'Q'});
    EXPECT_EQ(MenuBar("F!4 @Auto Quit"), 'Q');
}

// One editing session. The keys must finish with one that ends the edit, or EditLine would go on
// reading past the script.
struct EditCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool insert;
    std::string start;
    std::vector<uint8_t> keys;
    int16_t width;
    std::string result;
    uint8_t end;
};

// GoogleTest finds this by its name and parameter types, and so prints the case's name instead of
// its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditLineTest : public VirtualScreenTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditLineTest, KeyByKey) {
    const EditCase& c = GetParam();
    menus.insertMode = c.insert;
    for (uint8_t k : c.keys)
        keyscript::Key(k);
    std::string s = c.start;
    EXPECT_EQ(EditLine(s, CharSet(), 5, 3, c.width), c.end);
    EXPECT_EQ(s, c.result);
}

// The cursor starts on the first character. In the first case X replaces a, Right passes b, Y
// replaces c and End puts Z behind it, giving XbYZ. A full field refuses typing even in overwrite
// mode, and a start longer than the field is cut, so it is full from the outset.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    testing::Values(
        EditCase{"OverwriteReplacesAndAppends",
                 false,
                 "abc",
                 {'X', KeyRight, 'Y', KeyEnd, 'Z', KeyEnter},
                 6,
                 "XbYZ  ",
                 KeyEnter},
        EditCase{"InsertPutsBeforeTheCursor",
                 true,
                 "abc",
                 {KeyRight, 'X', KeyEnd, 'Z', KeyEnter},
                 6,
                 "aXbcZ ",
                 KeyEnter},
        EditCase{
            "InsKeyFlipsTheMode", false, "abc", {KeyIns, 'X', KeyEnter}, 6, "Xabc  ", KeyEnter},
        EditCase{"FullFieldIgnoresTypingInBothModes",
                 false,
                 "abcd",
                 {'X', KeyIns, 'Y', KeyEnter},
                 4,
                 "abcd",
                 KeyEnter},
        EditCase{"BackspaceAtTheFirstPlaceDoesNothing",
                 false,
                 "abc",
                 {KeyBackspace, KeyEnd, KeyBackspace, KeyEsc},
                 5,
                 "ab   ",
                 KeyEsc},
        EditCase{"DelAtTheCursorAndPastTheEnd",
                 false,
                 "abc",
                 {KeyRight, KeyDel, KeyEnd, KeyDel, KeyUp},
                 5,
                 "ac   ",
                 KeyUp},
        EditCase{"RightStopsOnePastTheLastCharacter",
                 false,
                 "ab",
                 {KeyRight, KeyRight, KeyRight, KeyRight, 'c', KeyDown},
                 5,
                 "abc  ",
                 KeyDown},
        EditCase{"HomeAndLeft",
                 false,
                 "abc",
                 {KeyEnd, KeyLeft, 'X', KeyHome, 'Y', KeyLeft, 'Z', KeyEnter},
                 5,
                 "ZbX  ",
                 KeyEnter},
        EditCase{"NonPrintableKeysAreIgnored",
                 true,
                 "",
                 {'\t', 0x7F, KeyF1, 'a', KeyEnter},
                 5,
                 "a    ",
                 KeyEnter},
        EditCase{"TrailingBlanksAreTrimmedFirst",
                 false,
                 "ab   ",
                 {KeyEnd, 'c', KeyEnter},
                 5,
                 "abc  ",
                 KeyEnter},
        EditCase{
            "LongerStartIsCutToTheField", true, "abcdefgh", {'x', KeyEnter}, 5, "abcde", KeyEnter}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(MenusTest, EditLineAllowedSetAndColours) {
    platform::SetTextAttr(0x07);
    keyscript::Keys({'1', 'a', '-', KeyEnter});
    std::string s;
    EXPECT_EQ(EditLine(s, CharSetOf("-0123456789"), 5, 3, 4), KeyEnter);
    EXPECT_EQ(s, "1-  ");
    // Finished, the field shows in the caller's colours, bright.
    EXPECT_EQ(RowTextTrimmed(3), "    1-");
    EXPECT_EQ(AttributeAt(5, 3), 0x0F);
    EXPECT_EQ(AttributeAt(8, 3), 0x0F);
    EXPECT_EQ(platform::TextAttr(), 0x07);
    EXPECT_EQ(platform::CursorShape(), platform::CursorNormal);
}

// Keys that note the cursor shape in effect when each is read.
std::vector<uint16_t> shapesAtRead;
// Queues a call ahead of each byte, so that reading leaves one entry per byte. The list is global
// because the calls run later, while EditLine or MenuBar reads.
void ScriptShapeKeys(std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        keyscript::Call([] { shapesAtRead.push_back(platform::CursorShape()); },
                        keyscript::OnlyByRead);
        keyscript::Bytes(std::string(1, static_cast<char>(byte)));
    }
}

TEST_F(MenusTest, CursorShapeFollowsTheModeAndMenusHideIt) {
    menus.insertMode = true;
    shapesAtRead.clear();
    ScriptShapeKeys({0, 82, 'x', 13, 'Q'});  // Ins, x, Enter; then Q for the menu
    std::string s;
    EditLine(s, CharSet(), 1, 1, 3);
    MenuBar("Quit");
    // The two bytes of Ins are read in insert mode (0x0507), x and Enter after the flip to
    // overwrite (0x0607), and Q while the menu hides the cursor (0x2000).
    EXPECT_EQ(shapesAtRead, (std::vector<uint16_t>{0x0507, 0x0507, 0x0607, 0x0607, 0x2000}));
    EXPECT_FALSE(menus.insertMode);
    EXPECT_EQ(platform::CursorShape(), platform::CursorNormal);
}

TEST_F(MenusTest, AskNumber) {
    // Results are cut to 16 bits with sign: 40000 becomes -25536 and 2147483647 becomes -1. Text
    // that is no number counts as 0, and so does 9999999999, which exceeds 32 bits. An initial 0
    // starts an empty field; otherwise typing -7 would make 0-7.
    struct Case {
        int32_t initial;
        std::string typed;
        uint8_t end;
        int32_t result;
    } cases[] = {
        {0, "", KeyEnter, 0},
        {0, "40000", KeyEnter, 40000 - 65536},
        {0, "9999999999", KeyEnter, 0},
        {0, "12", KeyEsc, 12},
        {0, "-", KeyEnter, 0},
        {0, "-7", KeyUp, -7},
        {0, "1-2", KeyEnter, 0},
        {25, "", KeyEnter, 25},
        {-1, "\b\b5", KeyEnter, 5},
        {0, "2147483647", KeyEnter, -1},
        // Ten columns: the eleventh character is not taken.
        {0, "-2147483648", KeyEnter, static_cast<int16_t>(-214748364 & 0xFFFF)},
    };
    for (const Case& c : cases) {
        // End moves the cursor behind the initial number, so that the backspaces in the -1 case
        // have something to remove.
        keyscript::Keys({KeyEnd});
        keyscript::Bytes(c.typed);
        keyscript::Keys({c.end});
        EXPECT_EQ(AskNumber("Number : ", c.initial), c.result) << c.typed;
    }
}

TEST_F(MenusTest, AskNumberLayout) {
    platform::SetTextAttr(0x07);
    keyscript::Keys({KeyEnter});
    EXPECT_EQ(AskNumber("Load address : ", 42), 42);
    EXPECT_EQ(RowTextTrimmed(24), "Load address : 42");
    EXPECT_EQ(AttributeAt(1, 24), 0x07);
    // The prompt takes 15 columns, so the ten-column field runs from 16 to 25.
    EXPECT_EQ(AttributeAt(16, 24), 0x0F);
    EXPECT_EQ(AttributeAt(25, 24), 0x0F);  // the tenth column of the field
    EXPECT_EQ(AttributeAt(26, 24), 0x07);
}

}  // namespace
