#pragma once
// The tables of benchmarks and tournaments: one record per pair, from warrior A's side, and what
// is made of them: the benchmark's rows, the ranking, csv and json, and csv read back.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A pair's outcome as A saw it: `wins` A's wins, `losses` B's wins, with the run's settings.
struct PairRecord {
    std::string warrior;
    std::string opponent;
    int64_t wins = 0;
    int64_t losses = 0;
    int64_t ties = 0;
    int64_t battles = 0;
    int32_t core = 0;
    int32_t cycles = 0;
    int32_t tasks = 0;
    uint64_t seed = 0;
};

// The settings of a run, for its first line.
struct RunSettings {
    int32_t core = 0;
    int32_t cycles = 0;
    int32_t tasks = 0;
    int64_t battles = 0;
    uint64_t seed = 0;
    int64_t fixedPosition = -1;  // -1: random placement
};

// "core 8000, cycles 80000, tasks 800, 100 battles per pair, seed 1234567" (with "B at POS, "
// before the battles when the position is fixed).
std::string SettingsLine(const RunSettings& settings);
// The same from records, a setting that differs between them shown as "various"; from none, the
// fallback's.
std::string SettingsLine(const std::vector<PairRecord>& records, const RunSettings& fallback);

// A score with one decimal, as every table shows it.
std::string ScoreText(double score);

// The benchmark of `warrior`: one row per opponent, best score first (equal scores by name), then
// the mean of the exact scores.
struct BenchRow {
    std::string opponent;
    int64_t wins, losses, ties, battles;
    double score;
};
std::vector<BenchRow> BenchRows(const std::vector<PairRecord>& records);
double MeanScore(const std::vector<BenchRow>& rows);
std::string BenchText(const std::string& warrior, const std::vector<PairRecord>& records,
                      const std::string& settingsLine);

// A warrior's place in a ranking: the mean of its pairs' scores, its wins, losses and ties over
// them all. Equal means share a rank and are ordered by name (means that are equal as fractions are
// equal here: with the same battles in every pair, a mean is one division of whole numbers). A pair
// of a warrior against itself counts once, from A's side.
struct Standing {
    int rank = 0;
    std::string warrior;
    double mean = 0;
    int64_t wins = 0, losses = 0, ties = 0;
    int64_t pairs = 0;
};
// Does not depend on the order of the records.
std::vector<Standing> Ranking(const std::vector<PairRecord>& records);
std::string RankingText(const std::vector<PairRecord>& records, const std::string& settingsLine);

// csv: the header line, then one row per record; names with a comma, a quote or a line end are
// quoted. json: the settings, the seed and the list "pairs".
extern const char* const CsvHeader;
std::string CsvText(const std::vector<PairRecord>& records);
std::string JsonText(const std::vector<PairRecord>& records, const RunSettings& settings,
                     const char* mode);

// Reads the rows of csv text as CsvText writes them: the header first, repeated header lines
// (files put together) skipped. False, with `error` naming the file and the line, for anything
// else.
bool ReadCsvRecords(const std::string& text, const std::string& fileName,
                    std::vector<PairRecord>& records, std::string& error);

}  // namespace sim
