/*
 * Checks that warriors written as text files land in the core as cells, tasks and places, and that
 * faulty files are refused with a message naming the line. Tests adjust the warrior files, load
 * addresses or core size in the fixture, then call Prepare or Refusal, which configure the battle
 * and load both files. The outcome is read from the engine's shared battle, core and task queues,
 * so changes, the seed included, must come before the preparing call.
 */
#include "sim/loader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "platform/random.h"
#include "sim/parameters.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

struct LoaderTest : testing::Test {
    TempDir dir;
    sim::BattleParameters parameters;
    // Negative asks for a random place, so a test that does not call At gets two drawn ones.
    int16_t loadAddress[2] = {-1, -1};
    std::string files[2];  // the assembled files of warriors 1 and 2

    void SetUp() override {
        simtest::ResetEngine(8000);
        // Both defaults mean 16 0 1 with a start at the first cell: here with padded columns,
        // trailing text and CR LF, below as bare numbers with LF.
        Warrior(0, "imp.rec", "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
        Warrior(1, "imp2.rec", "16 0 1\n255 1 1\n");
    }
    void Warrior(int w, const std::string& name, const std::string& text) {
        WriteFile(dir.File(name), text);
        files[w] = dir.File(name);
    }
    void At(int16_t address1, int16_t address2) {
        loadAddress[0] = address1;
        loadAddress[1] = address2;
    }
    // A battle of the parameters and load addresses, each warrior read from its file.
    bool PrepareFromFiles(std::string& error) {
        sim::ConfigureBattle(simtest::battle, parameters, loadAddress[0], loadAddress[1]);
        return sim::PrepareBattleFromFiles(simtest::battle, files, error);
    }
    std::string Prepare() {
        std::string error;
        EXPECT_TRUE(PrepareFromFiles(error)) << error;
        return error;
    }
    std::string Refusal() {
        std::string error;
        EXPECT_FALSE(PrepareFromFiles(error));
        return error;
    }
    // Places drawn from the battle's generator, seeded with `seed`.
    void Seed(uint64_t seed) { platform::SetRandomSeed(simtest::battle.random, seed); }
};

TEST_F(LoaderTest, FixedPlacesAndTheirTasks) {
    // Fields are reduced modulo the core size: -1 becomes 7999 and 9000 becomes 1000. The closing
    // line's start index counts from 1, so 3 at load address 100 starts the task at 100 + 3 - 1 =
    // 102.
    Warrior(0, "a.rec", "1 2 3\n17 -1 9000\n175 0 0\n255 3 3\n");
    At(100, 200);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[100], {1, 2, 3}));
    EXPECT_TRUE(simtest::SameFields(simtest::core[101], {17, 7999, 1000}));
    EXPECT_TRUE(simtest::SameFields(simtest::core[102], {175, 0, 0}));
    EXPECT_TRUE(simtest::SameFields(simtest::core[103], {0, 0, 0}));  // the closing line is no cell
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[0]), std::vector<int>{102});
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[1]), std::vector<int>{200});
    EXPECT_TRUE(simtest::SameFields(simtest::core[200], {16, 0, 1}));
    EXPECT_EQ(simtest::battle.position[0], 100);
    EXPECT_EQ(simtest::battle.position[1], 200);
}

// The reduced address replaces the given one in the battle: 8005 is stored as 5, 8000 as 0.
TEST_F(LoaderTest, LoadAddressBeyondTheCoreIsReducedAndKept) {
    At(8005, 8000);
    Prepare();
    EXPECT_EQ(simtest::battle.loadAddress[0], 5);
    EXPECT_EQ(simtest::battle.loadAddress[1], 0);
    EXPECT_EQ(simtest::battle.position[0], 5);
    EXPECT_EQ(simtest::battle.position[1], 0);
}

TEST_F(LoaderTest, WarriorWrapsAroundTheEndOfTheCore) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "0 " + std::to_string(i) + " 0\n";
    // Ten cells from 7997 fill 7997 .. 7999 and then 0 .. 6. Start index 12 lies past the last of
    // them and is still taken: 7997 + 11 = 8008, which wraps to cell 8.
    Warrior(0, "ten.rec", text + "255 12 12\n");
    At(7997, 4000);
    Prepare();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(simtest::core[(7997 + i) % 8000].a, i);
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[0]), std::vector<int>{(7997 + 11) % 8000});
}

TEST_F(LoaderTest, StartIndexOneAtTheLastCell) {
    At(7999, 0);
    Prepare();
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[0]), std::vector<int>{7999});
}

TEST_F(LoaderTest, LaterWarriorOverwritesTheEarlierOne) {
    Warrior(0, "a.rec", "1 1 1\n2 2 2\n255 1 1\n");
    Warrior(1, "b.rec", "3 3 3\n255 1 1\n");
    // Both load at 50: warrior 2's single cell replaces the first of warrior 1, whose second cell
    // at 51 survives, and each keeps its own task.
    At(50, 50);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[50], {3, 3, 3}));
    EXPECT_TRUE(simtest::SameFields(simtest::core[51], {2, 2, 2}));
    EXPECT_EQ(simtest::taskQueues[0].count, 1);
    EXPECT_EQ(simtest::taskQueues[1].count, 1);
}

TEST_F(LoaderTest, CoreOfOneCell) {
    Warrior(0, "a.rec", "16 5 -7\n255 4 4\n");
    parameters.coreSize = 1;
    // With one cell the draw for -1 has to yield 0 although 0 .. M - 2 is empty. Cell 0 ends up
    // holding warrior 2's 16 0 1, its 1 reduced to 0.
    At(-1, 3);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[0], {16, 0, 0}));
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[0]), std::vector<int>{0});
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[1]), std::vector<int>{0});
}

TEST_F(LoaderTest, PreparingClearsTheWholeCore) {
    // Cell 9999 lies outside the core of 100 being prepared, so clearing must not stop at the
    // configured size.
    simtest::Put(9999, 16, 1, 1);
    parameters.coreSize = 100;
    At(0, 50);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[9999], {0, 0, 0}));
}

// A negative load address is drawn from the battle's generator in 0 .. M - 2, warrior 2's once more
// when its first draw is within 99 cells of warrior 1 (not across the end of the core), and that
// second draw stands: the places for known seeds.
TEST_F(LoaderTest, RandomPlacesForKnownSeeds) {
    struct Case {
        const char* what;
        int16_t at1, at2;
        uint64_t seed;
        int16_t position1, position2;
    };
    const Case cases[] = {
        {"both drawn", -1, -1, 1, 3156, 2650},
        {"both drawn", -1, -1, 2, 2022, 4203},
        {"warrior 2's first draw, 3345, is 71 cells from warrior 1", -1, -1, 9, 3274, 6435},
        {"warrior 2's first draw, 3999, is next to warrior 1", 4000, -1, 66, 4000, 4488},
        {"the second draw stands, close as it is (the first was 3948)", 4000, -1, 487, 4000, 3910},
        {"10 cells apart only across the end of the core: no redraw", 5, -1, 6929, 5, 7995},
        {"a fixed place is never redrawn, however close", -1, 0, 615, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(c.at1, c.at2);
        Seed(c.seed);
        Prepare();
        EXPECT_EQ(simtest::battle.position[0], c.position1);
        EXPECT_EQ(simtest::battle.position[1], c.position2);
        // A drawn place goes to `position`; the load address stays negative, still asking for a
        // draw.
        EXPECT_EQ(simtest::battle.loadAddress[0], c.at1);
        EXPECT_EQ(simtest::battle.loadAddress[1], c.at2);
    }
}

TEST_F(LoaderTest, RandomPlacesLeaveOutTheLastCell) {
    // In a core of two cells 0 .. M - 2 holds just 0, so even warrior 2's redraw, forced by the
    // zero distance, lands there.
    parameters.coreSize = 2;
    At(-1, -1);
    for (uint64_t seed = 1; seed < 50; ++seed) {
        Seed(seed);
        Prepare();
        ASSERT_EQ(simtest::battle.position[0], 0) << seed;
        ASSERT_EQ(simtest::battle.position[1], 0) << seed;
    }
}

TEST_F(LoaderTest, FixedPlaceNextToARandomOneIsNeverMoved) {
    At(-1, 0);
    for (uint64_t seed = 1; seed < 50; ++seed) {
        Seed(seed);
        Prepare();
        EXPECT_EQ(simtest::battle.position[1], 0);
    }
}

TEST_F(LoaderTest, BadFilesAreRefusedWithTheirLine) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"16 0 1\n16 0\n255 1 1\n", "line 2: expected three numbers, found 2"},
        {"16 0 1\n\n16 0 1\n255 1 1\n", "line 2: expected three numbers, found 0"},
        {"16 0 x1\n255 1 1\n", "line 1: \"x1\" is not a number"},
        {"16 40000 1\n255 1 1\n", "line 1: the number 40000 is outside the 16-bit range"},
        {"16 0 1\n16 0 1\n", "line 3: the file ends without a closing line"},
        {"", "line 1: the file ends without a closing line"},
    };
    for (const Bad& bad : cases) {
        Warrior(1, "bad.rec", bad.text);
        const std::string error = Refusal();
        EXPECT_NE(error.find(dir.File("bad.rec") + " " + bad.message), std::string::npos) << error;
    }
    files[1] = dir.File("missing.rec");
    EXPECT_NE(Refusal().find("missing.rec: cannot open"), std::string::npos);
}

TEST_F(LoaderTest, TrailingBlankLinesAndCommentsAreAccepted) {
    // Text after the third number is ignored, and so are blank lines once the closing line is
    // read. 32767 reduces to 32767 - 4 * 8000 = 767.
    Warrior(0, "a.rec",
            "  16\t 0  1  --> 1 : MOV 0, 1  \r\n-32768 32767 -1 tail\r\n255 1 1\r\n\r\n\n");
    At(0, 100);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[0], {16, 0, 1}));
    // -32768 keeps its low 8 bits, 0, as the instruction byte.
    EXPECT_TRUE(simtest::SameFields(simtest::core[1], {0, 767, 7999}));
}

TEST_F(LoaderTest, LeadingZerosDoNotChangeANumber) {
    // Twenty zeros make the spelling far longer than a 16-bit number needs. The value alone must
    // decide: 9000 still reduces to 1000, while 40000 is refused for its range, not its length.
    const std::string zeros(20, '0');
    Warrior(0, "a.rec", zeros + "16 -" + zeros + "1 +" + zeros + "9000\n255 1 " + zeros + "\n");
    At(0, 100);
    Prepare();
    EXPECT_TRUE(simtest::SameFields(simtest::core[0], {16, 7999, 1000}));
    Warrior(1, "b.rec", "16 0 " + zeros + "40000\n255 1 1\n");
    EXPECT_NE(Refusal().find("outside the 16-bit range"), std::string::npos);
}

}  // namespace
