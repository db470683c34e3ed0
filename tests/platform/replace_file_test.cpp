#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

size_t Entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

bool Replace(const std::string& path, const std::string& text, int& error,
             const std::string& protectedPath = "") {
    platform::Replacement replacement;
    if (!platform::BeginReplacement(path, protectedPath, replacement, error)) return false;
    std::fputs(text.c_str(), replacement.file);
    return platform::CommitReplacement(replacement, error);
}

TEST(ReplaceFile, NewContentsAppearWholeAndKeepTheMode) {
    TempDir dir;
    int error = 0;
    ASSERT_TRUE(Replace(dir.File("a.rec"), "first\n", error)) << error;
    EXPECT_EQ(ReadFile(dir.File("a.rec")), "first\n");
    chmod(dir.File("a.rec").c_str(), 0640);
    ASSERT_TRUE(Replace(dir.File("a.rec"), "second\n", error)) << error;
    EXPECT_EQ(ReadFile(dir.File("a.rec")), "second\n");
    struct stat info {};
    stat(dir.File("a.rec").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(ReplaceFile, AbandonedReplacementLeavesTheOldFile) {
    TempDir dir;
    WriteFile(dir.File("a.rec"), "old\n");
    platform::Replacement replacement;
    int error = 0;
    ASSERT_TRUE(platform::BeginReplacement(dir.File("a.rec"), "", replacement, error));
    std::fputs("half", replacement.file);
    platform::AbandonReplacement(replacement);
    EXPECT_EQ(ReadFile(dir.File("a.rec")), "old\n");
    EXPECT_EQ(Entries(dir.path), 1u);
}

TEST(ReplaceFile, TheProtectedFileByAnyNameIsRefused) {
    TempDir dir;
    WriteFile(dir.File("p.red"), "source\n");
    std::filesystem::create_symlink("p.red", dir.File("link.rec"));
    std::filesystem::create_hard_link(dir.File("p.red"), dir.File("hard.rec"));
    for (const char* name : {"link.rec", "hard.rec", "p.red"}) {
        int error = 0;
        EXPECT_FALSE(Replace(dir.File(name), "x", error, dir.File("p.red"))) << name;
        EXPECT_EQ(error, EEXIST) << name;
    }
    EXPECT_EQ(ReadFile(dir.File("p.red")), "source\n");
    EXPECT_EQ(Entries(dir.path), 3u);
}

TEST(ReplaceFile, LinkToAnotherFileReplacesItsTarget) {
    TempDir dir;
    WriteFile(dir.File("target.rec"), "old\n");
    std::filesystem::create_symlink("target.rec", dir.File("a.rec"));
    int error = 0;
    ASSERT_TRUE(Replace(dir.File("a.rec"), "new\n", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("a.rec")));
    EXPECT_EQ(ReadFile(dir.File("target.rec")), "new\n");
}

// A link to nothing yet is written through to the file it names, in the folder it names; a chain
// of links ending nowhere too. A loop, or a link into a folder that is not there, is refused with
// the system's reason and leaves the links as they were.
TEST(ReplaceFile, DanglingLinkIsWrittenThroughAndALoopRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_symlink("sub/new.txt", dir.File("dangling"));
    std::filesystem::create_symlink("dangling", dir.File("chain"));
    std::filesystem::create_symlink(dir.File("sub/abs.txt"), dir.File("absolute"));
    std::filesystem::create_symlink("loop2", dir.File("loop1"));
    std::filesystem::create_symlink("loop1", dir.File("loop2"));
    std::filesystem::create_symlink("nowhere/x.txt", dir.File("nofolder"));
    const struct {
        const char* link;
        int error;            // 0: written
        const char* written;  // where the contents land
    } cases[] = {
        {"dangling", 0, "sub/new.txt"}, {"chain", 0, "sub/new.txt"},
        {"absolute", 0, "sub/abs.txt"}, {"loop1", ELOOP, nullptr},
        {"nofolder", ENOENT, nullptr},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.File("sub/new.txt"));
        int error = 0;
        const bool written = Replace(dir.File(c.link), std::string(c.link) + "\n", error);
        EXPECT_EQ(written, c.error == 0) << c.link;
        EXPECT_EQ(error, c.error) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(c.link))) << c.link;
        if (c.written != nullptr) {
            EXPECT_EQ(ReadFile(dir.File(c.written)), std::string(c.link) + "\n") << c.link;
        }
    }
    EXPECT_EQ(Entries(dir.path), 7u);
    EXPECT_EQ(Entries(dir.File("sub")), 1u);  // abs.txt (new.txt went before the last case)
}

// A folder that takes no new file, holding a file that may be written: the file is rewritten in
// place. Root may create files anywhere, so a user without rights tries it in a child process.
TEST(ReplaceFile, ReadOnlyFolderRewritesInPlace) {
    TempDir dir;
    const std::string folder = dir.File("ro");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/a.rec", "old\n");
    chmod((folder + "/a.rec").c_str(), 0666);
    chmod(folder.c_str(), 0555);
    chmod(dir.path.c_str(), 0755);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            int error = 0;
            _exit(Replace(folder + "/a.rec", "new\n", error) ? 0 : 10 + error);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(folder + "/a.rec"), "new\n");
    // Shorter contents leave nothing of the longer old ones; a replacement given up, or one that
    // is only begun when the process ends, leaves the file exactly as it was.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
            int error = 0;
            if (!Replace(folder + "/a.rec", "n\n", error)) _exit(10 + error);
            platform::Replacement replacement;
            if (!platform::BeginReplacement(folder + "/a.rec", "", replacement, error)) _exit(4);
            std::fputs("abandoned\n", replacement.file);
            std::fflush(replacement.file);
            if (ReadFile(folder + "/a.rec") != "n\n") _exit(5);
            platform::AbandonReplacement(replacement);
            if (!platform::BeginReplacement(folder + "/a.rec", "", replacement, error)) _exit(6);
            std::fputs("never committed\n", replacement.file);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(folder + "/a.rec"), "n\n");
    EXPECT_EQ(Entries(folder), 1u);
    chmod(folder.c_str(), 0755);
}

}  // namespace
