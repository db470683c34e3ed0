/*
 * Opens the hill's database, takes a member off or pushes challengers when asked, and prints what
 * the hill then holds. RunHillCommand settles the file names and the output before it opens the
 * hill, and from there on works with the hill's own settings instead of the command line's.
 * Challengers are loaded together and then pushed one by one, each outcome told as it happens, and
 * the closing table or history is built from the hill after these changes. A HillError from
 * opening, removing or pushing goes through Refused, which picks the exit status.
 */
#include "sim/headless/hill_command.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/read_file.h"
#include "platform/strings.h"
#include "sim/headless/match_tables.h"
#include "sim/headless/messages.h"
#include "sim/headless/output_file.h"
#include "sim/headless/progress.h"
#include "sim/headless/warrior_files.h"
#include "sim/hill/hill.h"

namespace sim {

namespace {

using enum ExitStatus;

// The options of the command line that a hill keeps, those given only.
HillOptions OptionsOf(const Command& command) {
    // The flags say which options were given, the settings hold values either way. With -s 8000
    // coreSize is set; without -s it stays as HillOptions starts it, even though 8000 is also the
    // default. Copying the values regardless would make defaults look like demands on an existing
    // hill.
    const Command::HillRun& h = command.hill;
    const MatchSettings& s = command.settings;
    HillOptions options;
    if (h.coreSize) options.coreSize = s.coreSize;
    if (h.cycles) options.cycles = s.cycleBudget;
    if (h.tasks) options.maxTasks = s.maxTasks;
    if (h.rounds) options.rounds = s.rounds;
    if (h.sizeGiven) options.size = h.size;
    if (h.dialect) options.dialect = command.dialect;
    // RunCommand branches to the hill before it draws a seed, so seeded still means that the user
    // gave one.
    if (command.seeded) options.seed = s.seed;
    return options;
}

// Puts the hill's settings into the form the shared table functions take, so SettingsLine, CsvText
// and JsonText serve hills and tournaments alike. Fields not assigned here keep the defaults of
// RunSettings.
RunSettings RunSettingsOf(const HillSettings& s) {
    RunSettings run;
    run.core = s.coreSize;
    run.cycles = s.cycles;
    run.tasks = s.maxTasks;
    run.battles = s.rounds;
    run.seed = s.seed;
    run.alternate = true;
    run.dialect = assembler::DialectName(s.dialect);
    return run;
}

// "core 8000, cycles 80000, tasks 800, 100 battles per pair, seed 1234, size 20".
std::string HillSettingsLine(const HillSettings& s) {
    // Size and dialect are added after the shared line. A size of 0 reads "no size limit", and the
    // dialect is named only when it is not Korvex.
    return SettingsLine(RunSettingsOf(s)) +
           (s.size == 0 ? std::string(", no size limit") : ", size " + std::to_string(s.size)) +
           (s.dialect == assembler::Dialect::Korvex
                ? std::string()
                : std::string(", dialect ") + assembler::DialectName(s.dialect));
}

std::string Count(int64_t n) {
    return std::to_string(n);
}

// The hill table: rank, name, score, wins, losses, ties, nobody (when any) and age.
std::string MembersText(const std::vector<HillMember>& members) {
    if (members.empty()) return "the hill has no members\n";
    // The column appears when at least one member has a count other than 0. Heading, alignment
    // flag and every row then have to gain it at the same place, before age: 8 columns with it, 7
    // without.
    bool nobody = false;
    for (const HillMember& m : members)
        nobody = nobody || m.nobody != 0;
    std::vector<std::vector<std::string>> rows;
    // One flag per column, true only for the warrior's name. It must grow along with the heading
    // row.
    std::vector<bool> left = {false, true, false, false, false, false};
    rows.push_back({"rank", "warrior", "score", "wins", "losses", "ties"});
    if (nobody) {
        rows.back().push_back("nobody");
        left.push_back(false);
    }
    rows.back().push_back("age");
    left.push_back(false);
    for (const HillMember& m : members) {
        rows.push_back({Count(m.rank), platform::Printable(m.name), ScoreText(m.score),
                        Count(m.wins), Count(m.losses), Count(m.ties)});
        if (nobody) rows.back().push_back(Count(m.nobody));
        rows.back().push_back(Count(m.age));
    }
    return TableText(rows, left);
}

// A warrior with no leaving recorded shows "-" in the left column; the json form writes null for
// it.
std::string HistoryText(const std::vector<HillHistoryEntry>& history) {
    if (history.empty()) return "no warrior has been pushed\n";
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"warrior", "entered", "left", "best", "age"});
    for (const HillHistoryEntry& h : history)
        rows.push_back({platform::Printable(h.name), Count(h.entered),
                        h.left ? Count(*h.left) : std::string("-"), Count(h.bestRank),
                        Count(h.age)});
    return TableText(rows, {true, false, false, false, false});
}

// One record for each pair the hill holds, all with the same run settings. The braces fill
// PairRecord by position, so a change in the order of its fields must be followed here.
std::vector<PairRecord> Records(const Hill& hill) {
    const RunSettings run = RunSettingsOf(hill.Settings());
    std::vector<PairRecord> records;
    for (const HillPair& p : hill.Pairs())
        records.push_back(
            {p.a, p.b, p.tally.wins1, p.tally.wins2, p.tally.ties, p.tally.nobody, run});
    return records;
}

// Makes a fragment, not a document: it starts with a comma because JsonText places it after other
// fields of an object. The nobody count is written even when it is 0, unlike in the text table.
std::string JsonMembers(const std::vector<HillMember>& members, const HillSettings& s) {
    std::string text = ",\n  \"size\": " + Count(s.size) + ",\n  \"hill\": [";
    for (size_t i = 0; i < members.size(); ++i) {
        const HillMember& m = members[i];
        // The comma goes before each entry but the first, so none is left trailing after the last.
        text += std::string(i == 0 ? "\n" : ",\n") + "    {\"rank\": " + Count(m.rank) +
                ", \"warrior\": " + JsonString(m.name) + ", \"score\": " + ScoreText(m.score) +
                ", \"wins\": " + Count(m.wins) + ", \"losses\": " + Count(m.losses) +
                ", \"ties\": " + Count(m.ties) + ", \"nobody\": " + Count(m.nobody) +
                ", \"age\": " + Count(m.age) + "}";
    }
    return text + (members.empty() ? "]" : "\n  ]");
}

std::string JsonHistory(const std::vector<HillHistoryEntry>& history) {
    std::string text = ",\n  \"history\": [";
    for (size_t i = 0; i < history.size(); ++i) {
        const HillHistoryEntry& h = history[i];
        text += std::string(i == 0 ? "\n" : ",\n") + "    {\"warrior\": " + JsonString(h.name) +
                ", \"entered\": " + Count(h.entered) +
                ", \"left\": " + (h.left ? Count(*h.left) : std::string("null")) +
                ", \"best\": " + Count(h.bestRank) + ", \"age\": " + Count(h.age) + "}";
    }
    // An empty history closes on the same line and reads "history": [].
    return text + (history.empty() ? "]" : "\n  ]");
}

// What is printed at the end, in the format asked for.
std::string Formatted(const Command& command, const Hill& hill) {
    const HillSettings& s = hill.Settings();
    // Csv is decided first and gives the pair rows whether or not the history was asked for.
    if (command.format == Command::Format::Csv) return CsvText(Records(hill));
    if (command.format == Command::Format::Json) {
        const std::string more =
            command.hill.history ? JsonHistory(hill.History()) : JsonMembers(hill.Members(), s);
        // With the history asked for, the list of pairs passed is empty and the history takes the
        // place of the members.
        return JsonText(command.hill.history ? std::vector<PairRecord>{} : Records(hill),
                        RunSettingsOf(s), "hill", more);
    }
    return command.hill.history ? HistoryText(hill.History()) : MembersText(hill.Members());
}

// An event of the run: on standard output in text, on standard error beside csv and json, so that
// those stay what they say they are.
void Say(const Command& command, const std::string& line) {
    std::FILE* to = command.format == Command::Format::Text ? stdout : stderr;
    std::fprintf(to, "%s\n", platform::Printable(line).c_str());
    // Flushed line by line, so that an outcome is seen before the next challenger's battles even
    // when the stream is a fully buffered pipe.
    std::fflush(to);
}

// The challengers, each read as the hill reads sources, with the name the tables would give the
// file alone. False after a message when one cannot be used at all; one that does not assemble is
// left out with its message (`leftOut`).
struct Loaded {
    // Kept because the challenger's name may come from its source, while complaints should name
    // the file as given.
    std::string path;
    Challenger challenger;
};

// The result keeps the order of the paths, which becomes the order of the pushes. leftOut is only
// ever set to true, so the caller can pass a flag that already records other failures.
std::vector<Loaded> LoadChallengers(const std::vector<std::string>& paths, const HillSettings& s,
                                    bool& leftOut) {
    // Taken from the hill's settings, so challengers are read in the hill's dialect even when the
    // command line names none.
    const SourceReading reading = s.Reading();
    std::vector<Loaded> loaded;
    for (const std::string& path : paths) {
        // Read once: the source kept is the one that plays. A file that cannot be read is left
        // to LoadWarrior, so that it is said as a tournament says it.
        Loaded one;
        one.path = path;
        int error = 0;
        const bool read = platform::ReadWholeFile(path, one.challenger.source, error);
        // The empty braces are the defines: challengers are assembled without any.
        WarriorBuild build = read ? LoadWarriorText(path, one.challenger.source, {}, reading)
                                  : LoadWarrior(path, {}, reading);
        const std::string title =
            reading.dialect == assembler::Dialect::Pmars ? build.assembly.name : std::string();
        one.challenger.name = WarriorName(path, title);
        bool defineLabel = false;
        if (!TakeWarrior(path, build, reading.dialect, one.challenger.image, defineLabel)) {
            leftOut = true;
            continue;
        }
        // TakeWarrior has already dealt with a file that failed both times, so only one whose
        // second reading worked gets here. The reason printed is the one saved from the first
        // attempt, since errno may have changed since.
        if (!read) {
            // Readable a moment later: without its text it cannot be kept.
            Complain("cannot read " + path + ": " + std::strerror(error) +
                     "; the warrior is left out");
            leftOut = true;
            continue;
        }
        loaded.push_back(std::move(one));
    }
    return loaded;
}

// Both kinds that concern a setting end as BadUsage, every other kind as Failed.
ExitStatus Refused(const HillError& e, const std::string& file) {
    const bool usage =
        e.kind == HillError::Kind::SettingDiffers || e.kind == HillError::Kind::BadSetting;
    // Only a differing setting gets the file name put in front. The read-only error thrown below,
    // for one, already carries it in its text.
    Complain(e.kind == HillError::Kind::SettingDiffers ? file + ": " + e.what() : e.what());
    return usage ? BadUsage : Failed;
}

}  // namespace

ExitStatus RunHillCommand(const Command& command) {
    const std::string& file = command.hill.file;
    std::vector<std::string> paths;
    // Names are expanded only for a push; otherwise paths stays empty and no challenger file is
    // touched.
    if (command.hill.push && !ExpandNames(command.files, paths)) return BadUsage;
    if (IsFolder(file)) {
        Complain(file + " is a folder, not a hill");
        return BadUsage;
    }
    // The database is listed beside the challengers, so Output::Begin knows of each file this run
    // takes in.
    std::vector<std::string> inputs = paths;
    inputs.push_back(file);
    Output output;
    // Begun before the hill is opened, so an output that cannot be used is refused before a hill
    // is made or changed.
    if (!output.Begin(command.output, inputs)) return BadUsage;

    // The optional lets the hill be constructed inside the try block and still live until the
    // function ends.
    std::optional<Hill> opened;
    try {
        opened.emplace(Hill::Open(file, OptionsOf(command)));
    } catch (const HillError& e) {
        return Refused(e, file);
    }
    Hill& hill = *opened;
    const HillSettings& settings = hill.Settings();
    const bool text = command.format == Command::Format::Text;
    const std::string settingsLine = HillSettingsLine(settings) + "\n";
    // Printed ahead of the battles when the table goes to standard output. With -o the line goes
    // into the file before the table instead, and csv and json never get it.
    if (text && command.output.empty()) {
        std::fputs(settingsLine.c_str(), stdout);
        std::fflush(stdout);
    }

    bool failed = false;
    try {
        // Removal precedes the pushes, so when both are asked for, the challengers meet a hill
        // without that member.
        if (command.hill.remove) {
            hill.Remove(command.hill.removeName);
            Say(command, command.hill.removeName + " is removed");
        }
        if (command.hill.push) {
            // Tested before loading, so nothing is assembled for a hill that cannot take it.
            // Throwing sends it through Refused like the hill's own errors, and it ends as Failed.
            if (hill.ReadOnly()) throw HillError(HillError::Kind::ReadOnly, file + " is read-only");
            const std::vector<Loaded> challengers = LoadChallengers(paths, settings, failed);
            for (const Loaded& one : challengers) {
                // Each challenger has a progress display of its own, finished before its events
                // are printed so that the two do not mix.
                Progress progress(settings.rounds);
                const MatchTick tick = [&](int64_t done, int64_t total) {
                    progress.Update(done, total);
                    return true;
                };
                // The thread count comes from the command line because it belongs to this run;
                // OptionsOf does not pass it to the hill.
                const PushResult result =
                    hill.Push(one.challenger, command.hill.replace, command.settings.threads, tick);
                progress.Finish();
                // DidNotStay counts as a normal outcome: a challenger that ranks too low leaves
                // the exit status at Ok.
                switch (result.status) {
                    case PushResult::Status::Entered:
                    case PushResult::Status::DidNotStay:
                        for (const HillEvent& event : result.events)
                            Say(command, EventText(event));
                        break;
                    case PushResult::Status::Refused:
                    case PushResult::Status::Fault:
                    case PushResult::Status::Stopped:
                        Complain(one.path + ": " + result.message);
                        // Remembered rather than returned, so the remaining challengers still get
                        // their turn.
                        failed = true;
                        break;
                }
            }
        }
    } catch (const HillError& e) {
        // Ends the run at once: later challengers are not pushed and no table is written.
        return Refused(e, file);
    }
    const std::string table = Formatted(command, hill);
    if (!output.Write(text && !command.output.empty() ? settingsLine + table : table))
        return Failed;
    // By now the table has been written even if a challenger was left out or refused; only the
    // status tells of it.
    return failed ? Failed : Ok;
}

}  // namespace sim
