/*
 * Turns the records of pairs into text tables, csv and json, and reads such csv back into records.
 * Scores and means are worked out from the win and tie counts each time, through PairScore and
 * MeanOfScores, so a record holds no score of its own. BenchRows and Ranking do the sorting and
 * summing, and the text and json writers format what they return. Reading runs the other way: for
 * each file RankReader needs BeginFile, then Add for its bytes, then EndFile, and its state
 * machine gathers fields until EndRow hands them to TakeRow. TakeRow picks columns by index in the
 * order CsvText writes them, so the two and the header strings have to change together.
 */
#include "sim/headless/match_tables.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>

#include "asm/assembler.h"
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
    // The plain sum of the scores, used only when the pairs differ in battles or the points grow
    // too large for the exact path.
    double sum = 0;
    double points = 0;  // the sum of 3 × wins + ties, exact while below 2^53
    // The battles of the pair added last; -1 until there is one, so that the first pair is not
    // taken for a difference.
    int64_t battles = -1;
    bool sameBattles = true;
    int64_t count = 0;

    void Add(int64_t wins, int64_t ties, int64_t pairBattles) {
        sum += PairScore(wins, ties, pairBattles);
        points += 3.0 * static_cast<double>(wins) + static_cast<double>(ties);
        // Comparing with the previous pair is enough: the flag is never set back, so one change
        // anywhere turns the exact path off.
        if (battles >= 0 && battles != pairBattles) sameBattles = false;
        battles = pairBattles;
        ++count;
    }
    double Mean() const {
        if (count == 0) return 0.0;
        // Below 2^46 points, 100 × points stays under 2^53 and is still exact, which leaves the
        // division to do the rounding. Two pairs of 100 battles with 160 and 90 points give 100 ×
        // 250 / (100 × 2) = 125. The test of battles keeps the divisor from being 0.
        if (sameBattles && battles > 0 && points < 0x1p46)
            return 100.0 * points / (static_cast<double>(battles) * static_cast<double>(count));
        return sum / static_cast<double>(count);
    }
};

// Text padded with blanks to `width`, on the left (numbers) or on the right (names).
std::string Right(const std::string& text, size_t width) {
    // The size is compared first because width - text.size() is unsigned and would wrap round for
    // a text longer than the column.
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
        // There is one width for each entry of leftAligned, so no row may have more cells than
        // leftAligned has entries; a shorter row is fine.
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
            // Padding after the last cell is dropped, as is the column gap before cells that are
            // empty at the end of a row.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            text += line + "\n";
        }
        return text;
    }
};

}  // namespace

std::string TableText(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& leftAligned) {
    return Table{rows, leftAligned}.Text();
}

namespace {

std::string CsvField(const std::string& text) {
    // Only a field that needs it is quoted, and a quote inside is doubled: a"b,c is written as
    // "a""b,c", which RankReader turns back into a"b,c.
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
    // Gives the length that the lead byte announces, or 0 for a continuation byte or for 0xC0 and
    // 0xC1, which can only begin overlong forms. Leads from 0xF5 up would come out as 3 here, so
    // the next line refuses them by themselves.
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The length is checked against the end of the text before the loop reads the bytes that
    // follow.
    if (lead >= 0xF5 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Room for a backslash, u, four hex digits and the closing null: seven bytes.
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
            // The whole sequence is copied at once; i moves on by one less than its length because
            // the loop adds the last step.
            out.append(text, i, length);
            i += length - 1;
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

namespace {

// A field's number, read as the command line's numbers are.
bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    return platform::ParseWholeNumber(text, low, high, value);
}

}  // namespace

std::string SettingsLine(const RunSettings& s) {
    std::string line = "core " + std::to_string(s.core) + ", cycles " + std::to_string(s.cycles) +
                       ", tasks " + std::to_string(s.tasks) + ", ";
    if (s.fixedPosition >= 0) line += "B at " + Number(s.fixedPosition) + ", ";
    return line + Number(s.battles) + " battles per pair, seed " + std::to_string(s.seed);
}

namespace {

const char* OrderName(bool alternate) {
    return alternate ? "alternate" : "first";
}

}  // namespace

std::string SettingsLine(const std::vector<PairRecord>& records, const RunSettings& fallback) {
    if (records.empty()) return SettingsLine(fallback);
    const RunSettings& first = records.front().settings;
    // Takes a pointer to a member of RunSettings, so one test serves fields of different types. It
    // compares every record with the first, which is why the empty case has to return before this.
    const auto same = [&](auto field) {
        return std::all_of(records.begin(), records.end(),
                           [&](const PairRecord& r) { return r.settings.*field == first.*field; });
    };
    const auto show = [&](auto field, const std::string& text) {
        return same(field) ? text : std::string("various");
    };
    std::string position;
    // When the records disagree on the position, or it is random, it is left out rather than shown
    // as "various".
    if (same(&RunSettings::fixedPosition) && first.fixedPosition >= 0)
        position = "B at " + Number(first.fixedPosition) + ", ";
    return "core " + show(&RunSettings::core, std::to_string(first.core)) + ", cycles " +
           show(&RunSettings::cycles, std::to_string(first.cycles)) + ", tasks " +
           show(&RunSettings::tasks, std::to_string(first.tasks)) + ", " + position +
           show(&RunSettings::battles, Number(first.battles)) + " battles per pair, seed " +
           show(&RunSettings::seed, std::to_string(first.seed));
}

// TakeRow compares a csv row's score with this text character by character, so a change of format
// here makes it refuse files written before.
std::string ScoreText(double score) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", score);
    return text;
}

std::vector<BenchRow> BenchRows(const std::vector<PairRecord>& records) {
    std::vector<BenchRow> rows;
    for (const PairRecord& r : records)
        rows.push_back({r.opponent, r.wins, r.losses, r.ties, r.nobody, r.settings.battles,
                        PairScore(r.wins, r.ties, r.settings.battles)});
    // Sorts by the unrounded score, so two rows that both show 150.0 may still be ordered by a
    // difference too small to see. Rows equal in score and name keep the order of their records.
    std::stable_sort(rows.begin(), rows.end(), [](const BenchRow& x, const BenchRow& y) {
        if (x.score != y.score) return x.score > y.score;
        return x.opponent < y.opponent;
    });
    return rows;
}

double MeanScore(const std::vector<BenchRow>& rows) {
    // Built from the counts again instead of the rows' scores, so that the exact path of
    // MeanOfScores can apply.
    MeanOfScores mean;
    for (const BenchRow& row : rows)
        mean.Add(row.wins, row.ties, row.battles);
    return mean.Mean();
}

std::string BenchText(const std::string& warrior, const std::vector<PairRecord>& records,
                      const std::string& settingsLine) {
    const std::vector<BenchRow> rows = BenchRows(records);
    // Decided over all the rows before any is laid out, because the heading and each row must have
    // the same number of cells.
    const bool nobody =
        std::any_of(rows.begin(), rows.end(), [](const BenchRow& row) { return row.nobody != 0; });
    Table table;
    table.leftAligned = {true, false, false, false, false};
    table.rows.push_back({"opponent", "wins", "losses", "ties", "score"});
    // Index 4 is the place of the score, so the new cell goes between ties and score; each row
    // below does the same.
    if (nobody) table.rows.back().insert(table.rows.back().begin() + 4, "nobody");
    for (const BenchRow& row : rows) {
        // A name's control bytes as \xNN, as in every message: a table on a terminal is not
        // cut or recoloured by the name of a file.
        table.rows.push_back({platform::Printable(row.opponent), Number(row.wins),
                              Number(row.losses), Number(row.ties), ScoreText(row.score)});
        if (nobody) table.rows.back().insert(table.rows.back().begin() + 4, Number(row.nobody));
    }
    // The flag is added at the end although the column went in at index 4. Every column after the
    // first is right-aligned, so the list is the same either way.
    if (nobody) table.leftAligned.push_back(false);
    return settingsLine + "\n" + table.Text() + platform::Printable(warrior) + ": mean score " +
           ScoreText(MeanScore(rows)) + " over " + std::to_string(rows.size()) +
           (rows.size() == 1 ? " opponent\n" : " opponents\n");
}

std::vector<Standing> Ranking(const std::vector<PairRecord>& records) {
    // Summed in one fixed order, so that the same records in any order give the same means.
    std::vector<const PairRecord*> sorted;
    // Pointers into the caller's records, which stay unchanged while this runs, save copying the
    // strings and settings.
    for (const PairRecord& r : records)
        sorted.push_back(&r);
    // Adding doubles in another order can change the last bit of a sum, and with it a tie for a
    // rank. The key covers each value that is summed below, so records that compare equal add the
    // same amounts and their order does not matter.
    std::sort(sorted.begin(), sorted.end(), [](const PairRecord* x, const PairRecord* y) {
        return std::tie(x->warrior, x->opponent, x->wins, x->losses, x->ties, x->nobody,
                        x->settings.battles) < std::tie(y->warrior, y->opponent, y->wins, y->losses,
                                                        y->ties, y->nobody, y->settings.battles);
    });
    std::map<std::string, Standing> standings;
    std::map<std::string, MeanOfScores> means;
    const auto add = [&](const std::string& name, int64_t wins, int64_t losses, int64_t ties,
                         int64_t nobody, int64_t battles) {
        // The first mention of a name creates its standing with all counts at 0.
        Standing& s = standings[name];
        s.warrior = name;
        s.wins += wins;
        s.losses += losses;
        s.ties += ties;
        s.nobody += nobody;
        ++s.pairs;
        means[name].Add(wins, ties, battles);
    };
    for (const PairRecord* r : sorted) {
        const int64_t battles = r->settings.battles;
        add(r->warrior, r->wins, r->losses, r->ties, r->nobody, battles);
        // The opponent gets the same battles with wins and losses exchanged: 60 wins, 30 losses
        // and 10 ties for A are 30, 60 and 10 for B. A warrior against itself is skipped here, or
        // its battles would count twice.
        if (r->opponent != r->warrior)
            add(r->opponent, r->losses, r->wins, r->ties, r->nobody, battles);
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
    // A warrior with the same mean as the one before takes over its rank, and the next different
    // mean takes its place in the list: means 150, 140, 140, 120 get ranks 1, 2, 2, 4. This relies
    // on the sort having put equal means side by side.
    for (size_t i = 0; i < ranking.size(); ++i)
        ranking[i].rank = i > 0 && ranking[i].mean == ranking[i - 1].mean ? ranking[i - 1].rank
                                                                          : static_cast<int>(i + 1);
    return ranking;
}

std::string RankingText(const std::vector<PairRecord>& records, const std::string& settingsLine) {
    const std::vector<Standing> ranking = Ranking(records);
    const bool nobody = std::any_of(ranking.begin(), ranking.end(),
                                    [](const Standing& s) { return s.nobody != 0; });
    Table table;
    // The rank is a number and right-aligned, so here the name is the second column, and "nobody"
    // can simply be appended at the end.
    table.leftAligned = {false, true, false, false, false, false};
    table.rows.push_back({"rank", "warrior", "score", "wins", "losses", "ties"});
    if (nobody) {
        table.rows.back().push_back("nobody");
        table.leftAligned.push_back(false);
    }
    for (const Standing& s : ranking) {
        table.rows.push_back({std::to_string(s.rank), platform::Printable(s.warrior),
                              ScoreText(s.mean), Number(s.wins), Number(s.losses), Number(s.ties)});
        if (nobody) table.rows.back().push_back(Number(s.nobody));
    }
    return settingsLine + "\n" + table.Text();
}

// The reader tells the two kinds of file apart by comparing the whole header with these strings.
// The first eleven names are the same in both, which lets TakeRow use the same indices for them.
const char* const CsvHeaderEleven =
    "warrior,opponent,wins,losses,ties,score,battles,core,cycles,tasks,seed";
const char* const CsvHeader =
    "warrior,opponent,wins,losses,ties,score,battles,core,cycles,tasks,seed,nobody,position,order,"
    "defines,dialect";

std::string CsvText(const std::vector<PairRecord>& records) {
    std::string text = std::string(CsvHeader) + "\n";
    for (const PairRecord& r : records) {
        const RunSettings& s = r.settings;
        // The score is derived from the counts as it is written, and TakeRow repeats the same
        // calculation to check it. A random position is written as an empty field, not as -1.
        text += CsvField(r.warrior) + "," + CsvField(r.opponent) + "," + Number(r.wins) + "," +
                Number(r.losses) + "," + Number(r.ties) + "," +
                ScoreText(PairScore(r.wins, r.ties, s.battles)) + "," + Number(s.battles) + "," +
                std::to_string(s.core) + "," + std::to_string(s.cycles) + "," +
                std::to_string(s.tasks) + "," + std::to_string(s.seed) + "," + Number(r.nobody) +
                "," + (s.fixedPosition >= 0 ? Number(s.fixedPosition) : std::string()) + "," +
                OrderName(s.alternate) + "," + CsvField(s.defines) + "," + CsvField(s.dialect) +
                "\n";
    }
    return text;
}

namespace {

std::string JsonPosition(int64_t position) {
    return position >= 0 ? Number(position) : std::string("null");
}

// Begins with a comma and a line break because it continues the object right after the list of
// pairs.
std::string JsonRanking(const std::vector<PairRecord>& records) {
    const std::vector<Standing> ranking = Ranking(records);
    std::string text = ",\n  \"ranking\": [";
    for (size_t i = 0; i < ranking.size(); ++i) {
        const Standing& s = ranking[i];
        text += std::string(i == 0 ? "\n" : ",\n") + "    {\"rank\": " + std::to_string(s.rank) +
                ", \"warrior\": " + JsonString(s.warrior) + ", \"score\": " + ScoreText(s.mean) +
                ", \"wins\": " + Number(s.wins) + ", \"losses\": " + Number(s.losses) +
                ", \"ties\": " + Number(s.ties) + ", \"nobody\": " + Number(s.nobody) +
                ", \"pairs\": " + Number(s.pairs) + "}";
    }
    return text + (ranking.empty() ? "]" : "\n  ]");
}

}  // namespace

// The settings at the top come from s alone, while each pair shows those of its own record; the
// two are not compared. JsonRanking and `more` bring their own leading commas, so either can be
// absent without leaving a stray one.
std::string JsonText(const std::vector<PairRecord>& records, const RunSettings& s, const char* mode,
                     const std::string& more) {
    std::string text =
        "{\n  \"mode\": " + JsonString(mode) + ",\n  \"core\": " + std::to_string(s.core) +
        ",\n  \"cycles\": " + std::to_string(s.cycles) +
        ",\n  \"tasks\": " + std::to_string(s.tasks) +
        ",\n  \"position\": " + JsonPosition(s.fixedPosition) +
        ",\n  \"order\": " + JsonString(OrderName(s.alternate)) +
        ",\n  \"defines\": " + JsonString(s.defines) +
        ",\n  \"dialect\": " + JsonString(s.dialect) + ",\n  \"battles\": " + Number(s.battles) +
        ",\n  \"seed\": " + std::to_string(s.seed) + ",\n  \"pairs\": [";
    for (size_t i = 0; i < records.size(); ++i) {
        const PairRecord& r = records[i];
        const RunSettings& rs = r.settings;
        text += std::string(i == 0 ? "\n" : ",\n") + "    {\"warrior\": " + JsonString(r.warrior) +
                ", \"opponent\": " + JsonString(r.opponent) + ", \"wins\": " + Number(r.wins) +
                ", \"losses\": " + Number(r.losses) + ", \"ties\": " + Number(r.ties) +
                ", \"score\": " + ScoreText(PairScore(r.wins, r.ties, rs.battles)) +
                ", \"battles\": " + Number(rs.battles) + ", \"core\": " + std::to_string(rs.core) +
                ", \"cycles\": " + std::to_string(rs.cycles) +
                ", \"tasks\": " + std::to_string(rs.tasks) +
                ", \"seed\": " + std::to_string(rs.seed) + ", \"nobody\": " + Number(r.nobody) +
                ", \"position\": " + JsonPosition(rs.fixedPosition) +
                ", \"order\": " + JsonString(OrderName(rs.alternate)) +
                ", \"defines\": " + JsonString(rs.defines) +
                ", \"dialect\": " + JsonString(rs.dialect) + "}";
    }
    text += records.empty() ? "]" : "\n  ]";
    // The view makes this a comparison of the characters; comparing the char pointers would only
    // compare addresses.
    if (std::string_view(mode) == "tournament") text += JsonRanking(records);
    return text + more + "\n}\n";
}

namespace {

// Starts with one empty field so that back() is valid from the first character. It splits at each
// comma and knows nothing of quotes, so a column name must not contain a comma.
std::vector<std::string> HeaderFields(const char* header) {
    std::vector<std::string> fields(1);
    for (const char* c = header; *c != '\0'; ++c) {
        if (*c == ',')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

// A field's text in a message: quoted, and cut short when long.
std::string Shown(const std::string& text) {
    // Counted in bytes. A text of 41 is shown as its first 40 and three dots, which keeps a field
    // of up to a megabyte out of the message.
    constexpr size_t Longest = 40;
    if (text.size() <= Longest) return "'" + text + "'";
    return "'" + text.substr(0, Longest) + "...'";
}

const char* const CountWords = "a whole number of 0 .. 9223372036854775807";

}  // namespace

// Resets only what belongs to one file. Records, pairs, battle sums, the first row's column count
// and any error carry over, so that rows are checked against those of earlier files and a failure
// lasts. It has to come before the first Add, since messages and row places use the last name in
// files_.
void RankReader::BeginFile(const std::string& name) {
    files_.push_back(name);
    state_ = State::FieldStart;
    fields_.clear();
    field_.clear();
    rowStarted_ = false;
    rowBytes_ = 0;
    line_ = 1;
    rowLine_ = 1;
    columns_ = 0;
}

std::string RankReader::Where(const RowPlace& place) const {
    return files_[place.file] + " line " + std::to_string(place.line);
}

// Keeps the first error and always returns false, so that callers can report and leave in one
// statement.
bool RankReader::Fail(int64_t line, const std::string& what) {
    if (error_.empty()) error_ = Where({files_.size() - 1, line}) + ": " + what;
    return false;
}

bool RankReader::EndField() {
    fields_.push_back(std::move(field_));
    // A string that was moved from has no certain content, so it is emptied before the next field
    // is gathered in it.
    field_.clear();
    state_ = State::FieldStart;
    return true;
}

bool RankReader::EndRow() {
    EndField();
    // An empty line is one empty field made of LF alone or CR and LF, hence at most 2 bytes. A
    // line holding just a pair of quotes and its LF is 3 bytes and goes to TakeRow as a row.
    const bool blank = fields_.size() == 1 && fields_[0].empty() && rowBytes_ <= 2;
    const bool taken = blank || TakeRow();
    fields_.clear();
    rowStarted_ = false;
    // Counts the line end that closed the row; line breaks inside quoted fields were already
    // counted in Add.
    ++line_;
    return taken;
}

// All state is kept in members, so a piece may end anywhere, even between the two halves of a
// doubled quote or between CR and LF.
bool RankReader::Add(const char* bytes, size_t size) {
    if (!error_.empty()) return false;
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        // Noted at the first byte of a row and not at the end of the last one, so that EndFile can
        // tell a file that ends in a line end from one with an unfinished row.
        if (!rowStarted_) {
            rowStarted_ = true;
            rowLine_ = line_;
            rowBytes_ = 0;
        }
        // Stops a row that never ends, such as one with a quote left open, from gathering the rest
        // of a large file in memory. The count includes quotes, commas and the line end.
        if (++rowBytes_ > MaxRowBytes) return Fail(rowLine_, "a row of more than 1 MB");
        switch (state_) {
            case State::FieldStart:
                if (c == '"') {
                    state_ = State::Quoted;
                    break;
                }
                // The byte is not used up here: it falls through to be handled as unquoted text,
                // so a comma or line end right at the start of a field closes an empty one. A line
                // "a," therefore has two fields.
                state_ = State::Unquoted;
                [[fallthrough]];
            case State::Unquoted:
                if (c == ',') {
                    EndField();
                } else if (c == '\n') {
                    if (!EndRow()) return false;
                } else if (c == '\r') {
                    state_ = State::CarriageReturn;
                } else if (c == '"') {
                    return Fail(line_, "a quote inside a field that does not begin with one");
                } else {
                    field_ += c;
                }
                break;
            case State::Quoted:
                if (c == '"') {
                    state_ = State::QuoteInQuoted;
                } else {
                    field_ += c;
                    // A line break here belongs to the field, but the line count must follow it or
                    // later messages would name the wrong line. rowLine_ stays at the row's
                    // beginning.
                    if (c == '\n') ++line_;
                }
                break;
            // A quote inside a quoted field may close it or be the first half of a doubled one,
            // and only the next byte tells: another quote adds one quote and goes on, while a
            // comma or line end closes the field.
            case State::QuoteInQuoted:
                if (c == '"') {
                    field_ += '"';
                    state_ = State::Quoted;
                } else if (c == ',') {
                    EndField();
                } else if (c == '\n') {
                    if (!EndRow()) return false;
                } else if (c == '\r') {
                    state_ = State::CarriageReturn;
                } else {
                    return Fail(line_, "text after the closing quote of a field");
                }
                break;
            case State::CarriageReturn:
                if (c != '\n') return Fail(line_, "a carriage return that does not end the line");
                if (!EndRow()) return false;
                break;
        }
    }
    return true;
}

bool RankReader::EndFile() {
    if (!error_.empty()) return false;
    if (rowStarted_) {
        // Reported at the line where the row began, because by now line_ has moved on to the end
        // of the file, far from the quote that was left open.
        if (state_ == State::Quoted) return Fail(rowLine_, "a quoted field is not closed");
        // The last row without its line end.
        if (!EndRow()) return false;
    }
    // No header was met, so the file was empty or had only blank lines; any other row would have
    // failed in TakeRow already.
    if (columns_ == 0)
        return Fail(1, std::string("expected the header \"") + CsvHeader + "\", found none");
    return true;
}

// Checks one row and keeps it. The steps build on each other: the header fixes the column count,
// the counts must parse before they can be added up, and the comparisons with earlier rows come
// last, on a row that is sound by itself.
bool RankReader::TakeRow() {
    static const std::vector<std::string> header = HeaderFields(CsvHeader);
    static const std::vector<std::string> headerEleven = HeaderFields(CsvHeaderEleven);
    // Matched at any row, so files joined together pass. The header met last sets the column count
    // for the rows that follow it.
    if (fields_ == header || fields_ == headerEleven) {
        columns_ = fields_.size();
        return true;
    }
    if (columns_ == 0)
        return Fail(rowLine_, std::string("expected the header \"") + CsvHeader + "\"");
    if (fields_.size() != columns_)
        return Fail(rowLine_, "expected " + std::to_string(columns_) + " fields, found " +
                                  std::to_string(fields_.size()));
    const std::vector<std::string>& f = fields_;
    PairRecord r;
    RunSettings& s = r.settings;
    r.warrior = f[0];
    r.opponent = f[1];
    // Returns Fail's false, so that the helpers below read as "parsed, or reported and false" and
    // the chain of them stops at the first bad field.
    const auto bad = [&](const char* name, const std::string& text, const char* words) {
        return Fail(rowLine_,
                    std::string("bad ") + name + " field " + Shown(text) + ": needs " + words);
    };
    const auto count = [&](size_t c, const char* name, int64_t& value) {
        return ParseInteger(f[c], 0, INT64_MAX, value) || bad(name, f[c], CountWords);
    };
    const auto setting = [&](size_t c, const char* name, const SettingRange& range,
                             int64_t& value) {
        return ParseInteger(f[c], range.low, range.high, value) || bad(name, f[c], range.words);
    };
    int64_t core = 0, cycles = 0, tasks = 0;
    // Field 5, the score, is left out here because it can be checked only once the counts and
    // battles are known.
    if (!count(2, "wins", r.wins) || !count(3, "losses", r.losses) || !count(4, "ties", r.ties) ||
        !count(6, "battles", s.battles) || !setting(7, "core", CoreSizeRange, core) ||
        !setting(8, "cycles", CyclesRange, cycles) || !setting(9, "tasks", TasksRange, tasks))
        return false;
    if (!platform::ParseSeed(f[10].c_str(), s.seed)) return bad("seed", f[10], SeedWords);
    // The values were parsed as 64-bit numbers against their ranges; those ranges have to stay
    // within 32 bits for this narrowing to keep the value.
    s.core = static_cast<int32_t>(core);
    s.cycles = static_cast<int32_t>(cycles);
    s.tasks = static_cast<int32_t>(tasks);
    int64_t sum = 0;
    // Each count alone may be as large as 2^63 - 1, so adding them could overflow. The builtin
    // reports that instead, and `over` is tested before sum is relied on.
    const bool over =
        __builtin_add_overflow(r.wins, r.losses, &sum) || __builtin_add_overflow(sum, r.ties, &sum);
    if (columns_ == header.size()) {
        if (!count(11, "nobody", r.nobody)) return false;
        // An empty field leaves fixedPosition at its default of -1, which is random placement.
        if (!f[12].empty() && !setting(12, "position", PositionRange, s.fixedPosition))
            return false;
        if (f[13] == "alternate")
            s.alternate = true;
        else if (f[13] != "first")
            return bad("order", f[13], "first or alternate");
        s.defines = f[14];
        // Parsed only to check the name; the record keeps the text as it was written.
        assembler::Dialect dialect;
        if (!assembler::ParseDialect(f[15], dialect)) return bad("dialect", f[15], DialectWords);
        s.dialect = f[15];
        if (over || __builtin_add_overflow(sum, r.nobody, &sum) || sum != s.battles)
            return Fail(rowLine_, "wins, losses, ties and nobody add up to " +
                                      (over ? std::string("more than 2^63") : Number(sum)) +
                                      ", not to the " + Number(s.battles) + " battles");
    } else {
        // Rows of earlier versions left out the battles nobody won.
        if (over || sum > s.battles)
            return Fail(rowLine_, "wins, losses and ties add up to more than the " +
                                      Number(s.battles) + " battles");
        // With 60 wins, 25 losses and 10 ties of 100 battles, 5 are left for nobody. The check
        // above makes sure that this is not negative.
        r.nobody = s.battles - sum;
    }
    // Compared as text, so the field must have exactly the form ScoreText gives: "160.0" passes
    // where "160" does not.
    const std::string score = ScoreText(PairScore(r.wins, r.ties, s.battles));
    if (f[5] != score)
        return Fail(rowLine_,
                    "score " + Shown(f[5]) + " does not match the counts, which give " + score);

    const RowPlace place{files_.size() - 1, rowLine_};
    if (!records_.empty()) {
        const RowPlace& firstPlace = places_.front();
        const RunSettings& first = records_.front().settings;
        // Comes before the settings are compared: an eleven-column row holds just the defaults for
        // position, order, defines and dialect, and comparing those would pass or fail on values
        // the file never gave.
        if (columns_ != firstColumns_)
            return Fail(rowLine_, "a row of " + std::to_string(columns_) + " fields beside the " +
                                      std::to_string(firstColumns_) + "-field rows from " +
                                      Where(firstPlace) +
                                      " (rows of 11 fields do not record the position, order, "
                                      "defines and dialect)");
        const auto differs = [&](const char* name, const std::string& value,
                                 const std::string& firstValue) {
            return Fail(rowLine_, std::string(name) + " " + value + " where " + Where(firstPlace) +
                                      " has " + firstValue);
        };
        const auto position = [](int64_t p) { return p >= 0 ? Number(p) : std::string("random"); };
        // Comparing with the first record is enough, since each record kept before has passed the
        // same test and so has the same settings.
        if (s.core != first.core) return differs("core", Number(s.core), Number(first.core));
        if (s.cycles != first.cycles)
            return differs("cycles", Number(s.cycles), Number(first.cycles));
        if (s.tasks != first.tasks) return differs("tasks", Number(s.tasks), Number(first.tasks));
        if (s.battles != first.battles)
            return differs("battles", Number(s.battles), Number(first.battles));
        if (s.seed != first.seed)
            return differs("seed", std::to_string(s.seed), std::to_string(first.seed));
        if (s.fixedPosition != first.fixedPosition)
            return differs("position", position(s.fixedPosition), position(first.fixedPosition));
        if (s.alternate != first.alternate)
            return differs("order", OrderName(s.alternate), OrderName(first.alternate));
        if (s.defines != first.defines)
            return differs("defines", Shown(s.defines), Shown(first.defines));
        if (s.dialect != first.dialect) return differs("dialect", s.dialect, first.dialect);
    } else {
        firstColumns_ = columns_;
    }
    // Puts the two names in order, so that B against A finds the entry of A against B. The result
    // refers to the strings in r, so the key is copied into the map before r is moved away below.
    const auto key = std::minmax(r.warrior, r.opponent);
    // Stores the index the record is about to get. It also finds the row's place in places_, so a
    // repeated pair can be reported with the line of its first row.
    const auto [at, added] = pairs_.try_emplace({key.first, key.second}, records_.size());
    if (!added)
        return Fail(rowLine_, Shown(r.warrior) + " against " + Shown(r.opponent) +
                                  " again: first at " + Where(places_[at->second]));
    // Every warrior's battles stay within 64 bits, and with them its counts in a ranking.
    for (const std::string* name : {&r.warrior, &r.opponent}) {
        // A warrior against itself counts its battles once, as Ranking does.
        if (name == &r.opponent && r.opponent == r.warrior) break;
        int64_t& battles = battles_[*name];
        if (__builtin_add_overflow(battles, s.battles, &battles))
            return Fail(rowLine_, "the battles of " + Shown(*name) +
                                      " add up to more than 9223372036854775807");
    }
    selfPairs_ = selfPairs_ || r.warrior == r.opponent;
    // Both lists grow together, here and nowhere else, so that one index fits a record and its
    // place.
    records_.push_back(std::move(r));
    places_.push_back(place);
    return true;
}

uint64_t RankReader::PairsNamed() const {
    // battles_ has one entry for each warrior named, so its size is their number n. The product is
    // taken in 128 bits because n × (n + 1) may not fit in 64.
    const auto warriors = static_cast<unsigned __int128>(battles_.size());
    if (warriors == 0) return 0;
    // Four warriors make 4 × 3 / 2 = 6 pairs, or 4 × 5 / 2 = 10 when pairs against oneself count.
    // One of two neighbouring numbers is even, so the halving is exact.
    const unsigned __int128 pairs = warriors * (selfPairs_ ? warriors + 1 : warriors - 1) / 2;
    return pairs > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(pairs);
}

bool ReadCsvRecords(const std::string& text, const std::string& fileName,
                    std::vector<PairRecord>& records, std::string& error) {
    RankReader reader;
    reader.BeginFile(fileName);
    // EndFile is not reached when Add fails; the error that Add left is the one passed on.
    const bool ok = reader.Add(text.data(), text.size()) && reader.EndFile();
    error = reader.Error();
    // The rows accepted before an error are appended too, so on false the caller's list may have
    // grown. What it held before is kept and is not compared with the new rows.
    records.insert(records.end(), reader.Records().begin(), reader.Records().end());
    return ok;
}

}  // namespace sim
