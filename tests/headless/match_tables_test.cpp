// Scores, the benchmark's order, the ranking, csv and json, and csv read back and checked, on
// made-up tallies.
#include "sim/headless/match_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim/match/match.h"

namespace {

using sim::PairRecord;

// The battles the counts leave over were won by nobody.
PairRecord Record(const char* a, const char* b, int64_t wins, int64_t losses, int64_t ties,
                  int64_t battles = 100) {
    PairRecord r{a, b, wins, losses, ties, battles - wins - losses - ties, {}};
    // Position, order, defines and dialect keep the defaults of RunSettings, which the check of
    // the eleven-column rows further down relies on.
    r.settings.core = 8000;
    r.settings.cycles = 80000;
    r.settings.tasks = 800;
    r.settings.battles = battles;
    r.settings.seed = 1234567;
    return r;
}

// A win is worth three points and a tie one, and the score is the points per battle times 100: 38
// wins and 20 ties of 100 give 3 * 38 + 20 = 134.0.
TEST(MatchTables, PairScoreWithOneDecimal) {
    struct Case {
        int64_t wins, ties, battles;
        const char* text;
    };
    // Thirds and sevenths check the rounding both ways: 2 ties of 3 are 66.66..., shown 66.7, and
    // 4 points in 7 battles are 57.14..., shown 57.1. No battles at all must give 0.0 rather than
    // a division by zero.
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
    // The records go in as b, a, c, d, so neither the order by score nor a before b can come from
    // the input.
    const std::vector<sim::BenchRow> rows = sim::BenchRows(records);
    std::vector<std::string> order;
    for (const auto& row : rows)
        order.push_back(row.opponent);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));  // equal scores by name
    // The unrounded scores add up to 433.33..., divided by 4. EXPECT_DOUBLE_EQ allows for the last
    // bits, which may differ with the order of adding.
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

// Names from file names may hold any byte but '/': the text tables show control bytes as \xNN,
// as messages do, and line the columns up on what is shown.
TEST(MatchTables, TextTablesShowControlBytesOfNames) {
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    const std::string nul("n\0l", 3);
    const std::vector<PairRecord> records = {Record("w\x1b[2J", nul.c_str(), 1, 0, 0, 1)};
    // Record takes C strings, so nul.c_str() arrives there as just "n"; the full three-byte name
    // is put into a copy afterwards.
    PairRecord withNul = records[0];
    withNul.opponent = nul;
    // The zero byte takes four characters when shown, so the three-byte name fills six of the
    // eight columns under "opponent" and is padded by two.
    EXPECT_EQ(sim::BenchText("w\x1b[2J", {withNul}, "S"),
              "S\n"
              "opponent  wins  losses  ties  score\n"
              "n\\x00l       1       0     0  300.0\n"
              "w\\x1b[2J: mean score 300.0 over 1 opponent\n");
    // A raw line break in a name would split its row in two, and a raw tab would shift the columns
    // after it.
    EXPECT_EQ(sim::RankingText({Record("a\nb", "c\td", 1, 0, 0, 1)}, "S"),
              "S\n"
              "rank  warrior  score  wins  losses  ties\n"
              "   1  a\\x0ab   300.0     1       0     0\n"
              "   2  c\\x09d     0.0     0       1     0\n");
}

// Each record of two different warriors counts for both, with wins and losses swapped for the
// second. The mean is over a warrior's own pairs, so a with two pairs and d with three can both
// come to 200.0.
TEST(MatchTables, RankingByMeanThenNameWhateverTheOrderOfTheRecords) {
    // a: 300, 100; b: 0, 100; c: 100, 100, 150; d: 150, itself once 150, 300; e: 0.
    std::vector<PairRecord> records = {Record("a", "b", 100, 0, 0), Record("a", "c", 0, 0, 100),
                                       Record("b", "c", 0, 0, 100), Record("c", "d", 50, 50, 0),
                                       Record("d", "d", 50, 50, 0), Record("e", "d", 0, 100, 0)};
    // The pair of d with itself counts once and from one side: d's wins are 50 against c, 50
    // against itself and 100 against e, so 200, and its losses 50 + 50 = 100. Equal means share a
    // rank and the next rank skips: a and d are both 1, so c is 3.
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

// With three battles a pair, x has 7 + 2 + 1 points and y 6 + 4 + 0, ten each, so they must tie
// however the scores are added up.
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
    // ASSERT, because x and y index the ranking below. With equal means x comes first by name, and
    // no p or q has that mean, so y must be the very next row.
    ASSERT_EQ(y, x + 1);
    // EXPECT_EQ has no tolerance: the two means have to be the same number, not just print alike.
    EXPECT_EQ(ranking[x].mean, ranking[y].mean);
    EXPECT_EQ(ranking[x].rank, ranking[y].rank);
    EXPECT_EQ(sim::ScoreText(ranking[x].mean), "111.1");
}

TEST(MatchTables, NobodyIsAColumnOnlyWhenAPairHasOne) {
    const std::vector<PairRecord> none = {Record("w", "a", 1, 1, 1, 3)};
    EXPECT_EQ(sim::BenchText("w", none, "S").find("nobody"), std::string::npos);
    EXPECT_EQ(sim::RankingText(none, "S").find("nobody"), std::string::npos);
    const std::vector<PairRecord> some = {
        Record("w", "a", 1, 1, 1, 3), Record("w", "b", 1, 0, 0, 3), Record("a", "b", 0, 0, 0, 3)};
    // Only w's own records go in, since each row is an opponent of w. Battles nobody won earn no
    // points but stay in the divisor: one win in 3 battles is 100.0, not 300.0.
    EXPECT_EQ(sim::BenchText("w", {some[0], some[1]}, "S"),
              "S\n"
              "opponent  wins  losses  ties  nobody  score\n"
              "a            1       1     1       0  133.3\n"
              "b            1       0     0       2  100.0\n"
              "w: mean score 116.7 over 2 opponents\n");
    // A battle nobody won is added to both sides: b has 2 from w and 3 from a, which makes 5,
    // while a has 3 from b alone.
    EXPECT_EQ(sim::RankingText(some, "S"),
              "S\n"
              "rank  warrior  score  wins  losses  ties  nobody\n"
              "   1  w        116.7     2       1     1       2\n"
              "   2  a         66.7     1       1     1       3\n"
              "   3  b          0.0     0       1     0       5\n");
}

// Settings every record of the round trip shares: a fixed position, the alternating order,
// defines with a blank and a comma, the pmars dialect.
sim::RunSettings Described() {
    // The fields go by position: core, cycles, tasks, battles, seed, position, order, defines,
    // dialect. The 100 battles must match the default of Record, or the counts would not add up
    // when read back.
    return {8000, 80000, 800, 100, 1234567, 77, true, "step=4 list=a,b", "pmars"};
}

TEST(MatchTables, CsvRoundTripWithTheNewColumns) {
    std::vector<PairRecord> records = {Record("a,1.red", "say \"b\".red", 3, 2, 95),
                                       Record("c.red", "line\nbreak.red", 0, 0, 98)};
    for (PairRecord& r : records)
        r.settings = Described();
    const std::string text = sim::CsvText(records);
    // Fields with a comma, a quote or a line break are quoted and their inner quotes doubled;
    // plain ones like c.red stay bare. After the seed come nobody, position, order, defines and
    // dialect.
    EXPECT_EQ(text,
              std::string(sim::CsvHeader) +
                  "\n"
                  "\"a,1.red\",\"say \"\"b\"\".red\",3,2,95,104.0,100,8000,80000,800,1234567,0,77,"
                  "alternate,\"step=4 list=a,b\",pmars\n"
                  "c.red,\"line\nbreak.red\",0,0,98,98.0,100,8000,80000,800,1234567,2,77,"
                  "alternate,\"step=4 list=a,b\",pmars\n");
    std::vector<PairRecord> read;
    std::string error;
    ASSERT_TRUE(sim::ReadCsvRecords(text, "x.csv", read, error)) << error;
    // Writing the read records again must give the same text. The checks after it look at the
    // values themselves, in case writer and reader share a mistake that cancels out.
    EXPECT_EQ(sim::CsvText(read), text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].opponent, "line\nbreak.red");
    EXPECT_EQ(read[1].nobody, 2);
    EXPECT_EQ(read[1].settings, Described());

    // Files put together (a header again), CRLF line ends, a blank line, a last row without its
    // line end: the same records.
    std::vector<PairRecord> others = {Record("e.red", "f.red", 1, 2, 97)};
    others[0].settings = Described();
    std::string crlf;
    // Each text brings its header, and the added line end makes the blank line. records[0] is used
    // because its names hold no line break; the one in records[1] would be turned into CRLF as
    // well.
    for (char c : sim::CsvText({records[0]}) + "\n" + sim::CsvText(others))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    crlf.resize(crlf.size() - 2);
    read.clear();
    ASSERT_TRUE(sim::ReadCsvRecords(crlf, "x.csv", read, error)) << error;
    EXPECT_EQ(sim::CsvText(read), sim::CsvText({records[0], others[0]}));

    // Rows of eleven columns, as earlier versions wrote them: the battles their counts leave
    // over were won by nobody, the placement random, A first, no defines, the own dialect.
    read.clear();
    // These rows have no nobody field, so it is worked out: 100 - 3 - 2 - 90 = 5. The score still
    // has to fit the counts: 3 * 3 + 90 = 99.0.
    ASSERT_TRUE(sim::ReadCsvRecords(
        std::string(sim::CsvHeaderEleven) + "\na,b,3,2,90,99.0,100,8000,80000,800,1234567\n",
        "old.csv", read, error))
        << error;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].nobody, 5);
    EXPECT_EQ(read[0].settings, Record("a", "b", 0, 0, 0).settings);
}

// A row of 16 fields: 1 win, 2 losses, 3 ties and 4 battles nobody won of 10, seed 1; `changed`
// replaces fields by their index.
std::string Row(const char* a, const char* b, const std::map<int, std::string>& changed = {}) {
    // By index: 0 and 1 the names, 2 wins, 3 losses, 4 ties, 5 score, 6 battles, 7 core, 8 cycles,
    // 9 tasks, 10 seed, 11 nobody, 12 position, 13 order, 14 defines, 15 dialect. The score fits
    // the counts, (3 * 1 + 3) * 100 / 10 = 60.0, so a caller that changes counts may have to
    // change field 5 too.
    std::vector<std::string> fields = {a,       b,     "1", "2", "3", "60.0",  "10", "8000",
                                       "80000", "800", "1", "4", "",  "first", "",   "korvex"};
    for (const auto& [i, text] : changed)
        fields[static_cast<size_t>(i)] = text;
    std::string row;
    // Nothing is quoted here, so a caller can pass broken or ready-quoted text. The comma goes in
    // only once the row has text, which needs a first name that is not empty.
    for (const std::string& field : fields)
        row += (row.empty() ? "" : ",") + field;
    return row + "\n";
}

TEST(MatchTables, RankReaderRefusesWhatItCannotTrust) {
    const std::string h = std::string(sim::CsvHeader) + "\n";
    const std::string h11 = std::string(sim::CsvHeaderEleven) + "\n";
    const std::string headerWords = std::string("expected the header \"") + sim::CsvHeader + "\"";
    const std::string countWords = ": needs a whole number of 0 .. 9223372036854775807";
    // half is 2^62: one pair of that many battles fits, but two of them make 2^63, one more than
    // max.
    const std::string max = "9223372036854775807", half = "4611686018427387904";
    struct Bad {
        std::vector<std::pair<std::string, std::string>> files;  // name, text
        std::string error;
    };
    const Bad bad[] = {
        // Not csv of results.
        {{{"x.csv", "warrior,opponent\n"}}, "x.csv line 1: " + headerWords},
        {{{"x.csv", ""}}, "x.csv line 1: " + headerWords + ", found none"},
        {{{"x.csv", "\n\n"}}, "x.csv line 1: " + headerWords + ", found none"},
        // Malformed rows.
        {{{"x.csv", h + Row("a", "b").substr(0, Row("a", "b").size() - 8)}},
         "x.csv line 2: expected 16 fields, found 15"},
        {{{"x.csv", h + Row("a", "b", {{15, "korv"}})}},
         "x.csv line 2: bad dialect field 'korv': needs korvex or pmars"},
        {{{"x.csv", h11 + "a,b,1,2,3,4.0,10,8000,80000,800\n"}},
         "x.csv line 2: expected 11 fields, found 10"},
        {{{"x.csv", h + Row("a", "b", {{2, "x"}})}},
         "x.csv line 2: bad wins field 'x'" + countWords},
        {{{"x.csv", h + Row("a", "b", {{3, " 2"}})}},
         "x.csv line 2: bad losses field ' 2'" + countWords},
        {{{"x.csv", h + Row("a", "b", {{3, "2 "}})}},
         "x.csv line 2: bad losses field '2 '" + countWords},
        {{{"x.csv", h + Row("a", "b", {{4, "9223372036854775808"}})}},
         "x.csv line 2: bad ties field '9223372036854775808'" + countWords},
        {{{"x.csv", h + Row("a", "b", {{11, "-4"}})}},
         "x.csv line 2: bad nobody field '-4'" + countWords},
        {{{"x.csv", h + Row("a", "b", {{7, "0"}})}},
         "x.csv line 2: bad core field '0': needs a core size of 1 .. 10000"},
        {{{"x.csv", h + Row("a", "b", {{10, "-1"}})}},
         "x.csv line 2: bad seed field '-1': needs a number of 0 .. 18446744073709551615"},
        {{{"x.csv", h + Row("a", "b", {{12, "-1"}})}},
         "x.csv line 2: bad position field '-1': needs a position of 0 .. 2147483647"},
        {{{"x.csv", h + Row("a", "b", {{13, "second"}})}},
         "x.csv line 2: bad order field 'second': needs first or alternate"},
        {{{"x.csv", h + Row("a", "b", {{5, "hello"}})}},
         "x.csv line 2: score 'hello' does not match the counts, which give 60.0"},
        {{{"x.csv", h + Row("a", "b", {{5, "60.00"}})}},
         "x.csv line 2: score '60.00' does not match the counts, which give 60.0"},
        {{{"x.csv", h + Row("a", "b", {{11, "5"}})}},
         "x.csv line 2: wins, losses, ties and nobody add up to 11, not to the 10 battles"},
        {{{"x.csv", h + Row("a", "b", {{2, max}, {6, max}})}},
         "x.csv line 2: wins, losses, ties and nobody add up to more than 2^63, not to the " + max +
             " battles"},
        {{{"x.csv", h11 + "a,b,8,2,3,270.0,10,8000,80000,800,1\n"}},
         "x.csv line 2: wins, losses and ties add up to more than the 10 battles"},
        // Quotes and line ends; a line number counts the line breaks inside quotes.
        {{{"x.csv", h + "\"a" + Row("a", "b")}}, "x.csv line 2: a quoted field is not closed"},
        {{{"x.csv", h + "a\"" + Row("a", "b")}},
         "x.csv line 2: a quote inside a field that does not begin with one"},
        {{{"x.csv", h + "\"a\"b" + Row("a", "b")}},
         "x.csv line 2: text after the closing quote of a field"},
        {{{"x.csv", h + "a\rb" + Row("a", "b")}},
         "x.csv line 2: a carriage return that does not end the line"},
        {{{"x.csv", h + Row("\"a\nb\"", "c") + Row("a", "b", {{2, "x"}})}},
         "x.csv line 4: bad wins field 'x'" + countWords},
        {{{"x.csv", h + Row("a", "b") + "a" + std::string(size_t{1} << 20, 'x')}},
         "x.csv line 3: a row of more than 1 MB"},
        // A pair twice, in either order, in one file or two.
        {{{"a.csv", h + Row("a", "b")}, {"a.csv", h + Row("a", "b")}},
         "a.csv line 2: 'a' against 'b' again: first at a.csv line 2"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d") + Row("b", "a")}},
         "b.csv line 3: 'b' against 'a' again: first at a.csv line 2"},
        // Rows of another run.
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{7, "7000"}})}},
         "b.csv line 2: core 7000 where a.csv line 2 has 8000"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{8, "100"}})}},
         "b.csv line 2: cycles 100 where a.csv line 2 has 80000"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{9, "8"}})}},
         "b.csv line 2: tasks 8 where a.csv line 2 has 800"},
        {{{"a.csv", h + Row("a", "b")},
          {"b.csv", h + Row("c", "d", {{5, "30.0"}, {6, "20"}, {11, "14"}})}},
         "b.csv line 2: battles 20 where a.csv line 2 has 10"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{10, "2"}})}},
         "b.csv line 2: seed 2 where a.csv line 2 has 1"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{12, "7"}})}},
         "b.csv line 2: position 7 where a.csv line 2 has random"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{13, "alternate"}})}},
         "b.csv line 2: order alternate where a.csv line 2 has first"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{14, "step=4"}})}},
         "b.csv line 2: defines 'step=4' where a.csv line 2 has ''"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h + Row("c", "d", {{15, "pmars"}})}},
         "b.csv line 2: dialect pmars where a.csv line 2 has korvex"},
        {{{"a.csv", h + Row("a", "b")}, {"b.csv", h11 + "c,d,1,2,3,60.0,10,8000,80000,800,1\n"}},
         "b.csv line 2: a row of 11 fields beside the 16-field rows from a.csv line 2 (rows of 11 "
         "fields do not record the position, order, defines and dialect)"},
        // Counts a ranking could not add up in 64 bits.
        {{{"x.csv",
           h + Row("a", "b", {{2, "0"}, {3, "0"}, {4, half}, {6, half}, {11, "0"}, {5, "100.0"}}) +
               Row("a", "c", {{2, "0"}, {3, "0"}, {4, half}, {6, half}, {11, "0"}, {5, "100.0"}})}},
         "x.csv line 3: the battles of 'a' add up to more than 9223372036854775807"},
    };
    for (const Bad& b : bad) {
        // A fresh reader for each case, as it remembers pairs and the settings of the first row
        // from file to file.
        sim::RankReader reader;
        bool ok = true;
        for (const auto& [name, text] : b.files) {
            reader.BeginFile(name);
            // In two pieces, split inside the first row.
            const size_t split = std::min<size_t>(text.size(), 50);
            // The && stops at the first refusal, so no later call can touch the error. EndFile
            // comes last because only the end of the file shows that a header or a closing quote
            // is missing. A text of under 50 bytes leaves the second piece empty.
            ok = reader.Add(text.data(), split) &&
                 reader.Add(text.data() + split, text.size() - split) && reader.EndFile();
            if (!ok) break;
        }
        EXPECT_FALSE(ok) << b.error;
        EXPECT_EQ(reader.Error(), b.error);
    }
}

// PairsHeld counts the pairs read, PairsNamed those a full tournament of the named warriors would
// have: n * (n - 1) / 2, and n more once any warrior meets itself. Four warriors make 6, two with
// self-pairs 1 + 2 = 3.
TEST(MatchTables, RankReaderCountsThePairsOfTheWarriorsItNames) {
    const std::string h = std::string(sim::CsvHeader) + "\n";
    const auto coverage = [&](const std::string& text) {
        sim::RankReader reader;
        reader.BeginFile("x.csv");
        EXPECT_TRUE(reader.Add(text.data(), text.size()) && reader.EndFile()) << reader.Error();
        return std::make_pair(reader.PairsHeld(), reader.PairsNamed());
    };
    using Pairs = std::pair<uint64_t, uint64_t>;
    EXPECT_EQ(coverage(h + Row("a", "b") + Row("a", "c") + Row("b", "c")), Pairs(3, 3));
    // A benchmark's rows: one warrior against the others, not the others against each other.
    EXPECT_EQ(coverage(h + Row("a", "b") + Row("a", "c") + Row("a", "d")), Pairs(3, 6));
    // One self-pair: every warrior needs one.
    EXPECT_EQ(coverage(h + Row("a", "b") + Row("a", "a")), Pairs(2, 3));
    EXPECT_EQ(coverage(h + Row("a", "b") + Row("a", "a") + Row("b", "b")), Pairs(3, 3));
    // Fields read numbers as the command line does: a leading '+' is taken.
    EXPECT_EQ(coverage(h + Row("a", "b", {{2, "+1"}, {7, "+8000"}, {10, "+1"}})), Pairs(1, 1));
}

// The ranking is written for the tournament alone; a bench of the same records ends after the
// pairs.
TEST(MatchTables, JsonOfATournamentCarriesTheRanking) {
    const std::vector<PairRecord> records = {Record("a", "b", 2, 0, 0, 3)};
    const sim::RunSettings run = Record("a", "b", 0, 0, 0, 3).settings;
    // The last pair has no comma after it, and a random position is null rather than a number.
    const std::string pair =
        "    {\"warrior\": \"a\", \"opponent\": \"b\", \"wins\": 2, \"losses\": 0, \"ties\": 0, "
        "\"score\": 200.0, \"battles\": 3, \"core\": 8000, \"cycles\": 80000, \"tasks\": 800, "
        "\"seed\": 1234567, \"nobody\": 1, \"position\": null, \"order\": \"first\", "
        "\"defines\": \"\", \"dialect\": \"korvex\"}\n";
    // It begins with the quote that closes the mode, so that either mode can be put in front of
    // the same text. The run's settings stand here at the top and again in the pair.
    const std::string head =
        "\",\n  \"core\": 8000,\n  \"cycles\": 80000,\n  \"tasks\": 800,\n  \"position\": null,\n"
        "  \"order\": \"first\",\n  \"defines\": \"\",\n  \"dialect\": \"korvex\",\n"
        "  \"battles\": 3,\n  \"seed\": 1234567,\n  \"pairs\": [\n";
    EXPECT_EQ(sim::JsonText(records, run, "bench"),
              "{\n  \"mode\": \"bench" + head + pair + "  ]\n}\n");
    // Both warriors come out of the one record: b has a's 2 wins as losses, and the battle nobody
    // won counts for each.
    EXPECT_EQ(sim::JsonText(records, run, "tournament"),
              "{\n  \"mode\": \"tournament" + head + pair +
                  "  ],\n  \"ranking\": [\n"
                  "    {\"rank\": 1, \"warrior\": \"a\", \"score\": 200.0, \"wins\": 2, "
                  "\"losses\": 0, \"ties\": 0, \"nobody\": 1, \"pairs\": 1},\n"
                  "    {\"rank\": 2, \"warrior\": \"b\", \"score\": 0.0, \"wins\": 0, "
                  "\"losses\": 2, \"ties\": 0, \"nobody\": 1, \"pairs\": 1}\n  ]\n}\n");
}

TEST(MatchTables, SettingsLineFromRecordsShowsWhatDiffers) {
    std::vector<PairRecord> records = {Record("a", "b", 1, 1, 1), Record("a", "c", 1, 1, 1)};
    EXPECT_EQ(sim::SettingsLine(records, {}),
              "core 8000, cycles 80000, tasks 800, 100 battles per pair, seed 1234567");
    // One differing record is enough for "various". Only the settings are read for this, so it
    // does not matter that this record's counts no longer add up to its battles.
    records[1].settings.seed = 9;
    records[1].settings.battles = 50;
    EXPECT_EQ(sim::SettingsLine(records, {}),
              "core 8000, cycles 80000, tasks 800, various battles per pair, seed various");
    // The same field order as in Described, with B fixed at 77 and the alternating order on. The
    // line names the position but not the order.
    sim::RunSettings fixed{7000, 100, 8, 10, 5, 77, true, "", "korvex"};
    EXPECT_EQ(sim::SettingsLine(fixed),
              "core 7000, cycles 100, tasks 8, B at 77, 10 battles per pair, seed 5");
    // The position is shown when every record has it.
    for (PairRecord& r : records)
        r.settings = fixed;
    EXPECT_EQ(sim::SettingsLine(records, {}), sim::SettingsLine(fixed));
}

}  // namespace
