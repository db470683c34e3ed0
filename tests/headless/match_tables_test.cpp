// Scores, the benchmark's order, the ranking and csv read back, on made-up tallies.
#include "sim/headless/match_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sim/match/match.h"

namespace {

using sim::PairRecord;

PairRecord Record(const char* a, const char* b, int64_t wins, int64_t losses, int64_t ties,
                  int64_t battles = 100) {
    return {a, b, wins, losses, ties, battles, 8000, 80000, 800, 1234567};
}

TEST(MatchTables, PairScoreWithOneDecimal) {
    struct Case {
        int64_t wins, ties, battles;
        const char* text;
    };
    const Case cases[] = {
        {100, 0, 100, "300.0"}, {0, 100, 100, "100.0"}, {0, 0, 100, "0.0"},
        {1, 0, 3, "100.0"},     {0, 1, 3, "33.3"},      {0, 2, 3, "66.7"},
        {1, 1, 7, "57.1"},      {0, 0, 0, "0.0"},       {38, 20, 100, "134.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::ScoreText(sim::PairScore(c.wins, c.ties, c.battles)), c.text)
            << c.wins << " " << c.ties << " " << c.battles;
}

TEST(MatchTables, BenchmarkBestFirstThenTheMeanOfExactScores) {
    // Scores 33.3..., 33.3..., 66.6..., 300: the mean of the exact ones is 108.3 (the mean of the
    // rounded ones would be 108.325, shown 108.3 too, so one pair scores 1/3 in 3 battles).
    const std::vector<PairRecord> records = {
        Record("w", "b", 0, 2, 1, 3), Record("w", "a", 0, 2, 1, 3), Record("w", "c", 0, 1, 2, 3),
        Record("w", "d", 3, 0, 0, 3)};
    const std::vector<sim::BenchRow> rows = sim::BenchRows(records);
    std::vector<std::string> order;
    for (const auto& row : rows)
        order.push_back(row.opponent);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));  // equal scores by name
    EXPECT_DOUBLE_EQ(sim::MeanScore(rows), (100.0 / 3 * 2 + 200.0 / 3 + 300.0) / 4);
    EXPECT_EQ(sim::BenchText("w", records, "SETTINGS"),
              "SETTINGS\n"
              "opponent  wins  losses  ties  score\n"
              "d            3       0     0  300.0\n"
              "c            0       1     2   66.7\n"
              "a            0       2     1   33.3\n"
              "b            0       2     1   33.3\n"
              "w: mean score 108.3 over 4 opponents\n");
}

TEST(MatchTables, RankingByMeanThenNameWhateverTheOrderOfTheRecords) {
    // a: 300, 100; b: 0, 100; c: 100, 100, 150; d: 150, itself once 150, 300; e: 0.
    std::vector<PairRecord> records = {Record("a", "b", 100, 0, 0), Record("a", "c", 0, 0, 100),
                                       Record("b", "c", 0, 0, 100), Record("c", "d", 50, 50, 0),
                                       Record("d", "d", 50, 50, 0), Record("e", "d", 0, 100, 0)};
    const std::string expected =
        "SETTINGS\n"
        "rank  warrior  score  wins  losses  ties\n"
        "   1  a        200.0   100       0   100\n"
        "   1  d        200.0   200     100     0\n"
        "   3  c        116.7    50      50   200\n"
        "   4  b         50.0     0     100   100\n"
        "   5  e          0.0     0     100     0\n";
    EXPECT_EQ(sim::RankingText(records, "SETTINGS"), expected);
    std::mt19937 shuffle(5);
    for (int i = 0; i < 5; ++i) {
        std::shuffle(records.begin(), records.end(), shuffle);
        EXPECT_EQ(sim::RankingText(records, "SETTINGS"), expected);
    }
}

TEST(MatchTables, MeansEqualAsFractionsShareARank) {
    // x scores 700/3, 200/3 and 100/3, y 600/3, 400/3 and 0: both 1000/9, though the sums of the
    // scores as numbers differ in the last bit.
    const std::vector<PairRecord> records = {
        Record("x", "p1", 2, 0, 1, 3), Record("x", "p2", 0, 1, 2, 3),
        Record("x", "p3", 0, 2, 1, 3), Record("y", "q1", 2, 1, 0, 3),
        Record("y", "q2", 1, 1, 1, 3), Record("y", "q3", 0, 3, 0, 3)};
    const std::vector<sim::Standing> ranking = sim::Ranking(records);
    const auto place = [&](const char* name) {
        return std::find_if(ranking.begin(), ranking.end(),
                            [&](const sim::Standing& s) { return s.warrior == name; }) -
               ranking.begin();
    };
    const auto x = place("x"), y = place("y");
    ASSERT_EQ(y, x + 1);
    EXPECT_EQ(ranking[x].mean, ranking[y].mean);
    EXPECT_EQ(ranking[x].rank, ranking[y].rank);
    EXPECT_EQ(sim::ScoreText(ranking[x].mean), "111.1");
}

TEST(MatchTables, CsvReadBackAndItsErrors) {
    const std::vector<PairRecord> records = {Record("a,1.red", "say \"b\".red", 3, 2, 95),
                                             Record("c.red", "d.red", 0, 0, 100)};
    const std::string text = sim::CsvText(records);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "\"a,1.red\",\"say \"\"b\"\".red\",3,2,95,104.0,100,8000,80000,800,1234567\n"
              "c.red,d.red,0,0,100,100.0,100,8000,80000,800,1234567\n");
    std::vector<PairRecord> read;
    std::string error;
    ASSERT_TRUE(sim::ReadCsvRecords(text + text, "x.csv", read, error)) << error;  // two files
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].warrior, "a,1.red");
    EXPECT_EQ(read[0].opponent, "say \"b\".red");
    EXPECT_EQ(read[3].ties, 100);
    EXPECT_EQ(read[3].seed, 1234567u);

    const std::string header = std::string(sim::CsvHeader) + "\n";
    struct Bad {
        std::string text;
        const char* error;
    };
    const Bad bad[] = {
        {"warrior,opponent\n", "x.csv line 1: expected the header"},
        {header + "a,b,1,2,3,4.0,10,8000,80000,800\n",
         "x.csv line 2: expected 11 fields, found 10"},
        {header + "a,b,x,2,3,4.0,10,8000,80000,800,1\n", "x.csv line 2: bad wins field"},
        {header + "\"a,b,1,2,3,4.0,10,8000,80000,800,1\n", "x.csv line 2: a quoted name"},
        {header + "a,b,8,2,3,4.0,10,8000,80000,800,1\n", "x.csv line 2: more wins"},
        {header + "a,b,1,2,3,4.0,10,0,80000,800,1\n", "x.csv line 2: bad core field"},
        {header + "a,b,1,2,3,4.0,10,8000,80000,800,-1\n", "x.csv line 2: bad seed field"},
    };
    for (const Bad& b : bad) {
        read.clear();
        EXPECT_FALSE(sim::ReadCsvRecords(b.text, "x.csv", read, error)) << b.text;
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
    }
}

TEST(MatchTables, SettingsLineFromRecordsShowsWhatDiffers) {
    std::vector<PairRecord> records = {Record("a", "b", 1, 1, 1), Record("a", "c", 1, 1, 1)};
    EXPECT_EQ(sim::SettingsLine(records, {}),
              "core 8000, cycles 80000, tasks 800, 100 battles per pair, seed 1234567");
    records[1].seed = 9;
    records[1].battles = 50;
    EXPECT_EQ(sim::SettingsLine(records, {}),
              "core 8000, cycles 80000, tasks 800, various battles per pair, seed various");
    EXPECT_EQ(sim::SettingsLine({7000, 100, 8, 10, 5, 77}),
              "core 7000, cycles 100, tasks 8, B at 77, 10 battles per pair, seed 5");
}

}  // namespace
