// The status screen as a fresh start shows it, compared whole, and its warrior lines.
#include "sim/menu/status_screen.h"

#include <gtest/gtest.h>

#include "platform/virtual/text.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/menu/warrior_name.h"
#include "tests/menu/menu_fixture.h"

namespace menutest {
namespace {

// One character per cell: '.' 07 (the screen), 's' 17 (the status line), 'S' 1F (its bright
// characters).
std::string AttributeRow(const std::string& picture) {
    EXPECT_EQ(picture.size(), 80u);
    std::string row;
    const char* hex = "0123456789ABCDEF";
    for (char c : picture) {
        const int attribute = c == 's' ? 0x17 : c == 'S' ? 0x1F : 0x07;
        // Each cell becomes two hex digits, background first: 0x17 gives "17". A picture of 80
        // characters thus makes a row of 160 digits.
        row += hex[attribute >> 4];
        row += hex[attribute & 15];
    }
    return row;
}

TEST_F(MenuTest, FreshStartShowsTheStatusScreenAndTheMenu) {
    // The scripts named here are never written to the folder. The names are only shown, so a fresh
    // start has to get by without them.
    Settings("./macro.sh", "./record.sh", "-v #1 #2");
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    ASSERT_EQ(platform::Snapshots().size(), 1u);

    const std::string blank(80, ' ');
    const std::vector<std::string> text = {
        "        korvex  -  '88 Core War battle simulator  -  release 2026-12-22",
        "",
        "                           Coresize   : 8000",
        "                           Cycles     : 80000",
        "                           Maxtask    : 800",
        "",
        "                           Macro      : ./macro.sh",
        "                           Execute    : ./record.sh",
        "",
        "                           Location 1 : random",
        "                           Location 2 : random",
        "",
        "         ┌───────────────────────────────────────────────────────────┐",
        "         │                 Warrior  1 :                   0 lines    │",
        "         │                 Warrior  2 :                   0 lines    │",
        "         └───────────────────────────────────────────────────────────┘",
        "                           Result     : 0  0  0",
        "",
        "",
        "",
        "",
        "",
        "",
        "      F3 F4 Load Run  F1 F2 : edit  Auto Display:yes loCation Execute Quit",
        "",
    };
    // Built in the order of a snapshot: the 25 text rows first, then the 25 attribute rows, each
    // closed by a line end.
    std::string expected;
    for (const std::string& row : text) {
        std::string padded = row;
        // Padding by characters, not bytes: the frame's glyphs take three bytes each.
        size_t characters = 0;
        // In UTF-8 the bytes after the first one of a character have 10 as their top bits. A frame
        // glyph such as E2 94 80 therefore counts once, for its E2.
        for (unsigned char c : row)
            characters += (c & 0xC0) != 0x80;
        // The difference is unsigned, so a row in the table must not have more than 80 characters;
        // one more would wrap around to a huge padding.
        padded.append(80 - characters, ' ');
        expected += padded + "\n";
    }
    const std::string screen(80, '.');
    // The bright cell is the ninth, the first letter of the program's name after eight blanks.
    const std::string banner =
        "ssssssssSsssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss";
    // The bright cells lie under the function keys and the capital letters of the menu bar, so a
    // change in its wording moves them too.
    const std::string menu =
        "ssssssSSsSSsSssssSssssSSsSSsssssssssSssssSsssssssssssssSssssssSsssssssSsssssssss";
    for (int row = 1; row <= 25; ++row) {
        expected += AttributeRow(row == 1 ? banner : row == 24 ? menu : screen) + "\n";
    }
    EXPECT_EQ(platform::Snapshots()[0], expected);
}

TEST_F(MenuTest, WarriorLinesShowTheNameTheStatusAndTheLineCount) {
    using sim::warriorSlots;
    struct Case {
        std::string source;
        sim::LoadStatus status;
        int16_t lineCount;
        std::string line;
    } cases[] = {
        {"/red/mine.red", sim::Ready, 12,
         "         │                 Warrior  1 : mine.red         12 lines    │"},
        {"/red/abcdefghijklmnopqrst.red", sim::AssemblyError, 3,
         "         │ Error           Warrior  1 : abcdefghijklmno   3 lines    │"},
        {"x.m", sim::MacroError, 0,
         "         │ Macro error     Warrior  1 : x.m               0 lines    │"},
        {"", sim::Ready, 7,
         "         │                 Warrior  1 :                   0 lines    │"},
    };
    // The folder is dropped and the extension kept. A name is cut at 15 characters, so the long
    // one ends at its letter o. A slot without a source shows 0 lines even though its count says
    // 7.
    for (const Case& c : cases) {
        // The values go in by position: source, assembled name, line count, status. A new field in
        // the slot or another order must be followed here.
        warriorSlots[0] = {c.source, "", c.lineCount, c.status};
        // The screen is blanked for each case, so that a shorter line cannot pass or fail through
        // what the case before left behind.
        FreshScreen();
        sim::ShowSettingsScreen();
        // The screen is drawn directly, with no program run and no key wait, so the row is read
        // from the live screen and not from a snapshot.
        EXPECT_EQ(platform::RowTextTrimmed(14), c.line) << c.source;
    }
    // The slot is global and would keep the last case for later tests.
    warriorSlots[0] = {};
}

}  // namespace
}  // namespace menutest
