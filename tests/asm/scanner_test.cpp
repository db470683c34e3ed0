// Cutting source lines into label, opcode and operands, and reading them from a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "asm/assembly_state.h"
#include "tests/asm/assemble_fixture.h"

namespace {

// Checks the path of a source line from the file or text to its separate fields. ParseSourceLine
// and its helpers ScanUntil and OpcodeIndex are tested on plain strings, with ScanCase holding a
// line and the six fields expected from it. ReadSourceLine is tested through an AssemblyState made
// by SourceState, which keeps the reading position and the line number between calls. An empty
// string marks the end of the source, and the read after it starts again at the first line.
struct ScanCase {
    const char* line;
    const char* label;
    const char* opcode;
    char aMode;
    const char* aText;
    char bMode;
    const char* bText;
};

// Opcodes come out in upper case, and an operand without a mode character gets '$'. A missing B is
// "#0"; the single operand of DAT goes to B and its A becomes "#0". With a comma, spaces stay
// inside an operand, "0 + 1"; without one the first space divides, so "1 + 2" gives "1" and "+ 2".
// A first word that is no opcode or END is taken as a label, even one like MOVE: in "MOVE x, 1"
// the opcode is then "X," and A is "1".
const ScanCase scanCases[] = {
    {"loop: MOV 0, 1", "loop", "MOV", '$', "0", '$', "1"},
    {"  mov #0,@1 ; copy", "", "MOV", '#', "0", '@', "1"},
    {"MOV 0 + 1, 2", "", "MOV", '$', "0 + 1", '$', "2"},
    {"DAT 1 + 2", "", "DAT", '$', "1", '$', "+ 2"},
    {"DAT #5", "", "DAT", '#', "0", '#', "5"},
    {"DAT 5", "", "DAT", '#', "0", '$', "5"},
    {"DAT", "", "DAT", '#', "0", '#', "0"},
    {"JMP 5;back", "", "JMP", '$', "5", '#', "0"},
    {"END", "", "END", '$', "", '#', "0"},
    {"end start", "", "END", '$', "start", '#', "0"},
    {"      ", "", "", '$', "", '#', "0"},
    {"; only a comment", "", "", '$', "", '#', "0"},
    {"; x, y", "", "", '$', "", '#', "0"},
    {"MOVE 0, 1", "MOVE", "", '$', "", '#', "0"},
    {"MOVE x, 1", "MOVE", "X,", '$', "1", '#', "0"},
    {"EQU 5", "EQU", "", '$', "", '#', "0"},
    {"size equ 10", "size", "EQU", '$', "10", '#', "0"},
    {"x EQU 2 * 3", "x", "EQU", '$', "2", '$', "3"},
    {"x EQU 2*3", "x", "EQU", '$', "2*3", '#', "0"},
    {"End", "", "END", '$', "", '#', "0"},
    {"\tmov\t0,\t1", "", "MOV", '$', "0", '$', "1"},
    {"label", "label", "", '$', "", '#', "0"},
    {"12 lbl: jmp $lbl", "lbl", "JMP", '$', "lbl", '#', "0"},
    {"MOV 0 1", "", "MOV", '$', "0", '$', "1"},
    {"mov <-2, .@3", "", "MOV", '<', "-2", '@', "3"},
    {"spl (a+1)*2 , b ; c, d", "", "SPL", '$', "(a+1)*2", '$', "b"},
    {"a:b MOV 0", "a", "B", '$', "MOV", '$', "0"},
    {"x\xe9y DAT 1", "x\xe9y", "DAT", '#', "0", '$', "1"},
};

TEST(ParseSourceLine, CutsLinesIntoSixFields) {
    for (const ScanCase& c : scanCases) {
        SCOPED_TRACE(c.line);
        const assembler::SourceLineParts parsed = assembler::ParseSourceLine(c.line);
        EXPECT_EQ(parsed.label, c.label);
        EXPECT_EQ(parsed.opcode, c.opcode);
        EXPECT_EQ(parsed.aMode, c.aMode);
        EXPECT_EQ(parsed.aText, c.aText);
        EXPECT_EQ(parsed.bMode, c.bMode);
        EXPECT_EQ(parsed.bText, c.bText);
    }
}

TEST(ParseSourceLine, KnowsTheColumnsOfTheFields) {
    // Columns count characters from 1 and a tab counts as one, so in "\tJMP\t<x" the opcode is at
    // 2 and the operand at 6. An operand that is only a mode character still has a column, as "JMP
    // #" shows with 5, while one filled in by default has 0.
    const struct {
        const char* line;
        int label, opcode, a, b;  // 0: no such field in the line
    } cases[] = {
        {"loop: MOV 0, 1", 1, 7, 11, 14},
        {"  mov #0,@1 ; copy", 0, 3, 7, 10},  // an operand starts at its mode character
        {"\tJMP\t<x", 0, 2, 6, 0},
        {"12 lbl: jmp $lbl", 4, 9, 14, 0},
        {"DAT 5", 0, 1, 0, 5},  // the one operand of DAT is its B
        {"DAT", 0, 1, 0, 0},
        {"JMP #", 0, 1, 5, 0},
        {"label", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const assembler::SourceLineParts parsed = assembler::ParseSourceLine(c.line);
        EXPECT_EQ(parsed.labelColumn, c.label);
        EXPECT_EQ(parsed.opcodeColumn, c.opcode);
        EXPECT_EQ(parsed.aColumn, c.a);
        EXPECT_EQ(parsed.bColumn, c.b);
    }
}

TEST(ParseSourceLine, LeavesTheCallersLineAlone) {
    // The line is needed unchanged after parsing, since an instruction also keeps its source line,
    // tabs included.
    std::string line = "\tMOV 0, 1";
    (void)assembler::ParseSourceLine(line);
    EXPECT_EQ(line, "\tMOV 0, 1");
}

TEST(OpcodeIndex, KnowsTheElevenUpperCaseNamesOnly) {
    // The index is the place in the opcode order, from DAT at 0 to SPL at 10. The lookup is exact:
    // lower case gives -1, so the name has to be in upper case first, as ParseSourceLine returns
    // it.
    EXPECT_EQ(assembler::OpcodeIndex("DAT"), 0);
    EXPECT_EQ(assembler::OpcodeIndex("SLT"), 9);
    EXPECT_EQ(assembler::OpcodeIndex("SPL"), 10);
    for (const char* other : {"EQU", "END", "mov", "MOVE", "", "MO"})
        EXPECT_EQ(assembler::OpcodeIndex(other), -1) << other;
}

TEST(ScanUntil, StopsAtTheStopSetOrSemicolon) {
    std::string line = "ab:cd;ef";
    // Positions count from 1, and the call moves the variable to the character that stopped it.
    int16_t position = 1;
    EXPECT_EQ(assembler::ScanUntil(line, position, ":"), "ab");
    EXPECT_EQ(position, 3);
    // The stop character is not consumed. Without this step the next scan would begin on the colon
    // at 3 and stop there at once.
    ++position;
    EXPECT_EQ(assembler::ScanUntil(line, position, ":"), "cd");
    EXPECT_EQ(position, 6);
    position = 7;
    // With an empty stop set only a semicolon or the end of the line stops the scan; at the end
    // the position is one past the last character, 9 for these eight.
    EXPECT_EQ(assembler::ScanUntil(line, position, ""), "ef");
    EXPECT_EQ(position, 9);
}

// The state of an assembly of the file `sourceName`, or of `text` when given.
assembler::AssemblyState SourceState(const std::string& sourceName,
                                     const std::string* text = nullptr) {
    assembler::AssemblyState state;
    assembler::BeginAssembly(state, asmtest::Input(sourceName, text));
    return state;
}

std::vector<std::string> ReadLinesToTheEnd(assembler::AssemblyState& state) {
    std::vector<std::string> lines;
    // An empty result can serve as the end mark because a blank line is returned as six spaces,
    // never as an empty string.
    for (std::string line = assembler::ReadSourceLine(state); !line.empty();
         line = assembler::ReadSourceLine(state)) {
        lines.push_back(line);
        // The number counts lines from 1 and includes blank ones, so it equals the lines gathered
        // so far.
        EXPECT_EQ(state.sourceLineNumber, static_cast<int>(lines.size()));
    }
    return lines;
}

// The lines of `bytes` read from a file; read from the same bytes as a text, they must be the
// same lines.
std::vector<std::string> ReadAllLines(const std::string& bytes) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("lines.red"), bytes);
    assembler::AssemblyState file = SourceState(dir.File("lines.red"));
    std::vector<std::string> lines = ReadLinesToTheEnd(file);
    // The name belongs to no file, so the lines can come only from the text.
    assembler::AssemblyState text = SourceState(dir.File("not-there.red"), &bytes);
    EXPECT_EQ(ReadLinesToTheEnd(text), lines);
    return lines;
}

TEST(ReadSourceLine, HandlesLineEndsShortAndLongLines) {
    std::string longLine(300, 'x');
    std::vector<std::string> lines =
        ReadAllLines("dat\r\nMOV 0, 1\n\r\n\nab\tc\r\n" + longLine + "\r\nlast");
    // Lines of up to three characters get six spaces added, so "dat" grows to nine characters
    // while "last" with four stays as it is. The 300 characters are cut to 255 and the rest is
    // dropped, not returned as a further line.
    std::vector<std::string> expected = {
        "dat      ", "MOV 0, 1", "      ", "      ", "ab\tc", std::string(255, 'x'), "last"};
    EXPECT_EQ(lines, expected);
}

TEST(ReadSourceLine, KeepsExactly255CharactersBeforeACrLf) {
    std::string line(255, 'y');
    // The first line fills the limit exactly, and its line end must not turn into an extra line;
    // the second is one character too long and loses its z, so both read the same.
    std::vector<std::string> lines = ReadAllLines(line + "\r\n" + line + "z\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], line);
}

TEST(ReadSourceLine, StartsAgainAfterTheEnd) {
    EXPECT_EQ(ReadAllLines("").size(), 0u);
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("again.red"), "one\ntwo\n");
    assembler::AssemblyState state = SourceState(dir.File("again.red"));
    // The second round needs no rewind: reading the end mark has already put the source back at
    // its start.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(assembler::ReadSourceLine(state), "one      ");
        EXPECT_EQ(assembler::ReadSourceLine(state), "two      ");
        EXPECT_EQ(assembler::ReadSourceLine(state), "");
    }
}

TEST(ReadSourceLine, TextStartsAgainAfterTheEndAndAfterARewind) {
    const std::string first = "one\ntwo", second = "three\n";
    assembler::AssemblyState state = SourceState("first.red", &first);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(assembler::ReadSourceLine(state), "one      ");
        EXPECT_EQ(assembler::ReadSourceLine(state), "two      ");
        EXPECT_EQ(state.sourceLineNumber, 2);
        EXPECT_EQ(assembler::ReadSourceLine(state), "");
    }
    EXPECT_EQ(assembler::ReadSourceLine(state), "one      ");  // a pass stopped half-way
    // The end mark was not reached this time, so without the rewind the next line would be "two".
    // The line number starts over as well.
    assembler::RewindSource(state);
    EXPECT_EQ(assembler::ReadSourceLine(state), "one      ");
    EXPECT_EQ(state.sourceLineNumber, 1);
    // Another text, in an assembly of its own.
    assembler::AssemblyState other = SourceState("second.red", &second);
    EXPECT_EQ(assembler::ReadSourceLine(other), "three");
    EXPECT_EQ(other.sourceLineNumber, 1);
    // A file.
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("file.red"), "four\n");
    assembler::AssemblyState file = SourceState(dir.File("file.red"));
    EXPECT_EQ(assembler::ReadSourceLine(file), "four");
}

// A source that cannot be had is a result, not an end of the program: nothing is assembled or
// listed, and the reason gives the run-time error that the command line and the menu end with.
TEST(ReadSourceLineDeathTest, MissingFileIsAResultAndItsRuntimeError) {
    testsupport::TempDir dir;
    // An ordinary file, used below as if it were a folder in "file/x.red".
    testsupport::WriteFile(dir.File("file"), "");
    std::filesystem::create_directory(dir.File("folder.red"));
    struct Case {
        std::string name;
        int code;
        std::string message;
    };
    // Each kind of failure has its own code: 2 for no such file, 3 for a path that leads through a
    // file, 5 for a folder in place of a file.
    for (const Case& c : {Case{dir.File("missing.red"), 2, "Runtime error 2: cannot open "},
                          Case{dir.File("file/x.red"), 3, "Runtime error 3"},
                          Case{dir.File("folder.red"), 5, "Runtime error 5: cannot read "}}) {
        SCOPED_TRACE(c.name);
        assembler::AssemblyState state = SourceState(c.name);
        // This is also what the end of a source gives, so the empty string alone does not tell an
        // unreadable source from an empty one; SourceUnread on the result does.
        EXPECT_EQ(assembler::ReadSourceLine(state), "");
        assembler::AssemblyInput input;
        input.sourceName = c.name;
        input.listing = true;
        const assembler::AssemblyResult result = assembler::Assemble(input);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(assembler::SourceUnread(result));
        EXPECT_TRUE(result.listing.empty());
        // The message for code 3 carries no file name.
        const std::string message = c.code == 3 ? c.message : c.message + c.name;
        // The call ends its process, so it runs in a child process, where the exit code and the
        // error output are checked.
        EXPECT_EXIT(assembler::EndIfSourceUnread(c.name, result),
                    testing::ExitedWithCode(c.code), message);
    }
}

}  // namespace
