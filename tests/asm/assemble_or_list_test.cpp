// Assembling silently, and once more with the listing when that fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "asm/assembler.h"
#include "tests/asm/assemble_fixture.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each case is assembled twice, in separate folders: once listed by the fixture, as the yardstick,
// and once by AssembleOrList. A success must stay silent and a failure must show exactly the
// yardstick's listing, while the line count and the assembled text agree in both.
TEST(AssembleOrList, ListsOnlyAFailureAndOnlyOnce) {
    struct Case {
        const char* name;
        const char* source;
        bool ok;
        bool toText;
    } cases[] = {
        {"success to file", "MOV 0, 1\nJMP -1\n", true, false},
        {"success to text", "MOV 0, 1\nJMP -1\n", true, true},
        {"failure in pass 2 to file", "MOV 0, 1\nMOV 0, #1\nDAT #2\n", false, false},
        {"failure in pass 1 to text", "MOV 0, 1\nloop NOP\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What one assembly, listed, shows and writes.
        asmtest::AssemblyResult single = asmtest::Assemble(c.source, true);

        testsupport::TempDir dir;
        testsupport::WriteFile(dir.File("w.red"), c.source);
        asmtest::ListingCapture captured;
        assembler::AssemblyInput input;
        input.sourceName = dir.File("w.red");
        input.listing = true;  // the helper chooses for itself
        input.sink = captured.Sink();
        // The second argument asks for a file, hence the negation; without it the assembled text
        // comes from RecordText and no w.rec may appear.
        const assembler::AssemblyResult result = assembler::AssembleOrList(input, !c.toText);

        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.lineCount, single.lineCount);
        EXPECT_EQ(captured.text, c.ok ? "" : single.listing);
        // The comparison above would already fail on a doubled listing; counting the end mark
        // tells that fault from a mere difference in text.
        EXPECT_EQ(Occurrences(captured.text, "<==end of assemble"), c.ok ? 0 : 1);
        EXPECT_EQ(captured.pauses, c.ok ? 0 : 1);
        if (c.toText) {
            EXPECT_EQ(assembler::RecordText(result), single.record);
            EXPECT_FALSE(std::filesystem::exists(dir.File("w.rec")));
        } else {
            EXPECT_EQ(testsupport::ReadFile(dir.File("w.rec")), single.record);
        }
    }
}

}  // namespace
