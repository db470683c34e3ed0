#include "tui/picker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/directory.h"
#include "tests/support/run_program.h"
#include "tui/keys.h"
#include "virtual_screen.h"

namespace {

using platform::DumpAttributeAt;
using platform::DumpRowText;
using platform::ScriptSnapshot;
using platform::Snapshots;
using namespace tui;
namespace keyscript = platform::keyscript;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The 13-column item at column c (0 to 4), row r (0 to 15) of a list window in a dump; the
// places hold plain ASCII names here.
std::string Item(const std::string& dump, int c, int r) {
    std::string row = DumpRowText(dump, r + 2);
    std::string text = row.substr(static_cast<size_t>(16 * c + 1) + 2, 13);  // "│" is 3 bytes
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The item shown with the black background, or "" when none is.
std::string Highlighted(const std::string& dump) {
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 16; ++r)
            if (DumpAttributeAt(dump, 16 * c + 2, r + 2) == 0x07) return Item(dump, c, r);
    return "";
}

struct PickerTest : VirtualScreenTest {
    testsupport::TempDir tmp;
    std::string root;
    std::string savedCwd = platform::CurrentDirectory();

    void SetUp() override {
        VirtualScreenTest::SetUp();
        root = tmp.path + "/";
        for (const char* d : {"war", "Alpha", "locked", "war/deep"})
            std::filesystem::create_directory(root + d);
        for (const char* f : {"imp.red", "dwarf.red", "Mice.RED", "notes.txt", "readme",
                              ".hidden.red", "verylongname.red", "impish", "war/a.red",
                              "locked/inner.red"})
            testsupport::WriteFile(root + f, "x");
        chmod((root + "locked/inner.red").c_str(), 0444);
        chmod((root + "locked").c_str(), 0555);
        picker.dir = root;
        platform::ClearScreen();
    }
    void TearDown() override {
        chmod((root + "locked").c_str(), 0755);
        ASSERT_EQ(chdir(savedCwd.c_str()), 0);
        VirtualScreenTest::TearDown();
        EXPECT_EQ(windows.level, 0);
    }

    std::string Pick(const std::string& pattern) {
        std::string result = "unchanged";
        PickFile(result, pattern);
        return result;
    }
};

TEST_F(PickerTest, NameWindowThenListInOrder) {
    ScriptSnapshot();
    keyscript::Keys({KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown});
    ScriptSnapshot();
    keyscript::Keys({KeyEnter});
    EXPECT_EQ(Pick("*.red"), root + "imp.red");
    ASSERT_EQ(Snapshots().size(), 3u);

    const std::string& name = Snapshots()[0];
    EXPECT_EQ(DumpRowText(name, 2),
              "    ┌" + Repeat("─", 14) + "File name" + Repeat("─", 15) + "┐" + Repeat(" ", 36));
    EXPECT_EQ(DumpRowText(name, 3).substr(0, 12), "    │*.red");
    EXPECT_EQ(DumpAttributeAt(name, 6, 3), 0x1F);  // the field while it is edited

    const std::string& list = Snapshots()[1];
    // Sub-directories and files without an extension first, then the matching files in order of
    // their lower-cased names, names as they are; the hidden file is not listed; a read-only
    // directory (0x11) shows as a directory; a long name shows as far as it fits.
    std::vector<std::string> column0;
    for (int r = 0; r < 11; ++r)
        column0.push_back(Item(list, 0, r));
    EXPECT_EQ(column0,
              (std::vector<std::string>{"/..", "Alpha/", "impish", "locked/", "readme", "war/",
                                        "dwarf.red", "imp.red", "Mice.RED", "verylongname.", ""}));
    EXPECT_EQ(DumpAttributeAt(list, 2, 2), 0x07);   // the highlight: background black
    EXPECT_EQ(DumpAttributeAt(list, 14, 2), 0x07);  // over all 13 columns
    EXPECT_EQ(DumpAttributeAt(list, 15, 2), 0x17);
    EXPECT_EQ(DumpAttributeAt(list, 2, 3), 0x17);
    EXPECT_EQ(DumpRowText(list, 18), "└" + Repeat("─", 77) + "┘ ");
    EXPECT_EQ(Highlighted(Snapshots()[2]), "imp.red");
}

TEST_F(PickerTest, ListTitleIsThePatternBetweenBlanks) {
    ASSERT_EQ(chdir(root.c_str()), 0);
    picker.dir = "";
    keyscript::Keys({KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyEsc});
    EXPECT_EQ(Pick("d*.red"), "");
    EXPECT_EQ(DumpRowText(Snapshots()[0], 1),
              "┌" + Repeat("─", 34) + " d*.red " + Repeat("─", 35) + "┐ ");
    EXPECT_EQ(Item(Snapshots()[0], 0, 6), "dwarf.red");
    EXPECT_EQ(Item(Snapshots()[0], 0, 7), "");
}

TEST_F(PickerTest, LetterJumpLandsAmongTheFiles) {
    struct Case {
        std::vector<uint8_t> keys;
        std::string highlighted;
    } cases[] = {
        {{'i'}, "imp.red"},          // not impish nor readme, which are in the directory group
        {{'m'}, "Mice.RED"},         // the lower-cased name counts
        {{'e'}, "imp.red"},          // the first file at or after the letter
        {{'z'}, "verylongname."},    // beyond every name: the last entry
        {{KeyDown, 'I'}, "Alpha/"},  // a capital does nothing
    };
    for (const Case& c : cases) {
        keyscript::Keys({KeyEnter});
        for (uint8_t k : c.keys)
            keyscript::Keys({k});
        ScriptSnapshot();
        keyscript::Keys({KeyEsc});
        EXPECT_EQ(Pick("*.red"), "");
        EXPECT_EQ(Highlighted(Snapshots().back()), c.highlighted);
    }
}

TEST_F(PickerTest, ScrollsPastEightyEntriesOneAtATime) {
    std::string many = root + "many/";
    std::filesystem::create_directory(many);
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.red", i);
        testsupport::WriteFile(many + name, "x");
    }
    picker.dir = many;
    keyscript::Keys({KeyEnter});
    for (int i = 0; i < 79; ++i)
        keyscript::Keys({KeyDown});
    ScriptSnapshot();  // sel 80: the last place of the first screen
    keyscript::Keys({KeyDown});
    ScriptSnapshot();  // sel 81: the list moves by one entry
    keyscript::Keys({KeyRight, KeyRight});
    ScriptSnapshot();  // sel 113 is past the 101 entries: the last one
    keyscript::Keys({KeyLeft});
    ScriptSnapshot();  // sel 85, still on the screen
    for (int i = 0; i < 90; ++i)
        keyscript::Keys({KeyUp});
    ScriptSnapshot();                     // never below the first entry
    keyscript::Keys({KeyEnter, KeyEsc});  // Enter on .. goes up; Esc leaves the parent's list
    EXPECT_EQ(Pick("*.red"), "");
    const auto& s = Snapshots();
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(Item(s[0], 0, 0), "/..");
    EXPECT_EQ(Highlighted(s[0]), "f078.red");
    EXPECT_EQ(Item(s[1], 0, 0), "f000.red");
    EXPECT_EQ(Highlighted(s[1]), "f079.red");
    EXPECT_EQ(Item(s[2], 0, 0), "f020.red");
    EXPECT_EQ(Highlighted(s[2]), "f099.red");
    EXPECT_EQ(Item(s[3], 0, 0), "f020.red");
    EXPECT_EQ(Highlighted(s[3]), "f083.red");
    EXPECT_EQ(Item(s[4], 0, 0), "/..");
    EXPECT_EQ(Highlighted(s[4]), "/..");
}

TEST_F(PickerTest, EnteringDirectoriesAndGoingUp) {
    // war/ (entry 6), then deep/ (entry 2), then .. twice, then cancel.
    keyscript::Keys({KeyEnter, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyDown, KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyEnter, KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyEsc});
    EXPECT_EQ(Pick("*.red"), "");
    EXPECT_EQ(picker.dir, root);
    EXPECT_EQ(Item(Snapshots()[0], 0, 1), "deep/");
    EXPECT_EQ(Item(Snapshots()[0], 0, 2), "a.red");
    EXPECT_EQ(Item(Snapshots()[1], 0, 0), "/..");
    EXPECT_EQ(Item(Snapshots()[1], 0, 1), "");
    EXPECT_EQ(Item(Snapshots()[2], 0, 1), "Alpha/");
}

TEST_F(PickerTest, TypedDirectoryIsRememberedAndRelativeParentsAddUp) {
    ASSERT_EQ(chdir(root.c_str()), 0);
    picker.dir = "";
    keyscript::Keys({KeyHome, KeyDel, KeyDel, KeyDel, KeyDel, KeyDel});
    keyscript::Bytes("war/*.red");
    keyscript::Keys({KeyEnter, KeyDown, KeyDown, KeyEnter});
    EXPECT_EQ(Pick("*.red"), "war/a.red");
    EXPECT_EQ(picker.dir, "war/");

    // The next call starts there; .. leaves war/, and .. of the current directory is ../.
    keyscript::Keys({KeyEnter, KeyEnter, KeyEnter, KeyEsc});
    EXPECT_EQ(Pick("*.red"), "");
    EXPECT_EQ(picker.dir, "../");
    keyscript::Keys({KeyEnter, KeyEnter, KeyEsc});
    EXPECT_EQ(Pick("*.red"), "");
    EXPECT_EQ(picker.dir, "../../");
}

TEST_F(PickerTest, NamesWithoutWildcardsOrExtension) {
    keyscript::Keys({KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyEsc});
    EXPECT_EQ(Pick("imp.red"), "");
    EXPECT_EQ(Item(Snapshots()[0], 0, 6), "imp.red");
    EXPECT_EQ(Item(Snapshots()[0], 0, 7), "");

    // "imp" searches imp*, which (having no dot) matches names without an extension.
    keyscript::Keys({KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyEsc});
    EXPECT_EQ(Pick("imp"), "");
    EXPECT_EQ(Item(Snapshots()[1], 0, 6), "impish");
    EXPECT_EQ(Item(Snapshots()[1], 0, 7), "");
}

// locked is a real 0555 directory: the search gives it 0x11 whoever runs the tests, since
// read-only there means no write permission for anybody (root included).
TEST_F(PickerTest, EnteringAnyDirectoryWhateverItsPermission) {
    platform::SearchRec rec;
    ASSERT_TRUE(platform::FindFirst(root + "lock*", platform::AttrDirectory, rec));
    ASSERT_EQ(rec.name, "locked");
    ASSERT_EQ(rec.attr, 0x11);
    ASSERT_TRUE(platform::FindFirst(root + "locked/inner.red", platform::AttrArchive, rec));
    ASSERT_EQ(rec.attr, 0x21);

    struct Case {
        std::vector<uint8_t> keys;  // after the name window's Enter
        std::string result;
        std::vector<std::string> inside;  // the first items of the list after the first Enter
    } cases[] = {
        // locked (0x11), then its read-only file (0x21).
        {{KeyDown, KeyDown, KeyDown, KeyEnter, KeyDown, KeyEnter},
         root + "locked/inner.red",
         {"/..", "inner.red", ""}},
        // locked, then .. back up, then readme (0x20).
        {{KeyDown, KeyDown, KeyDown, KeyEnter, KeyEnter, KeyDown, KeyDown, KeyDown, KeyDown,
          KeyEnter},
         root + "readme",
         {"/..", "inner.red", ""}},
        // war (0x10), then its file.
        {{KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter, KeyDown, KeyDown, KeyEnter},
         root + "war/a.red",
         {"/..", "deep/", "a.red", ""}},
    };
    for (const Case& c : cases) {
        picker.dir = root;
        keyscript::Keys({KeyEnter});
        bool entered = false;
        size_t before = Snapshots().size();
        for (uint8_t k : c.keys) {
            keyscript::Keys({k});
            if (k == KeyEnter && !entered) {
                ScriptSnapshot();
                entered = true;
            }
        }
        EXPECT_EQ(Pick("*.red"), c.result);
        ASSERT_EQ(Snapshots().size(), before + 1);
        std::vector<std::string> inside;
        for (size_t r = 0; r < c.inside.size(); ++r)
            inside.push_back(Item(Snapshots().back(), 0, static_cast<int>(r)));
        EXPECT_EQ(inside, c.inside) << c.result;
    }
}

TEST_F(PickerTest, CancelAndEmptyListGiveEmptyResults) {
    std::vector<uint16_t> before(platform::ScreenMemory(), platform::ScreenMemory() + 2000);
    keyscript::Keys({KeyEsc});
    EXPECT_EQ(Pick("*.red"), "");
    EXPECT_EQ(std::vector<uint16_t>(platform::ScreenMemory(), platform::ScreenMemory() + 2000),
              before);

    // An empty name is a cancel as well.
    keyscript::Keys({KeyEnd, KeyBackspace, KeyBackspace, KeyEnter});
    EXPECT_EQ(Pick("ab"), "");

    // A missing directory lists nothing, and Enter on the empty list chooses nothing.
    keyscript::Keys({KeyEnter});
    ScriptSnapshot();
    keyscript::Keys({KeyDown, KeyEnter});
    EXPECT_EQ(Pick(root + "nowhere/*.red"), "");
    EXPECT_EQ(Highlighted(Snapshots()[0]), "");
    EXPECT_EQ(Item(Snapshots()[0], 0, 0), "");
    EXPECT_EQ(picker.dir, root + "nowhere/");
    EXPECT_EQ(platform::CursorShape(), platform::CursorNormal);
}

TEST(DisplayText, ShortAndLongNames) {
    struct Case {
        FileEntry entry;
        std::string text;
    } cases[] = {
        {{"WORK", 0x10, false}, "WORK/"},
        {{"..", 0x10, false}, "/.."},
        {{"imp.red", 0x20, true}, "imp.red"},
        {{"ABCDEFGH", 0x10, false}, "ABCDEFGH"},
        {{"ABCDEFG.X", 0x10, false}, "ABCDEFG/.X"},
        {{"a.tar.gz", 0x20, true}, "a.tar.gz"},
        {{"averyveryverylongname", 0x20, true}, "averyveryvery"},
        {{"longername", 0x10, false}, "longername/"},
        {{"LOCKED", 0x11, false}, "LOCKED/"},  // not writable: a directory all the same
        {{"proc", 0x11, false}, "proc/"},
        {{"ABCDEFGHI", 0x11, false}, "ABCDEFGHI/"},
        {{"ABCDEFG.X", 0x11, false}, "ABCDEFG/.X"},
        {{"fixed.red", 0x21, true}, "fixed.red"},  // a read-only file stays a file
        {{"a\nb\a.red", 0x20, true}, "a?b?.red"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText(c.entry), c.text) << c.entry.name;
}

}  // namespace
