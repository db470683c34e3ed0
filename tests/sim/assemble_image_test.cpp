// The one way from a source or an assembled file to a warrior image: the image is the assembled
// file's, as a battle of the file loads it, for every example and benchmark warrior.
#include "sim/assemble_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// An image's lines as numbers to compare.
std::vector<std::tuple<int, int, int>> Lines(const sim::WarriorImage& image) {
    std::vector<std::tuple<int, int, int>> lines;
    for (const sim::RecordLine& line : image.lines)
        lines.emplace_back(line.first, line.second, line.third);
    return lines;
}

std::vector<std::string> Sources(const std::string& folder) {
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(KORVEX_SOURCE_DIR + folder))
        if (entry.path().extension() == ".red") sources.push_back(entry.path().string());
    return sources;
}

// The assembled file written beside a copy of `source` in `dir`, read as a battle reads it.
sim::WarriorImage ImageOfTheFile(const testsupport::TempDir& dir, const std::string& name,
                                 const std::string& bytes) {
    const std::string copy = dir.File(name);
    testsupport::WriteFile(copy, bytes);
    assembler::AssemblyInput input;
    input.sourceName = copy;
    EXPECT_TRUE(assembler::AssembleToFile(input).ok);
    sim::WarriorImage image;
    std::string error;
    EXPECT_TRUE(sim::ReadWarriorFile(assembler::AssembledName(copy), image, error)) << error;
    return image;
}

TEST(AssembleImage, TheImageOfTheAssembledFile) {
    std::vector<std::string> sources = Sources("/examples");
    const std::vector<std::string> bench = Sources("/examples/bench");
    sources.insert(sources.end(), bench.begin(), bench.end());
    ASSERT_FALSE(bench.empty());
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        testsupport::TempDir dir;
        const std::string name = std::filesystem::path(source).filename().string();
        const sim::WarriorImage file = ImageOfTheFile(dir, name, testsupport::ReadFile(source));
        const sim::WarriorBuild loaded = sim::LoadWarrior(source);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(Lines(loaded.image), Lines(file));
        // The assembled file itself, loaded as a .rec, gives the same image and no assembly.
        const sim::WarriorBuild recorded =
            sim::LoadWarrior(assembler::AssembledName(dir.File(name)));
        ASSERT_TRUE(recorded.ok) << recorded.error;
        EXPECT_EQ(Lines(recorded.image), Lines(file));
        EXPECT_TRUE(recorded.assembly.instructions.empty());
    }
}

// A lone CR in a source line ends a line of the assembled file, so what follows it counts as
// that file's next line; the image is what the file gives, line for line.
TEST(AssembleImage, ASourceLineReadsAsTheFileReadsIt) {
    testsupport::TempDir dir;
    const std::string source = "MOV 0, 1 ;\r5 6 7\nJMP -1\n";
    const sim::WarriorImage file = ImageOfTheFile(dir, "cr.red", source);
    assembler::AssemblyInput input;
    input.sourceName = dir.File("cr.red");
    input.sourceText = &source;
    const sim::WarriorBuild built = sim::AssembleImage(input);
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(Lines(built.image), Lines(file));
    EXPECT_EQ(built.image.lines.size(), 4u);
    EXPECT_EQ(built.assembly.instructions.size(), 2u);

    const std::string broken = "MOV 0, 1 ;\rno number\n";
    input.sourceText = &broken;
    const sim::WarriorBuild refused = sim::AssembleImage(input);
    EXPECT_TRUE(refused.assembly.ok);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, dir.File("cr.rec") + " line 2: \"no\" is not a number");
}

TEST(AssembleImage, FailuresSayWhere) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("bad.red"), "MOV 0, 1\nMOV 0, #1\n");
    const sim::WarriorBuild source = sim::LoadWarrior(dir.File("bad.red"));
    EXPECT_FALSE(source.ok);
    EXPECT_TRUE(source.error.empty());
    EXPECT_EQ(source.assembly.failure.line, 2);
    EXPECT_EQ(source.assembly.failure.reason, "bad addressing mode");
    EXPECT_EQ(source.assembly.instructions.size(), 1u);

    testsupport::WriteFile(dir.File("bad.rec"), "16 0\n255 1 1\n");
    const sim::WarriorBuild recorded = sim::LoadWarrior(dir.File("bad.rec"));
    EXPECT_FALSE(recorded.ok);
    EXPECT_EQ(recorded.error, dir.File("bad.rec") + " line 1: expected three numbers, found 2");

    // A define naming a label is the assembly's own finding, with the label.
    testsupport::WriteFile(dir.File("loop.red"), "loop JMP loop\n");
    const sim::WarriorBuild defined = sim::LoadWarrior(dir.File("loop.red"), {{"loop", "1"}});
    EXPECT_FALSE(defined.ok);
    EXPECT_TRUE(defined.assembly.failure.defineIsLabel);
    EXPECT_EQ(defined.assembly.failure.word, "loop");
}

// The reading says the dialect and the run values its predefined names give; defines still apply,
// and an assembled file is read as it stands.
TEST(AssembleImage, LoadWarriorReadsASourceAsTheReadingSays) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("run.red"),
                           "step equ 1\n  dat #step, #MAXPROCESSES\n  dat #MAXCYCLES, #ROUNDS\n");
    const sim::SourceReading pmars{assembler::Dialect::Pmars, {8000, 77, 1234, 5}};
    const sim::WarriorBuild read = sim::LoadWarrior(dir.File("run.red"), {}, pmars);
    ASSERT_TRUE(read.ok) << read.assembly.failure.reason;
    ASSERT_EQ(read.image.lines.size(), 3u);
    EXPECT_EQ(Lines(read.image)[0], std::make_tuple(5, 1, 77));
    EXPECT_EQ(Lines(read.image)[1], std::make_tuple(5, 1234, 5));
    const sim::WarriorBuild defined = sim::LoadWarrior(dir.File("run.red"), {{"step", "3"}}, pmars);
    ASSERT_TRUE(defined.ok) << defined.assembly.failure.reason;
    EXPECT_EQ(Lines(defined.image)[0], std::make_tuple(5, 3, 77));
    // The default reading is the own dialect, which has no predefined names.
    EXPECT_FALSE(sim::LoadWarrior(dir.File("run.red")).ok);

    testsupport::WriteFile(dir.File("run.rec"), "16 0 1\n255 1 1\n");
    const sim::WarriorBuild recorded = sim::LoadWarrior(dir.File("run.rec"), {}, pmars);
    ASSERT_TRUE(recorded.ok) << recorded.error;
    EXPECT_EQ(Lines(recorded.image)[0], std::make_tuple(16, 0, 1));
}

}  // namespace
