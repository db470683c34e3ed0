// What an assembly gives besides the assembled file: the labels, the instructions with their
// listing lines, the listing kept in the result, the word at fault; and assemblies at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "asm/assembler.h"
#include "tests/asm/assemble_fixture.h"

namespace {

// Assembles small sources held in memory and checks what the result carries beside the record:
// label indexes, listing lines, the word at fault. AssembleText serves the tests of a single
// assembly, and the fixture's Assemble supplies the record and the sink's listing to compare with.
// The thread test flattens each result to one string with Everything, first in sequence and then
// from several threads, and expects equal strings.
assembler::AssemblyResult AssembleText(const std::string& source, bool listing = false) {
    assembler::AssemblyInput input = asmtest::Input("w.red", &source);
    input.listing = listing;
    return assembler::Assemble(input);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(AssemblyResult, LabelsWithTheInstructionsTheyName) {
    const assembler::AssemblyResult result = AssembleText(
        "start   MOV 0, 1\n"
        "step    EQU 3\n"
        "alone\n"
        "        ADD #step, alone\n"
        "abcdefghijklmnopq DAT #0\n"
        "fin     END start\n");
    ASSERT_TRUE(result.ok);
    // Indexes count instruction slots from 1. A label alone on its line names the next
    // instruction, so alone is 2 like the ADD below it. The 17 characters of abcdefghijklmnopq are
    // cut to 15, and fin is 4 because END has a slot after the three instructions.
    const std::vector<std::pair<std::string, int>> expected = {
        {"start", 1}, {"alone", 2}, {"abcdefghijklmno", 3}, {"fin", 4}};
    std::vector<std::pair<std::string, int>> labels;
    for (const assembler::Label& label : result.labels)
        labels.emplace_back(label.name, label.index);
    EXPECT_EQ(labels, expected);  // EQU names are no labels
    EXPECT_EQ(result.start, 1);
}

TEST(AssemblyResult, InstructionsAreTheRecordsOfTheFile) {
    const std::string source = "a DAT #0\nEND b\nb MOV 0, 1 ; copy\n\tJMP a\n";
    const assembler::AssemblyResult result = AssembleText(source);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.instructions.size(), 3u);
    // The numbers are slots, so END at 2 leaves a gap between 1 and 3. A label operand is relative
    // to its own instruction: JMP a stands at 4 and a at 1, which gives 1 - 4 = -3.
    const struct {
        int code, a, b, number;
        const char* line;
    } expected[] = {{5, 0, 0, 1, "a DAT #0"},
                    {16, 0, 1, 3, "b MOV 0, 1 ; copy"},
                    {65, -3, 0, 4, "\tJMP a"}};  // END takes a slot
    for (size_t i = 0; i < 3; ++i) {
        const assembler::Instruction& instruction = result.instructions[i];
        EXPECT_EQ(instruction.code, expected[i].code) << i;
        EXPECT_EQ(instruction.a, expected[i].a) << i;
        EXPECT_EQ(instruction.b, expected[i].b) << i;
        EXPECT_EQ(instruction.number, expected[i].number) << i;
        EXPECT_EQ(instruction.sourceLine, expected[i].line) << i;
        EXPECT_EQ(instruction.listingLine, -1) << i;  // nothing listed
    }
    EXPECT_EQ(result.start, 3);
    EXPECT_EQ(result.lineCount, 4);
    EXPECT_EQ(asmtest::Assemble(source).record, assembler::RecordText(result));
}

// Kept in the result, the listing is what a sink receives, line by line, and every instruction
// knows its line of the second pass.
TEST(AssemblyResult, KeptListingIsTheSinksListing) {
    // The second source fails on the unknown x and the third on its repeated label, so the
    // listings of stopped assemblies are compared too.
    const char* sources[] = {
        "; demo\nstart   MOV  0, 1\nsize    EQU  3\n\tJMP  start, <size\n        END  start\n",
        "start   MOV  0, 1\n        DAT  #x\n",
        "a DAT #0\na DAT #1\n",
        "x EQU 1\nDAT #x\nx EQU 2\nDAT #x\n",
    };
    for (const std::string source : sources) {
        SCOPED_TRACE(source);
        asmtest::AssemblyResult sunk = asmtest::Assemble(source, true);
        const assembler::AssemblyResult kept = AssembleText(source, true);
        EXPECT_EQ(Joined(kept.listing), sunk.listing);
        EXPECT_EQ(kept.ok, sunk.ok);
        for (const assembler::Instruction& instruction : kept.instructions) {
            // A failed check must leave the test here: the value is used as an index below, and
            // -1, the mark of an unlisted instruction, would read outside the vector.
            ASSERT_GE(instruction.listingLine, 0);
            ASSERT_LT(static_cast<size_t>(instruction.listingLine), kept.listing.size());
            const std::string& line = kept.listing[instruction.listingLine];
            const std::string number = std::to_string(instruction.number);
            // The number is right-aligned in two columns before the colon, so 1 becomes " 1:". The
            // padding is an unsigned subtraction and needs numbers below 100.
            EXPECT_EQ(line.substr(0, 3), std::string(2 - number.size(), ' ') + number + ":");
        }
    }
    // The second pass's instruction lines of the demo, as the listing test has them.
    const assembler::AssemblyResult demo = AssembleText(sources[0], true);
    // The EQU and END lines make no instruction, which leaves two. Their listingLine values can
    // index the listing unchecked, as the loop has tested them for this same source.
    ASSERT_EQ(demo.instructions.size(), 2u);
    EXPECT_EQ(demo.listing[demo.instructions[0].listingLine],
              " 1: start            MOV   $    0   ,   $    1");
    EXPECT_EQ(demo.listing[demo.instructions[1].listingLine],
              " 2:                  JMP   $   -1   ,   <    3");
}

TEST(AssemblyFailure, TheWordAtFault) {
    std::string tooMany;
    // The bound is inclusive and makes 101 labels, l0 to l100; the last case expects the first
    // hundred to fit and l100 to be the word at fault.
    for (int i = 0; i <= 100; ++i)
        tooMany += "l" + std::to_string(i) + " DAT #0\n";
    const struct {
        std::string source;
        const char* word;
    } cases[] = {
        {"MOV 0, 1\nloop nop\n", "nop"},  // as written
        {"a DAT #0\n\n  a DAT #1\n", "a"},
        {"start MOV 0, 1\n        DAT  #x\n", "x"},
        {"MOV (1+2, 0\n", "(1+2"},
        {"; c\n\nMOV 0, #1\n", "#1"},
        {"JMP #1\n", "#1"},
        {"END 1/0\n", "1/0"},
        {tooMany, "l100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const assembler::AssemblyResult result = AssembleText(c.source);
        EXPECT_FALSE(result.ok);
        // The word keeps its spelling in the source. A mode that is not allowed is given with its
        // mode character, "#1", an undefined name without it, "x".
        EXPECT_EQ(result.failure.word, c.word);
    }
    EXPECT_EQ(AssembleText("MOV 0, 1\n").failure.word, "");
}

// Everything an assembly gives, to compare two assemblies of one source.
std::string Everything(const assembler::AssemblyResult& result) {
    // A field has to be joined here for the thread test to compare it.
    std::string text = assembler::RecordText(result) + Joined(result.listing);
    for (const assembler::Label& label : result.labels)
        text += label.name + "=" + std::to_string(label.index) + "\n";
    return text + result.failure.reason + std::to_string(result.lineCount);
}

// Assemblies hold no state outside their call: many at once on threads, each with its own
// defines, give what they give one after the other.
TEST(Assemble, AtOnceOnThreadsAsOneAfterTheOther) {
    std::vector<std::string> sources = {"MOV 0, 1\nloop NOP\n", "DAT #n\nDAT #size\n",
                                        "x EQU 1\nDAT #x\nx EQU 2\n"};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVEX_SOURCE_DIR) + "/examples"))
        if (entry.path().extension() == ".red")
            sources.push_back(testsupport::ReadFile(entry.path().string()));
    std::sort(sources.begin(), sources.end());
    // The input points into sources, so the vector must stay unchanged while threads run. The
    // value of n is the thread's number, so a define leaking from thread 3 to thread 5 would show
    // as another operand of DAT #n.
    const auto assemble = [&](size_t s, int thread) {
        assembler::AssemblyInput input =
            asmtest::Input("w.red", &sources[s], {{"n", std::to_string(thread)}, {"size", "7"}});
        input.listing = true;
        return Everything(assembler::Assemble(input));
    };
    constexpr int Threads = 8;
    // Both are sized before any thread starts: each thread then writes only its own element and
    // needs no lock.
    std::vector<std::vector<std::string>> alone(Threads), together(Threads);
    for (int t = 0; t < Threads; ++t)
        for (size_t s = 0; s < sources.size(); ++s)
            alone[t].push_back(assemble(s, t));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The loop variable t is captured by value because it changes while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Each round starts afresh, so the last of the 20 is what gets compared; the
                // earlier ones make overlapping calls more likely.
                together[t].clear();
                for (size_t s = 0; s < sources.size(); ++s)
                    together[t].push_back(assemble(s, t));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(together[t], alone[t]) << "thread " << t;
}

}  // namespace
