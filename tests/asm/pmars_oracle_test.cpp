// The pmars dialect against pmars itself: every warrior of tests/asm/pmars/ is assembled by pmars
// in its '88 mode (Debian's package, run as a black box: it prints the program it loaded; given
// the same task limit) and by the assembler with the default run values, and the two programs
// are compared instruction by instruction (opcode, modes, values modulo the core size), with the
// start, the name and the author. glued_at_line_end.red holds the one deliberate difference,
// which is checked as such.
#include "tests/asm/pmars_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/redcode.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using pmarstest::PmarsProgram;

constexpr int kCoreSize = 8000;

// The fixture whose difference from pmars is deliberate: pmars appends the stray ",2" of the line
// before to a glued `jmp-2` that ends its line; the dialect reads the intended `$0`.
constexpr const char* kDeliberate = "glued_at_line_end";
const std::vector<std::string> kDeliberateDifferences = {
    "instruction 2: pmars JMP $-2, $2, korvex JMP $-2, $0"};

std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::string Split(const std::string& program) {
    std::string text = "  " + program;
    for (size_t at = 0; (at = text.find(" | ", at)) != std::string::npos;)
        text.replace(at, 3, "\n  ");
    return text + "\n";
}

// The ways the two programs differ, one line each; empty when they agree.
std::vector<std::string> Differences(const PmarsProgram& pmars,
                                     const assembler::AssemblyResult& ours) {
    std::vector<std::string> differences;
    const size_t count = ours.instructions.size();
    if (pmars.instructions.size() != count)
        differences.push_back("length: pmars " + std::to_string(pmars.instructions.size()) +
                              ", korvex " + std::to_string(count));
    for (size_t i = 0; i < std::min(pmars.instructions.size(), count); ++i) {
        PmarsProgram one;
        one.instructions = {pmars.instructions[i]};
        assembler::AssemblyResult mine;
        mine.instructions = {ours.instructions[i]};
        const std::string theirs = pmarstest::ProgramText(one, kCoreSize);
        const std::string own = pmarstest::ProgramText(mine, kCoreSize);
        if (theirs != own)
            differences.push_back("instruction " + std::to_string(i + 1) + ": pmars " + theirs +
                                  ", korvex " + own);
    }
    // pmars marks the start only when it lies inside the program; outside, it prints neither the
    // mark nor the END line.
    const bool oursInside = ours.start >= 1 && ours.start <= static_cast<int>(count);
    if (pmars.start >= 0 && ours.start != pmarstest::PmarsStart(pmars))
        differences.push_back("start: pmars " + std::to_string(pmarstest::PmarsStart(pmars)) +
                              ", korvex " + std::to_string(ours.start));
    if (pmars.start < 0 && count > 0 && oursInside)
        differences.push_back("start: pmars outside the program, korvex " +
                              std::to_string(ours.start));
    // pmars keeps the blanks after a ;name's text and says "Unknown" / "Anonymous" for none.
    const std::string name = pmars.name == "Unknown" ? "" : TrimRight(pmars.name);
    const std::string author = pmars.author == "Anonymous" ? "" : TrimRight(pmars.author);
    if (name != ours.name)
        differences.push_back("name: pmars \"" + name + "\", korvex \"" + ours.name + "\"");
    if (author != ours.author)
        differences.push_back("author: pmars \"" + author + "\", korvex \"" + ours.author + "\"");
    return differences;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += "  " + line + "\n";
    return text;
}

std::string Warnings(const assembler::AssemblyResult& result) {
    std::string text;
    for (const auto& w : result.warnings)
        text += "  line " + std::to_string(w.line) + ": " + w.text + "\n";
    return text;
}

bool HasWarning(const assembler::AssemblyResult& result, const std::string& part) {
    return std::any_of(result.warnings.begin(), result.warnings.end(),
                       [&](const auto& w) { return w.text.find(part) != std::string::npos; });
}

fs::path FixtureFolder() {
    return fs::path(KORVEX_SOURCE_DIR) / "tests" / "asm" / "pmars";
}

std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(FixtureFolder(), error))
        if (entry.path().extension() == ".red") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

assembler::AssemblyResult AssemblePmars(const fs::path& file, const std::string& text) {
    assembler::AssemblyInput input;
    input.sourceName = file.string();
    input.sourceText = &text;
    input.dialect = assembler::Dialect::Pmars;
    return assembler::Assemble(input);
}

class PmarsOracle : public testing::TestWithParam<std::string> {};

TEST_P(PmarsOracle, AssemblesTheProgramPmarsLoads) {
    ASSERT_TRUE(pmarstest::PmarsInstalled()) << pmarstest::PmarsMissing();
    const fs::path file = FixtureFolder() / (GetParam() + ".red");
    const PmarsProgram pmars = pmarstest::RunPmars(file.string());

    // The fixture itself must be one that pmars accepts.
    ASSERT_EQ(pmars.exitCode, 0) << "pmars failed on " << file << ":\n" << pmars.err << pmars.out;
    ASSERT_EQ(pmarstest::PmarsErrors(pmars), "") << "pmars reports errors on " << file;
    ASSERT_TRUE(pmars.unreadLines.empty()) << "lines of pmars's listing not understood:\n"
                                           << Joined(pmars.unreadLines);
    ASSERT_EQ(pmars.length, static_cast<int>(pmars.instructions.size())) << pmars.out;
    EXPECT_EQ(pmars.endLine, pmars.start >= 0) << pmars.out;

    const std::string text = testsupport::ReadFile(file.string());
    const assembler::AssemblyResult ours = AssemblePmars(file, text);
    ASSERT_TRUE(ours.ok) << file.filename() << " line " << ours.failure.line << " column "
                         << ours.failure.column << ": " << ours.failure.reason;

    const std::vector<std::string> differences = Differences(pmars, ours);
    const std::vector<std::string> expected =
        GetParam() == kDeliberate ? kDeliberateDifferences : std::vector<std::string>{};
    EXPECT_EQ(differences, expected)
        << file.filename() << ": differences from pmars\n"
        << Joined(differences) << "pmars (start " << pmarstest::PmarsStart(pmars) << "):\n"
        << Split(pmarstest::ProgramText(pmars, kCoreSize)) << "korvex (start " << ours.start
        << "):\n"
        << Split(pmarstest::ProgramText(ours, kCoreSize));

    // The warnings pmars gives for what the dialect keeps are ours too.
    const struct {
        const char* pmars;
        const char* ours;
    } warnings[] = {
        {"Execution starts from outside of the program", "outside the program"},
        {"Ignored, redefinition of label", "line dropped:"},
        {"Discarding these labels", "labels left pending"},
        {"Unclosed ROF", "FOR without ROF"},
    };
    for (const auto& [theirs, mine] : warnings) {
        if (pmars.err.find(theirs) != std::string::npos) {
            EXPECT_TRUE(HasWarning(ours, mine))
                << "pmars warns \"" << theirs << "\"; korvex's warnings:\n"
                << Warnings(ours);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PmarsOracle, testing::ValuesIn(FixtureNames()),
                         [](const testing::TestParamInfo<std::string>& fixture) {
                             return fixture.param;
                         });

// The comparison above passes by checking nothing when the folder is empty or missing.
TEST(PmarsOracleFixtures, TheFolderHoldsTheDialectsWarriors) {
    const std::vector<std::string> names = FixtureNames();
    for (const char* name : {"for_counter", "for_plain_label", "equ_text", "grouping_quirk",
                             "glued_opcodes", kDeliberate, "stone", "paper", "scanner"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
