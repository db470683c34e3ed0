#pragma once
// The tables of benchmarks and tournaments: one record per pair, from warrior A's side, and what
// is made of them: the benchmark's rows, the ranking, csv and json, and csv read back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// The settings of a run, as its first line and every csv row show them.
struct RunSettings {
    int32_t core = 0;
    int32_t cycles = 0;
    int32_t tasks = 0;
    int64_t battles = 0;
    uint64_t seed = 0;
    int64_t fixedPosition = -1;  // -1: random placement
    bool alternate = false;      // who moves first: sim::MatchSettings::alternate
    std::string defines;         // the -D pairs as given (NAME=VALUE), joined by a blank
    std::string dialect = "korvex";

    bool operator==(const RunSettings&) const = default;
};

// A pair's outcome as A saw it: `wins` A's wins, `losses` B's wins, `nobody` the battles in which
// both died in the same cycle, with the run's settings; wins + losses + ties + nobody = battles.
struct PairRecord {
    std::string warrior;
    std::string opponent;
    int64_t wins = 0;
    int64_t losses = 0;
    int64_t ties = 0;
    int64_t nobody = 0;
    RunSettings settings;
};

// "core 8000, cycles 80000, tasks 800, 100 battles per pair, seed 1234567" (with "B at POS, "
// before the battles when the position is fixed).
std::string SettingsLine(const RunSettings& settings);
// The same from records, a setting that differs between them shown as "various" (the position
// shown when every record has the same fixed one); from none, the fallback's.
std::string SettingsLine(const std::vector<PairRecord>& records, const RunSettings& fallback);

// The rows of a table as text: each column as wide as its widest cell, left-aligned where
// `leftAligned` says (names), else right-aligned (numbers); the first row is the heading.
std::string TableText(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& leftAligned);

// A score with one decimal, as every table shows it.
std::string ScoreText(double score);

// The benchmark of `warrior`: one row per opponent, best score first (equal scores by name), then
// the mean of the exact scores.
// A column "nobody" after the ties when any pair has a battle nobody won.
struct BenchRow {
    std::string opponent;
    int64_t wins, losses, ties, nobody, battles;
    double score;
};
std::vector<BenchRow> BenchRows(const std::vector<PairRecord>& records);
double MeanScore(const std::vector<BenchRow>& rows);
std::string BenchText(const std::string& warrior, const std::vector<PairRecord>& records,
                      const std::string& settingsLine);

// A warrior's place in a ranking: the mean of its pairs' scores, its wins, losses, ties and battles
// nobody won over them all (the last a column of the table when any is not 0). Equal means share a
// rank and are ordered by name (means that are equal as fractions are equal here: with the same
// battles in every pair, a mean is one division of whole numbers). A pair of a warrior against
// itself counts once, from A's side.
struct Standing {
    int rank = 0;
    std::string warrior;
    double mean = 0;
    int64_t wins = 0, losses = 0, ties = 0, nobody = 0;
    int64_t pairs = 0;
};
// Does not depend on the order of the records. The caller keeps every warrior's battles within 64
// bits (a run does; RankReader checks rows read back).
std::vector<Standing> Ranking(const std::vector<PairRecord>& records);
std::string RankingText(const std::vector<PairRecord>& records, const std::string& settingsLine);

// csv: the header line, then one row per record: the eleven columns of CsvHeaderEleven, then
// nobody, position (empty for random placement), order ("first" or "alternate"), defines and
// dialect. Fields with a comma, a quote or a line end are quoted (RFC 4180). json: the settings,
// the list "pairs" of records with the csv row's fields (position null for random placement) and,
// for a tournament, the "ranking".
extern const char* const CsvHeader;
extern const char* const CsvHeaderEleven;  // the rows of earlier versions, still read back
std::string CsvText(const std::vector<PairRecord>& records);
// `more`: further fields of the object, each after ",\n  ", put after the pairs (a hill's table).
std::string JsonText(const std::vector<PairRecord>& records, const RunSettings& settings,
                     const char* mode, const std::string& more = {});
// A json string of text: valid UTF-8 as it stands, any other byte as the Latin-1 character.
std::string JsonString(const std::string& text);

// Where a row was read: the file's index in RankReader's files, and the line it starts on.
struct RowPlace {
    size_t file = 0;
    int64_t line = 0;
};

// The rows of csv files for a ranking, checked as they are read. Each file starts with a header
// (either kind; a header line again, from files put together, is skipped, as are blank lines);
// fields are RFC 4180's, quoted ones holding commas, quotes and line breaks; lines end in LF or
// CRLF. A row is refused when it is malformed (its field count, a number that is not a whole
// number in its range, counts that do not add up to its battles, a score that its counts do not
// give, more than MaxRowBytes), when it names a pair already read (in either order), when its
// settings differ from the first row's, or when it has the other kind of columns than the first
// row: an eleven-column row says nothing of position, order, defines or dialect. Of an
// eleven-column row, the battles that its counts leave over were won by nobody.
class RankReader {
  public:
    static constexpr size_t MaxRowBytes = size_t{1} << 20;

    // Starts the next file.
    void BeginFile(const std::string& name);
    // The file's bytes, in pieces of any size. False once something is wrong: Error() says
    // what, naming the file and line, and every later call is false too.
    bool Add(const char* bytes, size_t size);
    // The end of the file.
    bool EndFile();

    const std::string& Error() const { return error_; }
    const std::vector<PairRecord>& Records() const { return records_; }
    // The pairs the rows hold, and the pairs of every warrior they name with every other (and
    // with itself, when any row is a warrior against itself).
    uint64_t PairsHeld() const { return records_.size(); }
    uint64_t PairsNamed() const;

  private:
    bool Fail(int64_t line, const std::string& what);
    bool EndField();
    bool EndRow();
    bool TakeRow();
    std::string Where(const RowPlace& place) const;

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, CarriageReturn };
    std::vector<std::string> files_;
    std::string error_;
    std::vector<PairRecord> records_;
    std::vector<RowPlace> places_;  // one per record
    // The row being read.
    State state_ = State::FieldStart;
    std::vector<std::string> fields_;
    std::string field_;
    bool rowStarted_ = false;
    size_t rowBytes_ = 0;
    int64_t line_ = 1;     // the line being read
    int64_t rowLine_ = 1;  // the line the row began on
    size_t columns_ = 0;   // of the file's header; 0: none read yet
    size_t firstColumns_ = 0;
    // The records by their pair, the names in order; every warrior's battles so far.
    std::map<std::pair<std::string, std::string>, size_t> pairs_;
    std::map<std::string, int64_t> battles_;
    bool selfPairs_ = false;
};

// The records of csv text, as RankReader reads one file of it; false with `error` as Error().
bool ReadCsvRecords(const std::string& text, const std::string& fileName,
                    std::vector<PairRecord>& records, std::string& error);

}  // namespace sim
