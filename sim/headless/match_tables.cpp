#include "sim/headless/match_tables.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/random.h"
#include "platform/strings.h"
#include "sim/match/match.h"
#include "sim/parameters.h"

namespace sim {

namespace {

std::string Number(int64_t n) {
    return std::to_string(n);
}

// The mean of the scores of pairs: with the same number of battles in each, 100 × the sum of
// (3 × wins + ties) over battles × pairs, one division, so that means equal as fractions are
// equal numbers whatever the order of the pairs; else the plain mean of the scores.
struct MeanOfScores {
    double sum = 0;
    double points = 0;  // the sum of 3 × wins + ties, exact while below 2^53
    int64_t battles = -1;
    bool sameBattles = true;
    int64_t count = 0;

    void Add(int64_t wins, int64_t ties, int64_t pairBattles) {
        sum += PairScore(wins, ties, pairBattles);
        points += 3.0 * static_cast<double>(wins) + static_cast<double>(ties);
        if (battles >= 0 && battles != pairBattles) sameBattles = false;
        battles = pairBattles;
        ++count;
    }
    double Mean() const {
        if (count == 0) return 0.0;
        if (sameBattles && battles > 0 && points < 0x1p46)
            return 100.0 * points / (static_cast<double>(battles) * static_cast<double>(count));
        return sum / static_cast<double>(count);
    }
};

// Text padded with blanks to `width`, on the left (numbers) or on the right (names).
std::string Right(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string Left(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A table of columns, each as wide as its widest cell; names left-aligned, numbers right.
struct Table {
    std::vector<std::vector<std::string>> rows;  // the first is the heading
    std::vector<bool> leftAligned;

    std::string Text() const {
        std::vector<size_t> widths(leftAligned.size(), 0);
        for (const auto& row : rows)
            for (size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].size());
        std::string text;
        for (const auto& row : rows) {
            std::string line;
            for (size_t c = 0; c < row.size(); ++c) {
                if (c > 0) line += "  ";
                line += leftAligned[c] ? Left(row[c], widths[c]) : Right(row[c], widths[c]);
            }
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            text += line + "\n";
        }
        return text;
    }
};

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Valid UTF-8 goes into a json string as it stands; a byte that is not part of it is taken as
// the Latin-1 character of that number, so that any file name gives well-formed json.
size_t Utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const size_t length = Utf8Length(text, i); length > 0) {
            out.append(text, i, length);
            i += length - 1;
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

// Splits one csv line into its fields; false for a quote that is not closed.
bool SplitCsv(const std::string& line, std::vector<std::string>& fields) {
    fields.assign(1, "");
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return !quoted;
}

// A field's number: stricter than the command line's, no leading blank or '+'.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9'))) return false;
    return platform::ParseWholeNumber(text, low, high, value);
}

}  // namespace

std::string SettingsLine(const RunSettings& s) {
    std::string line = "core " + std::to_string(s.core) + ", cycles " + std::to_string(s.cycles) +
                       ", tasks " + std::to_string(s.tasks) + ", ";
    if (s.fixedPosition >= 0) line += "B at " + Number(s.fixedPosition) + ", ";
    return line + Number(s.battles) + " battles per pair, seed " + std::to_string(s.seed);
}

std::string SettingsLine(const std::vector<PairRecord>& records, const RunSettings& fallback) {
    if (records.empty()) return SettingsLine(fallback);
    const PairRecord& first = records.front();
    const auto same = [&](auto field) {
        return std::all_of(records.begin(), records.end(),
                           [&](const PairRecord& r) { return r.*field == first.*field; });
    };
    const auto show = [&](auto field, const std::string& text) {
        return same(field) ? text : std::string("various");
    };
    return "core " + show(&PairRecord::core, std::to_string(first.core)) + ", cycles " +
           show(&PairRecord::cycles, std::to_string(first.cycles)) + ", tasks " +
           show(&PairRecord::tasks, std::to_string(first.tasks)) + ", " +
           show(&PairRecord::battles, Number(first.battles)) + " battles per pair, seed " +
           show(&PairRecord::seed, std::to_string(first.seed));
}

std::string ScoreText(double score) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", score);
    return text;
}

std::vector<BenchRow> BenchRows(const std::vector<PairRecord>& records) {
    std::vector<BenchRow> rows;
    for (const PairRecord& r : records)
        rows.push_back({r.opponent, r.wins, r.losses, r.ties, r.battles,
                        PairScore(r.wins, r.ties, r.battles)});
    std::stable_sort(rows.begin(), rows.end(), [](const BenchRow& x, const BenchRow& y) {
        if (x.score != y.score) return x.score > y.score;
        return x.opponent < y.opponent;
    });
    return rows;
}

double MeanScore(const std::vector<BenchRow>& rows) {
    MeanOfScores mean;
    for (const BenchRow& row : rows)
        mean.Add(row.wins, row.ties, row.battles);
    return mean.Mean();
}

std::string BenchText(const std::string& warrior, const std::vector<PairRecord>& records,
                      const std::string& settingsLine) {
    const std::vector<BenchRow> rows = BenchRows(records);
    Table table;
    table.leftAligned = {true, false, false, false, false};
    table.rows.push_back({"opponent", "wins", "losses", "ties", "score"});
    for (const BenchRow& row : rows)
        table.rows.push_back({row.opponent, Number(row.wins), Number(row.losses), Number(row.ties),
                              ScoreText(row.score)});
    return settingsLine + "\n" + table.Text() + warrior + ": mean score " +
           ScoreText(MeanScore(rows)) + " over " + std::to_string(rows.size()) +
           (rows.size() == 1 ? " opponent\n" : " opponents\n");
}

std::vector<Standing> Ranking(const std::vector<PairRecord>& records) {
    // Summed in one fixed order, so that the same records in any order give the same means.
    std::vector<const PairRecord*> sorted;
    for (const PairRecord& r : records)
        sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(), [](const PairRecord* x, const PairRecord* y) {
        return std::tie(x->warrior, x->opponent, x->wins, x->losses, x->ties, x->battles) <
               std::tie(y->warrior, y->opponent, y->wins, y->losses, y->ties, y->battles);
    });
    std::map<std::string, Standing> standings;
    std::map<std::string, MeanOfScores> means;
    const auto add = [&](const std::string& name, int64_t wins, int64_t losses, int64_t ties,
                         int64_t battles) {
        Standing& s = standings[name];
        s.warrior = name;
        s.wins += wins;
        s.losses += losses;
        s.ties += ties;
        ++s.pairs;
        means[name].Add(wins, ties, battles);
    };
    for (const PairRecord* r : sorted) {
        add(r->warrior, r->wins, r->losses, r->ties, r->battles);
        if (r->opponent != r->warrior) add(r->opponent, r->losses, r->wins, r->ties, r->battles);
    }
    std::vector<Standing> ranking;
    for (auto& [name, s] : standings) {
        s.mean = means[name].Mean();
        ranking.push_back(s);
    }
    std::stable_sort(ranking.begin(), ranking.end(), [](const Standing& x, const Standing& y) {
        if (x.mean != y.mean) return x.mean > y.mean;
        return x.warrior < y.warrior;
    });
    for (size_t i = 0; i < ranking.size(); ++i)
        ranking[i].rank = i > 0 && ranking[i].mean == ranking[i - 1].mean ? ranking[i - 1].rank
                                                                          : static_cast<int>(i + 1);
    return ranking;
}

std::string RankingText(const std::vector<PairRecord>& records, const std::string& settingsLine) {
    Table table;
    table.leftAligned = {false, true, false, false, false, false};
    table.rows.push_back({"rank", "warrior", "score", "wins", "losses", "ties"});
    for (const Standing& s : Ranking(records))
        table.rows.push_back({std::to_string(s.rank), s.warrior, ScoreText(s.mean), Number(s.wins),
                              Number(s.losses), Number(s.ties)});
    return settingsLine + "\n" + table.Text();
}

const char* const CsvHeader =
    "warrior,opponent,wins,losses,ties,score,battles,core,cycles,tasks,seed";

std::string CsvText(const std::vector<PairRecord>& records) {
    std::string text = std::string(CsvHeader) + "\n";
    for (const PairRecord& r : records) {
        text += CsvField(r.warrior) + "," + CsvField(r.opponent) + "," + Number(r.wins) + "," +
                Number(r.losses) + "," + Number(r.ties) + "," +
                ScoreText(PairScore(r.wins, r.ties, r.battles)) + "," + Number(r.battles) + "," +
                std::to_string(r.core) + "," + std::to_string(r.cycles) + "," +
                std::to_string(r.tasks) + "," + std::to_string(r.seed) + "\n";
    }
    return text;
}

std::string JsonText(const std::vector<PairRecord>& records, const RunSettings& s,
                     const char* mode) {
    std::string text = "{\n  \"mode\": " + JsonString(mode) +
                       ",\n  \"core\": " + std::to_string(s.core) +
                       ",\n  \"cycles\": " + std::to_string(s.cycles) +
                       ",\n  \"tasks\": " + std::to_string(s.tasks) + ",\n  \"position\": " +
                       (s.fixedPosition >= 0 ? Number(s.fixedPosition) : std::string("null")) +
                       ",\n  \"battles\": " + Number(s.battles) +
                       ",\n  \"seed\": " + std::to_string(s.seed) + ",\n  \"pairs\": [";
    for (size_t i = 0; i < records.size(); ++i) {
        const PairRecord& r = records[i];
        text += std::string(i == 0 ? "\n" : ",\n") + "    {\"warrior\": " + JsonString(r.warrior) +
                ", \"opponent\": " + JsonString(r.opponent) + ", \"wins\": " + Number(r.wins) +
                ", \"losses\": " + Number(r.losses) + ", \"ties\": " + Number(r.ties) +
                ", \"score\": " + ScoreText(PairScore(r.wins, r.ties, r.battles)) +
                ", \"battles\": " + Number(r.battles) + ", \"core\": " + std::to_string(r.core) +
                ", \"cycles\": " + std::to_string(r.cycles) +
                ", \"tasks\": " + std::to_string(r.tasks) +
                ", \"seed\": " + std::to_string(r.seed) + "}";
    }
    return text + (records.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

bool ReadCsvRecords(const std::string& text, const std::string& fileName,
                    std::vector<PairRecord>& records, std::string& error) {
    size_t start = 0;
    int lineNumber = 0;
    std::vector<std::string> fields;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = fileName + " line " + std::to_string(lineNumber) + ": ";
        if (line == CsvHeader) continue;
        if (lineNumber == 1) {
            error = where + "expected the header \"" + CsvHeader + "\"";
            return false;
        }
        if (line.empty()) continue;
        if (!SplitCsv(line, fields)) {
            error = where + "a quoted name is not closed";
            return false;
        }
        if (fields.size() != 11) {
            error = where + "expected 11 fields, found " + std::to_string(fields.size());
            return false;
        }
        PairRecord r;
        r.warrior = fields[0];
        r.opponent = fields[1];
        int64_t core = 0, cycles = 0, tasks = 0;
        const char* bad = nullptr;
        if (!ParseInteger(fields[2], 0, INT64_MAX, r.wins))
            bad = "wins";
        else if (!ParseInteger(fields[3], 0, INT64_MAX, r.losses))
            bad = "losses";
        else if (!ParseInteger(fields[4], 0, INT64_MAX, r.ties))
            bad = "ties";
        else if (!ParseInteger(fields[6], 0, INT64_MAX, r.battles))
            bad = "battles";
        else if (!ParseInteger(fields[7], CoreSizeMin, CoreSizeMax, core))
            bad = "core";
        else if (!ParseInteger(fields[8], INT32_MIN, INT32_MAX, cycles))
            bad = "cycles";
        else if (!ParseInteger(fields[9], 0, INT32_MAX, tasks))
            bad = "tasks";
        else if (fields[10].empty() || fields[10][0] == '+' ||
                 !platform::ParseSeed(fields[10].c_str(), r.seed))
            bad = "seed";
        if (bad != nullptr) {
            error = where + "bad " + bad + " field";
            return false;
        }
        if (r.wins > r.battles || r.losses > r.battles - r.wins ||
            r.ties > r.battles - r.wins - r.losses) {
            error = where + "more wins, losses and ties than battles";
            return false;
        }
        r.core = static_cast<int32_t>(core);
        r.cycles = static_cast<int32_t>(cycles);
        r.tasks = static_cast<int32_t>(tasks);
        records.push_back(r);
    }
    return true;
}

}  // namespace sim
