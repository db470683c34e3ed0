// The listing of whole assemblies, compared with the expected text line by line.
#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "platform/keyboard.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "tests/asm/assemble_fixture.h"

namespace {

using asmtest::Assemble;

// One source with the exact listing it must give. The listing is compared as a whole string, so a
// single missing blank or line end fails the case; name only labels the failure message.
struct ListingCase {
    const char* name;
    const char* source;
    const char* listing;
};

// In pass 1 the number before a line is that of the next instruction, so a comment or an EQU
// shares its number with the instruction after it; pass 2 numbers the instructions alone. In the
// success case JMP is instruction 2 and start is instruction 1, so start prints as 1 - 2 = -1,
// while size is replaced by 3. In the substitution case top is used on its own line, so top+1 is
// shown as 0+1.
const ListingCase listingCases[] = {
    {"success",
     "; demo\n"
     "start   MOV  0, 1\n"
     "size    EQU  3\n"
     "\tJMP  start, <size\n"
     "        END  start\n",
     "\n\n<==pass1\n\n"
     " 1 : ; demo\n"
     " 1 : start   MOV  0, 1\n"
     " 2 : size    EQU  3\n"
     " 2 : \tJMP  start, <size\n"
     " 3 :         END  start\n"
     "\n"
     "<==pass2\n\n"
     " 1: start            MOV   $    0   ,   $    1\n"
     " 2:                  JMP   $   -1   ,   <    3\n"
     "<==end of assemble\n"},
    {"bad expression",
     "start   MOV  0, 1\n"
     "        DAT  #x\n",
     "\n\n<==pass1\n\n"
     " 1 : start   MOV  0, 1\n"
     " 2 :         DAT  #x\n"
     "\n"
     "<==pass2\n\n"
     " 1: start            MOV   $    0   ,   $    1\n"
     " 2:                  DAT   #    0 x   <== bad expression\n"
     " x \n"
     " ^\n"
     "<==end of assemble\n"},
    {"evaluator error after substitution", "top     JMP  (top+1, 0\n",
     "\n\n<==pass1\n\n"
     " 1 : top     JMP  (top+1, 0\n"
     "\n"
     "<==pass2\n\n"
     " 1: top              JMP  (top+1   <== bad expression\n"
     " (0+1 \n"
     "      ^\n"
     "<==end of assemble\n"},
    {"bad addressing mode", "MOV 0, #1\n",
     "\n\n<==pass1\n\n"
     " 1 : MOV 0, #1\n"
     "\n"
     "<==pass2\n\n"
     " 1:                  MOV   $    0   ,   #    1<== bad addressing mode\n"
     "<==end of assemble\n"},
    {"bad opcode", "MOV 0, 1\nloop NOP\nDAT #0\n",
     "\n\n<==pass1\n\n"
     " 1 : MOV 0, 1\n"
     " 2 : loop NOP  <== bad opcode\n"
     "<==end of assemble\n"},
    {"duplicate label leaves the line open", "a DAT #0\na DAT #1\n",
     "\n\n<==pass1\n\n"
     " 1 : a DAT #0\n"
     " 2 : a DAT #1  <== label alredy exists<==end of assemble\n"},
    {"duplicate EQU", "x EQU 1\nDAT #x\nx EQU 2\nDAT #x\n",
     "\n\n<==pass1\n\n"
     " 1 : x EQU 1\n"
     " 1 : DAT #x\n"
     " 2 : x EQU 2\n"
     " 2 : DAT #x\n"
     "\n"
     "<==pass2\n\n"
     " 1:                  DAT   #    0   ,   #    1\n"
     "  <== label alredy exists<==end of assemble\n"},
    {"short line", "dat\n",
     "\n\n<==pass1\n\n"
     " 1 : dat      \n"
     "\n"
     "<==pass2\n\n"
     " 1:                  DAT   #    0   ,   #    0\n"
     "<==end of assemble\n"},
};

TEST(Listing, WholeTextOfAnAssembly) {
    for (const ListingCase& c : listingCases) {
        SCOPED_TRACE(c.name);
        asmtest::AssemblyResult result = Assemble(c.source, true);
        EXPECT_EQ(result.listing, c.listing);
        // A failed run pauses once, with the report shown and before the closing line.
        EXPECT_EQ(result.pauses, result.ok ? 0 : 1);
        // substr throws for a position past the end, so a pauseAt beyond the listing must not
        // reach it. A position equal to the size gives an empty string, which fails the
        // comparison.
        if (!result.ok && result.pauseAt <= result.listing.size()) {
            EXPECT_EQ(result.listing.substr(result.pauseAt), "<==end of assemble\n");
        }
    }
}

TEST(Listing, TooManyLabelsEndsTheLine) {
    std::string source;
    // Counting from 0 through 100 gives 101 labels, each on its own DAT, so l100 stands on
    // instruction 101.
    for (int i = 0; i <= 100; ++i)
        source += "l" + std::to_string(i) + " DAT #0\n";
    std::string listing = Assemble(source, true).listing;
    EXPECT_NE(listing.find("101 : l100 DAT #0  <== too many labels\n<==end of assemble\n"),
              std::string::npos);
}

TEST(Listing, NothingWithoutTheListing) {
    EXPECT_EQ(Assemble("MOV 0, #1\n", false).listing, "");
    EXPECT_EQ(Assemble("MOV 0, 1\n", false).listing, "");
}

TEST(Listing, PausesOnlyAfterAFailedListedRun) {
    platform::keyscript::Use();  // a keyboard someone could press, with no key scripted
    EXPECT_EQ(Assemble("MOV 0, #1\n", true).pauses, 1);
    EXPECT_EQ(Assemble("MOV 0, #1\n", false).pauses, 0);
    EXPECT_EQ(Assemble("MOV 0, 1\n", true).pauses, 0);
    // Waiting for a key is the sink's business: the assembler itself reads none, even from a
    // keyboard that someone could press.
    EXPECT_EQ(platform::keyscript::Reads(), 0);
    // EXPECT does not leave the test, so this call is reached even when a check above has failed.
    platform::UseKeyboard(nullptr);
}

// The context is the address of the std::string put first in the ListingSink, and the cast is
// valid only while the sink and both callbacks agree on that type.
void PlainText(void* context, std::string_view text) {
    *static_cast<std::string*>(context) += text;
}
void PlainEnd(void* context) {
    *static_cast<std::string*>(context) += '\n';
}

TEST(Listing, ASinkWithoutAPauseGoesStraightOn) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("w.red"), "MOV 0, #1\n");
    std::string plainListing;
    // Only the context and two callbacks are given; what follows them in the sink keeps its
    // default, and that is how it comes to have no pause. plainListing has to outlive the
    // assembly, which writes through its address.
    const assembler::ListingSink plain = {&plainListing, PlainText, PlainEnd};
    const assembler::AssemblyResult result =
        assembler::AssembleToFile(asmtest::Input(dir.File("w.red"), nullptr, {}, &plain));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(plainListing.find("<== bad addressing mode\n<==end of assemble\n"), std::string::npos)
        << plainListing;
}

}  // namespace
