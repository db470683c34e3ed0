/*
 * Checks a DOS-style file search over a POSIX file system, together with the splitting of paths it
 * goes with. Masks are first tried on bare names, then on real folders made for the test, where
 * permission bits and leading dots have to come out as DOS attributes and hidden names. A small
 * helper runs one search from its first hit to its last and gathers names and attributes, so whole
 * results, order included, are compared at once. The current directory belongs to the whole
 * process, so the test that changes it also sets it back.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/run_program.h"

namespace {

// The last dot parts name and extension, and both are matched apart: "*" refuses "imp.red", while
// "*.*" takes "imp". A ? at the end of a part may stand for nothing, as in "imp?.red" on
// "imp.red", but one in the middle needs a character, so "i?p.red" refuses "ip.red".
TEST(WildcardMatch, DosRulesIgnoringCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.red", "imp.red", true},    {"*.red", "IMP.RED", true},
        {"*.red", "imp.rec", false},   {"*.*", "imp", true},
        {"*.*", "imp.red", true},      {"*", "imp", true},
        {"*", "imp.red", false},       {"*", "..", true},
        {"imp*", "imp", true},         {"imp*", "impulse", true},
        {"imp*", "imp.red", false},    {"i?p.red", "imp.red", true},
        {"imp?.red", "imp.red", true}, {"i?p.red", "ip.red", false},
        {"*.r?d", "x.red", true},      {"*.tar.gz", "a.tar.gz", true},
        {"*.gz", "a.tar.gz", true},    {"*.", "noext", true},
        {"*.", "a.b", false},          {"a*z.red", "abcz.red", true},
        {"a*z.red", "abc.red", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match)
            << c.pattern << " on " << c.name;
}

struct Found {
    std::string name;
    uint8_t attr;
    bool operator==(const Found&) const = default;
};

std::vector<Found> Search(const std::string& path, uint8_t attr) {
    std::vector<Found> found;
    platform::SearchRec rec;
    // FindNext continues from the record FindFirst filled, so one record serves the whole search.
    // When the first call fails, the loop ends at once and the list stays empty.
    for (bool ok = platform::FindFirst(path, attr, rec); ok; ok = platform::FindNext(rec))
        found.push_back({rec.name, rec.attr});
    return found;
}

// The test library finds this by the type's namespace, so it must stand beside Found. The
// attribute is cast because a uint8_t would print as a character.
void PrintTo(const Found& f, std::ostream* os) {
    *os << f.name << "/" << int(f.attr);
}

TEST(DirectorySearch, AttributesHiddenNamesAndOrder) {
    testsupport::TempDir tmp;
    std::filesystem::create_directory(tmp.File("Work"));
    std::filesystem::create_directory(tmp.File("locked"));
    // Without write permission the read-only bit 0x01 is added: this folder gives 0x10 + 0x01 =
    // 0x11, and b.red below gives 0x20 + 0x01 = 0x21.
    chmod(tmp.File("locked").c_str(), 0555);
    std::filesystem::create_directory(tmp.File("dir.ext"));
    std::filesystem::create_directory(tmp.File(".git"));
    for (const char* f : {"b.red", "A.red", "readme", ".hidden", "c.rec"})
        testsupport::WriteFile(tmp.File(f), "x");
    chmod(tmp.File("b.red").c_str(), 0444);
    std::string dir = tmp.path + "/";

    // The mask "*" leaves out names with an extension, so b.red and dir.ext are missing, and names
    // with a leading dot are hidden. The order ignores case: by bytes, "Work" would come before
    // "locked".
    EXPECT_EQ(
        Search(dir + "*", 0x10),
        (std::vector<Found>{{"..", 0x10}, {"locked", 0x11}, {"readme", 0x20}, {"Work", 0x10}}));
    EXPECT_EQ(Search(dir + "*.red", 0x20), (std::vector<Found>{{"A.red", 0x20}, {"b.red", 0x21}}));
    // Without 0x10 no directory comes, even when its name matches.
    EXPECT_EQ(
        Search(dir + "*.*", 0x20),
        (std::vector<Found>{{"A.red", 0x20}, {"b.red", 0x21}, {"c.rec", 0x20}, {"readme", 0x20}}));
    EXPECT_TRUE(Search(dir + "*.zzz", 0x10).empty());
    EXPECT_TRUE(Search(dir + "missing/*", 0x10).empty());
    chmod(tmp.File("locked").c_str(), 0755);
}

TEST(DirectorySearch, RootHasNoParentEntry) {
    // The mask "*" does match "..", as the table above shows, so its absence here is due to the
    // root and not to the mask.
    for (const Found& f : Search("/*", 0x10))
        EXPECT_NE(f.name, "..");
}

TEST(DirectorySearch, NoDirectoryPartMeansTheCurrentDirectory) {
    testsupport::TempDir tmp;
    testsupport::WriteFile(tmp.File("here.red"), "x");
    std::string before = platform::CurrentDirectory();
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);
    // The temporary path may lead through a symbolic link, and the current directory comes back
    // resolved, so the expected path is resolved as well.
    EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::canonical(tmp.path).string());
    EXPECT_EQ(Search("*.red", 0x20), (std::vector<Found>{{"here.red", 0x20}}));
    // Back to the old folder before tmp goes out of scope, so the process does not stay in a
    // folder meant to go away.
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(SplitPath, DirectoryBaseNameAndExtension) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/w/imp.red", "/w/", "imp", ".red"},
        {"x.m", "", "x", ".m"},
        {"war/dwarf", "war/", "dwarf", ""},
        {"a.b/c.tar.gz", "a.b/", "c.tar", ".gz"},
        {"dir/", "dir/", "", ""},
    };
    // Only the last part of the path is searched for a dot, and its last dot counts:
    // "a.b/c.tar.gz" gives "c.tar" and ".gz". The folder keeps its slash and the extension its
    // dot, so the three pieces joined give the path again.
    for (const Case& c : cases) {
        platform::PathParts parts = platform::SplitPath(c.path);
        EXPECT_EQ(parts.dir, c.dir) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.ext, c.ext) << c.path;
    }
}

}  // namespace
