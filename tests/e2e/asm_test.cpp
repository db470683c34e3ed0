// korvex -A: assembling a warrior source from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::WriteFile;

testsupport::ProgramResult AssembleCommand(const testsupport::TempDir& dir,
                                           const std::string& name) {
    // Runs in the test's own directory, so names stay relative and messages show them without a
    // path.
    return RunProgram(testsupport::ProgramPath("korvex"), {"-A", name}, dir.path);
}

TEST(asm_command, SuccessWritesTheFileAndSaysSo) {
    testsupport::TempDir dir;
    WriteFile(dir.File("imp.red"), "; imp\r\n\tMOV 0, 1\r\n");
    testsupport::ProgramResult result = AssembleCommand(dir, "imp.red");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "imp.red: 1 instruction written to imp.rec\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir.File("imp.rec")),
              "   16       0       1   --> 1 : \tMOV 0, 1\r\n255 1 1\r\n");
}

TEST(asm_command, FailurePrintsTheListing) {
    testsupport::TempDir dir;
    // JMP does not accept an immediate operand. The error appears in pass 2, after pass 1 has
    // listed both lines.
    WriteFile(dir.File("bad.red"), "MOV 0, 1\nJMP #1\n");
    testsupport::ProgramResult result = AssembleCommand(dir, "bad.red");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "\n\n<==pass1\n\n"
              " 1 : MOV 0, 1\n"
              " 2 : JMP #1\n"
              "\n"
              "<==pass2\n\n"
              " 1:                  MOV   $    0   ,   $    1\n"
              " 2:                  JMP   #    1<== bad addressing mode\n"
              "<==end of assemble\n");
    EXPECT_NE(result.err.find("bad.red"), std::string::npos);
    // The lines before the error and the closing line, which the loader refuses by status.
    EXPECT_EQ(ReadFile(dir.File("bad.rec")),
              "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
}

TEST(asm_command, BadNamesWriteNothing) {
    testsupport::TempDir dir;
    WriteFile(dir.File("warrior.txt"), "MOV 0, 1\n");
    WriteFile(dir.File("upper.RED"), "MOV 0, 1\n");
    std::filesystem::create_directory(dir.File("folder.red"));
    for (const char* name : {"missing.red", "warrior.txt", "upper.RED", "folder.red", ""}) {
        SCOPED_TRACE(name);
        testsupport::ProgramResult result = AssembleCommand(dir, name);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(name), std::string::npos);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_NE(entry.path().extension(), ".rec") << entry.path();
    // From imp.red to imp.rec the last letter changes; the same change to warrior.txt gives
    // warrior.txc, which the search for .rec above would miss.
    EXPECT_FALSE(std::filesystem::exists(dir.File("warrior.txc")));
}

TEST(asm_command, AwkwardBytesAssemble) {
    testsupport::TempDir dir;
    std::string longComment(240, '\xb0');
    // The label holds a byte above 127 and is used again by JMP, the line ends are mixed, and the
    // file closes with the DOS end-of-file byte. Two instructions in the summary mean that neither
    // the first line nor that last byte was counted as one.
    WriteFile(dir.File("odd.red"),
              "\xef\xbb\xbf; starts with a byte order mark\r\n"
              "caf\xe9\tMOV\t0,\t1 ;" +
                  longComment + "\r\n" + "\tJMP caf\xe9\n" + "\x1a");
    testsupport::ProgramResult result = AssembleCommand(dir, "odd.red");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "odd.red: 2 instructions written to odd.rec\n");
}

// The assembled file must never be the source by another name: nothing is written and the source
// stays whole.
TEST(asm_command, AssembledFileThatIsTheSourceIsRefused) {
    // A symbolic link shows up when its path is resolved. A hard link is a second name for the
    // same file, which comparing paths cannot tell, so both are tried.
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        testsupport::TempDir dir;
        const std::string source = "; a warrior\r\nMOV 0, 1\r\n";
        WriteFile(dir.File("p.red"), source);
        if (symbolic) {
            // A relative target is looked up from the directory that holds the link, not from the
            // working directory.
            std::filesystem::create_symlink("p.red", dir.File("p.rec"));
        } else {
            std::filesystem::create_hard_link(dir.File("p.red"), dir.File("p.rec"));
        }
        const testsupport::ProgramResult result = AssembleCommand(dir, "p.red");
        EXPECT_EQ(result.exitCode, 5);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Runtime error 5: cannot create p.rec: it is the source file itself\n");
        EXPECT_EQ(ReadFile(dir.File("p.red")), source);
        // The source and its link are the two entries: no other file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

// A write that fails half way (the file size limit, a full device) says why and leaves the
// assembled file of the last good assembly as it was, with no temporary file beside it.
TEST(asm_command, FailedWriteKeepsTheOldAssembledFile) {
    testsupport::TempDir dir;
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += "mov 0, 1\r\n";
    WriteFile(dir.File("big.red"), big);
    ASSERT_EQ(AssembleCommand(dir, "big.red").exitCode, 0);
    const std::string good = ReadFile(dir.File("big.rec"));
    // The limit of one block is far below what 2000 instructions need. Going over it raises XFSZ,
    // which by default ends the program; the trap ignores the signal, and it stays ignored across
    // exec, so the write fails with an error that can be reported. The shell takes the program's
    // path as $0, and exec makes the exit code the program's own.
    const testsupport::ProgramResult limited =
        RunProgram("/bin/sh",
                   {"-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" -A big.red",
                    testsupport::ProgramPath("korvex")},
                   dir.path);
    EXPECT_EQ(limited.exitCode, 101);
    EXPECT_EQ(limited.err, "Runtime error 101: cannot write big.rec: File too large\n");
    EXPECT_EQ(ReadFile(dir.File("big.rec")), good);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

    // /dev/full can be opened for writing but fails each write as a full device does, so the error
    // comes without filling a disk.
    std::filesystem::create_symlink("/dev/full", dir.File("full.rec"));
    WriteFile(dir.File("full.red"), big);
    const testsupport::ProgramResult full = AssembleCommand(dir, "full.red");
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_EQ(full.err, "Runtime error 101: cannot write full.rec: No space left on device\n");
}

}  // namespace
