// The assembled warrior file, byte for byte, and what happens when it cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "asm/assembler.h"
#include "tests/asm/assemble_fixture.h"

namespace {

using asmtest::Assemble;

// Assembles the file sourceName into its assembled file beside it.
assembler::AssemblyResult AssembleWarrior(const std::string& sourceName) {
    // No text is passed, so the source has to be on disk under sourceName before this is called;
    // the tests write it first.
    return assembler::AssembleToFile(asmtest::Input(sourceName));
}

TEST(RecordFile, ByteForByte) {
    // The line endings are mixed on purpose: the JMP line ends in LF alone, the others in CR LF,
    // while every expected record line ends in CR LF.
    std::string source =
        "; a comment line writes nothing\r\n"
        "start\tMOV 0, 1\r\n"
        "dat\r\n"
        "\tJMP -1\n"
        "big DAT #-32768, #32767\r\n"
        "END start\r\n";
    std::string expected =
        "   16       0       1   --> 1 : start\tMOV 0, 1\r\n"
        "    5       0       0   --> 2 : dat      \r\n"
        "   65      -1       0   --> 3 : \tJMP -1\r\n"
        "    5  -32768   32767   --> 4 : big DAT #-32768, #32767\r\n"
        "255 1 1\r\n";
    EXPECT_EQ(Assemble(source).record, expected);
}

TEST(RecordFile, OneLineSource) {
    // The source has neither a line ending nor an END, yet the record line gets its CR LF and the
    // closing 255 line is still written.
    EXPECT_EQ(Assemble("MOV 0, 1").record,
              "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
}

TEST(RecordFile, SourceBytesAreCopiedUnchanged) {
    // The bytes above 0x7f stand in a label as well as in the comment, and control bytes end the
    // line. The blank after the label also ends the hex escape, which would otherwise take in the
    // D and A of DAT. The lone operand of DAT becomes the second value, giving 0 and 1, unlike
    // that of JMP above.
    std::string line = "\xe9t\xe9 DAT #1 ; caf\xe9 \x01\x7f";
    asmtest::AssemblyResult result = Assemble(line + "\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.record, "    5       0       1   --> 1 : " + line + "\r\n255 1 1\r\n");
}

TEST(RecordFile, LongLinesAreCutAt255) {
    // The line is 10 + 300 = 310 bytes long, so the record keeps the instruction and 245 of the
    // dashes. The cut falls inside the comment and leaves the operands whole.
    std::string line = "MOV 0, 1 ;" + std::string(300, '-');
    asmtest::AssemblyResult result = Assemble(line + "\r\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.record,
              "   16       0       1   --> 1 : " + line.substr(0, 255) + "\r\n255 1 1\r\n");
}

TEST(RecordFile, NamedAfterTheSourceWithC) {
    EXPECT_EQ(assembler::AssembledName("dir/warrior.red"), "dir/warrior.rec");
}

TEST(RecordFile, ReplacesAnOlderFile) {
    testsupport::TempDir dir;
    // The old content is far longer than the new record, so a write that did not truncate the file
    // would leave a tail of z bytes.
    testsupport::WriteFile(dir.File("w.rec"), std::string(1000, 'z'));
    testsupport::WriteFile(dir.File("w.red"), "MOV 0, 1\n");
    AssembleWarrior(dir.File("w.red"));
    EXPECT_EQ(testsupport::ReadFile(dir.File("w.rec")),
              "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
}

TEST(RecordFileDeathTest, UncreatableFileIsARuntimeError) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("w.red"), "MOV 0, 1\n");
    // A directory already holding the output name makes the file impossible to create, even for a
    // user whom folder permissions do not stop.
    std::filesystem::create_directory(dir.File("w.rec"));
    // The assembly runs in a child process, so its exit does not end the test program. The message
    // is matched as a pattern.
    EXPECT_EXIT(AssembleWarrior(dir.File("w.red")), testing::ExitedWithCode(5),
                "Runtime error 5: cannot create " + dir.File("w.rec"));
}

TEST(RecordFileDeathTest, FullDiskIsARuntimeError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testsupport::TempDir dir;
    std::string source;
    // At 42 bytes or more a record, 2000 instructions come to over 80,000 bytes, more than a usual
    // stream buffer holds.
    for (int i = 0; i < 2000; ++i)
        source += "MOV 0, 1\n";
    testsupport::WriteFile(dir.File("w.red"), source);
    // Opening the link succeeds and writing through it fails for lack of space, which is why the
    // error is 101 here and not the 5 of a file that cannot be created.
    std::filesystem::create_symlink("/dev/full", dir.File("w.rec"));
    EXPECT_EXIT(AssembleWarrior(dir.File("w.red")), testing::ExitedWithCode(101),
                "Runtime error 101: cannot write");
}

// Files of one folder, by name.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to compare reliably with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

struct ToTextRun {
    bool ok = false;
    int16_t lineCount = 0;
    int32_t recordCount = 0;
    std::string outputName;
    std::string text;
    assembler::AssemblyFailure failure;
};

// The assembly in memory of sourceName, or of `text` under that name.
ToTextRun AssembleToText(const std::string& sourceName, const std::string* text = nullptr,
                         assembler::ListingSink sink = {}) {
    ToTextRun run;
    // A sink without a writeText is passed on as null. The address is that of the by-value
    // parameter, which lives until this function returns.
    const assembler::AssemblyResult result = assembler::Assemble(
        asmtest::Input(sourceName, text, {}, sink.writeText != nullptr ? &sink : nullptr));
    // The text is made whether or not the assembly succeeded, so that the output of a failed one
    // can be compared too.
    run.text = assembler::RecordText(result);
    run.ok = result.ok;
    run.lineCount = result.lineCount;
    run.recordCount = static_cast<int32_t>(result.instructions.size());
    run.outputName = assembler::AssembledName(sourceName);
    run.failure = result.failure;
    return run;
}

// Every example and a few sources that fail half-way, by name.
std::vector<std::pair<std::string, std::string>> ComparedSources() {
    std::vector<std::pair<std::string, std::string>> sources = {
        {"bad-mode", "MOV 0, 1\nMOV 0, #1\nDAT #2\n"},
        {"bad-opcode", "MOV 0, 1\nloop NOP\n"},
        {"empty", ""},
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVEX_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".red") continue;
        sources.emplace_back(entry.path().stem().string(),
                             testsupport::ReadFile(entry.path().string()));
    }
    return sources;
}

// The text is the file, byte for byte, for every example and for sources that fail half-way; and
// assembling to text touches no file.
TEST(RecordText, SameBytesAsTheFileAndNoFileWritten) {
    const auto sources = ComparedSources();
    // Three sources are built in, so this demands at least 12 examples and keeps the loop from
    // passing on almost nothing.
    ASSERT_GE(sources.size(), 15u);
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        // Two folders keep the .rec file of the disk run out of the listing that shows the memory
        // run wrote nothing.
        testsupport::TempDir onDisk, inMemory;
        testsupport::WriteFile(onDisk.File(name + ".red"), source);
        testsupport::WriteFile(inMemory.File(name + ".red"), source);

        const assembler::AssemblyResult file = AssembleWarrior(onDisk.File(name + ".red"));
        bool fileOk = file.ok;
        int16_t fileLineCount = file.lineCount;
        int32_t fileRecordCount = static_cast<int32_t>(file.instructions.size());

        ToTextRun run = AssembleToText(inMemory.File(name + ".red"));
        EXPECT_EQ(run.text, testsupport::ReadFile(onDisk.File(name + ".rec")));
        EXPECT_EQ(run.ok, fileOk);
        EXPECT_EQ(run.lineCount, fileLineCount);
        EXPECT_EQ(run.recordCount, fileRecordCount);
        EXPECT_EQ(run.outputName, inMemory.File(name + ".rec"));
        EXPECT_EQ(FolderNames(inMemory.path), std::vector<std::string>{name + ".red"});
    }
}

TEST(RecordText, LeavesAnOlderFileAloneAndTheNextAssemblyWritesItAgain) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("w.rec"), "older");
    testsupport::WriteFile(dir.File("w.red"), "MOV 0, 1\n");
    const std::string expected = "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n";
    EXPECT_EQ(AssembleToText(dir.File("w.red")).text, expected);
    // This has to come before the next assembly, which replaces the old content.
    EXPECT_EQ(testsupport::ReadFile(dir.File("w.rec")), "older");
    AssembleWarrior(dir.File("w.red"));
    EXPECT_EQ(testsupport::ReadFile(dir.File("w.rec")), expected);
}

TEST(RecordText, NeedsNoWritableFolder) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("w.red"), "MOV 0, 1\n");
    std::filesystem::create_directory(dir.File("w.rec"));  // a file of that name cannot be made
    ToTextRun run = AssembleToText(dir.File("w.red"));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.text, "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
}

// A source read from a text assembles as the same bytes in a file do: the assembled text, the
// listing, the line count and the failure; no source file is needed, and none is read.
TEST(SourceText, AssemblesAsTheFileDoes) {
    auto sources = ComparedSources();
    // Nothing defines y, so the fourth line fails after an EQU, a good instruction and a blank
    // line.
    sources.emplace_back("second-pass-failure", "x EQU 1\r\nDAT #x\r\n\r\nMOV 0, 1+y\r\n");
    // A line beyond the 255-byte cut is followed by a refused one that has no line ending.
    sources.emplace_back("long-line", "MOV 0, 1 ;" + std::string(300, '-') + "\nMOV 0, #1");
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        asmtest::AssemblyResult file = Assemble(source, true);

        testsupport::TempDir dir;
        testsupport::WriteFile(dir.File(name + ".red"), "MOV 0, 1\n");  // not what is assembled
        asmtest::ListingCapture captured;
        ToTextRun run = AssembleToText(dir.File(name + ".red"), &source, captured.Sink());
        const assembler::AssemblyFailure& failure = run.failure;
        const std::string& listing = captured.text;
        EXPECT_EQ(run.text, file.record);
        EXPECT_EQ(listing, file.listing);
        EXPECT_EQ(run.ok, file.ok);
        EXPECT_EQ(run.lineCount, file.lineCount);
        EXPECT_EQ(failure.line, file.failure.line);
        EXPECT_EQ(failure.column, file.failure.column);
        EXPECT_EQ(failure.reason, file.failure.reason);
        EXPECT_EQ(run.outputName, dir.File(name + ".rec"));
    }
}

TEST(SourceText, WritesTheFileNamedAfterTheSourceName) {
    testsupport::TempDir dir;
    const std::string source = "MOV 0, 1\n";
    EXPECT_TRUE(assembler::AssembleToFile(asmtest::Input(dir.File("absent.red"), &source)).ok);
    EXPECT_EQ(testsupport::ReadFile(dir.File("absent.rec")),
              "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
    // The source name is used only to derive the output name: absent.red is neither needed nor
    // created.
    EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"absent.rec"});
}

}  // namespace
