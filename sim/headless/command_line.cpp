/*
 * Turns the words of a command line into a Command, or into the one UsageError that stops the
 * reading. NextOption walks the words and yields one option at a time from optionTable, keeping
 * its place in a Scanner and gathering the files on the way; TakeOption stores the option's value
 * in the Command and notes in Given what was said. Checks that depend on several options or on the
 * number of files wait until the scan has ended, since options may come in different orders.
 */
#include "sim/headless/command_line.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/random.h"
#include "platform/strings.h"
#include "sim/hill/hill.h"

namespace sim {

namespace {

// The order is free, as the table is searched and not indexed. A new option needs an entry in
// optionTable and a case in TakeOption; unless IsMatchOption, IsRunValueOption or the exceptions
// in ParseCommandLine name it, it counts as a battle option and is refused with -A and --rank.
enum class OptionId {
    Rounds,
    CoreSize,
    Cycles,
    Tasks,
    Position,
    Threads,
    Output,
    Define,
    Assemble,
    Help,
    Seed,
    Version,
    Bench,
    Tournament,
    Rank,
    Self,
    Format,
    Shard,
    Dialect,
    Alternate,
    Hill,
    Push,
    Replace,
    Remove,
    History,
    Size,
};

// An option of the command line: letter '\0' for a long option alone, name nullptr for a short
// option alone. `whole`: taken only as written in full, never by a prefix.
struct OptionEntry {
    char letter;
    const char* name;
    bool takesValue;
    OptionId id;
    bool whole = false;
};

// clang-format off
constexpr OptionEntry optionTable[] = {
    {'r', nullptr, true, OptionId::Rounds},
    {'s', nullptr, true, OptionId::CoreSize},
    {'c', nullptr, true, OptionId::Cycles},
    {'p', nullptr, true, OptionId::Tasks},
    {'F', nullptr, true, OptionId::Position},
    {'j', nullptr, true, OptionId::Threads},
    {'o', nullptr, true, OptionId::Output},
    {'D', nullptr, true, OptionId::Define},
    {'A', nullptr, false, OptionId::Assemble},
    {'h', "help", false, OptionId::Help},
    {'\0', "seed", true, OptionId::Seed},
    {'\0', "version", false, OptionId::Version},
    {'\0', "bench", false, OptionId::Bench},
    {'\0', "tournament", false, OptionId::Tournament},
    {'\0', "rank", false, OptionId::Rank},
    {'\0', "self", false, OptionId::Self},
    {'\0', "format", true, OptionId::Format},
    {'\0', "shard", true, OptionId::Shard},
    {'\0', "dialect", true, OptionId::Dialect},
    {'\0', "alternate", false, OptionId::Alternate},
    {'\0', "hill", true, OptionId::Hill, true},
    {'\0', "push", false, OptionId::Push, true},
    {'\0', "replace", false, OptionId::Replace, true},
    {'\0', "remove", true, OptionId::Remove, true},
    {'\0', "history", false, OptionId::History, true},
    {'\0', "size", true, OptionId::Size, true},
};
// clang-format on

// Where the scan of the words stands.
struct Scanner {
    // A reference, so the words must outlive the scanner.
    const std::vector<std::string>& argv;
    ArgumentOrder order;
    size_t next = 1;    // the word being read
    size_t letter = 0;  // in a cluster of short options, the next letter's index; 0: none
    std::vector<std::string> files = {};
};

// The option points into the static table. The scan leaves value untouched for a flag, so the
// caller passes a fresh Found for each option, or a flag would carry the value of the option
// before it.
struct Found {
    const OptionEntry* option = nullptr;
    std::string value;
};

// Error comes with the message filled in; End leaves Found as it was.
enum class Scanned { Option, End, Error };

// Expects scan.next at a word that starts with "--" and has more after it, and steps past that
// word at once. A value in a word of its own is stepped over as well, so the scan goes on behind
// it.
Scanned LongOption(Scanner& scan, Found& found, std::string& error) {
    const std::string& word = scan.argv[scan.next++];
    const size_t equals = word.find('=', 2);
    // The name lies between the dashes and the '='. In "--seed=5" the '=' is at 6, so 4 characters
    // from index 2 give "seed"; without '=' the count is npos and the name runs to the end.
    const std::string_view name =
        std::string_view(word).substr(2, equals == std::string::npos ? equals : equals - 2);
    const OptionEntry* match = nullptr;
    // A full name is looked for first: it is the one way to reach the options marked whole, and it
    // wins over prefixes.
    for (const OptionEntry& option : optionTable)
        if (option.name != nullptr && name == option.name) match = &option;
    if (match == nullptr) {
        // A prefix of exactly one option names it; of several, none.
        int matches = 0;
        // "--see" fits seed alone, while "--se" fits seed and self and is refused. "--h" means
        // help, because hill and history are marked whole and are passed over here. The empty name
        // of "--=5" fits several options and so is unknown too.
        for (const OptionEntry& option : optionTable)
            if (option.name != nullptr && !option.whole &&
                std::string_view(option.name).starts_with(name)) {
                match = &option;
                ++matches;
            }
        // The loop leaves the last fitting entry in match, which must not stand when there were
        // others.
        if (matches > 1) match = nullptr;
    }
    // A flag written with a value, such as "--bench=1", is reported in the same words as a name
    // that is not in the table.
    if (match == nullptr || (equals != std::string::npos && !match->takesValue)) {
        error = "unknown option " + word;
        return Scanned::Error;
    }
    found.option = match;
    if (equals != std::string::npos) {
        // May be empty, as in "--hill="; whether that is acceptable is left to TakeOption.
        found.value = word.substr(equals + 1);
    } else if (match->takesValue) {
        if (scan.next == scan.argv.size()) {
            error = "option " + word + " needs a value";
            return Scanned::Error;
        }
        // The next word is the value whatever it looks like, even with a leading '-': in "-o"-like
        // fashion, "--remove --push" gives the name "--push".
        found.value = scan.argv[scan.next++];
    }
    return Scanned::Option;
}

// The next option and its value; End once the words are read, scan.files then holding the
// files in order.
Scanned NextOption(Scanner& scan, Found& found, std::string& error) {
    const std::vector<std::string>& argv = scan.argv;
    // A letter other than 0 means that the last call stopped inside a cluster; scan.next then
    // still stands on that word, and the search for the next option word is skipped.
    if (scan.letter == 0) {
        for (;; ++scan.next) {
            if (scan.next >= argv.size()) return Scanned::End;
            const std::string& word = argv[scan.next];
            // A single "-" and an empty word are too short to be options and are kept as files.
            const bool isOption = word.size() >= 2 && word[0] == '-';
            if (isOption && word != "--") break;
            if (isOption || scan.order == ArgumentOrder::InOrder) {
                // "--", or the first file read in order: every word after it is a file.
                const size_t first = isOption ? scan.next + 1 : scan.next;
                // The "--" itself is dropped, but a first file that ends the options is kept,
                // which is why the start differs by one.
                scan.files.insert(scan.files.end(), argv.begin() + static_cast<ptrdiff_t>(first),
                                  argv.end());
                // Puts the scan at its end, so that a further call would return End and not add
                // the files twice.
                scan.next = argv.size();
                return Scanned::End;
            }
            scan.files.push_back(word);
        }
        if (argv[scan.next][1] == '-') return LongOption(scan, found, error);
        // Index 0 is the dash, so the first letter stands at 1.
        scan.letter = 1;
    }
    const std::string& word = argv[scan.next];
    const size_t at = scan.letter;
    // With "-Ar5", A at index 1 is a flag and not last, so the next call starts at index 2; there
    // r takes a value and gets the remaining "5".
    const bool last = at + 1 == word.size();
    const OptionEntry* option = nullptr;
    for (const OptionEntry& entry : optionTable)
        if (entry.letter != '\0' && entry.letter == word[at]) option = &entry;
    if (option == nullptr) {
        // The word that holds the letter, wherever the letter stands in it.
        error = "unknown option " + word;
        return Scanned::Error;
    }
    found.option = option;
    if (!option->takesValue && !last) {
        // scan.next stays on this word, as its other letters are still to be read.
        scan.letter = at + 1;
        return Scanned::Option;
    }
    // The word is used up from here on, either by its last letter or by a value that fills the
    // rest, so the next call must look for a new word.
    scan.letter = 0;
    ++scan.next;
    if (!option->takesValue) return Scanned::Option;
    // The value is the rest of the word, or the next word.
    if (!last) {
        // An '=' has no special meaning after a short option: "-r=5" gives the value "=5".
        found.value = word.substr(at + 1);
    } else if (scan.next == argv.size()) {
        error = "option " + word + " needs a value";
        return Scanned::Error;
    } else {
        found.value = argv[scan.next++];
    }
    return Scanned::Option;
}

// "K/N" with K >= 0 and N >= 1.
bool ParseShard(const std::string& text, Shard& shard) {
    // "0/4" gives index 0 and count 4. N starts at 1 because a count of 0 in the Command stands
    // for no shard at all. Each number is held to its own range and K is not compared with N. On
    // failure the index may already be written, so the caller must drop the record.
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    return platform::ParseWholeNumber(text.substr(0, slash), 0, INT64_MAX, shard.index) &&
           platform::ParseWholeNumber(text.substr(slash + 1), 1, INT32_MAX, shard.count);
}

// What the options said beyond the command itself, for the checks once all are read.
struct Given {
    // Kept apart from Command::mode, which becomes Assemble once the checks of -A have passed;
    // until then a mode option given beside -A can still be told.
    bool assemble = false;
    // options of battles but -s, -p, -c and -D: not for -A, nor for --rank
    bool battleOptions = false;
    // -s, -p or -c: not for --rank, and for -A only with --dialect pmars (the predefined names)
    bool runValues = false;
    bool otherOptions = false;  // the options of benchmarks and tournaments: not for -A
    bool dialect = false;       // --dialect: not for --rank
    // Tells an explicit -r from the default, so that the 100 rounds of the longer runs replace
    // nothing the user chose.
    bool rounds = false;
    // Tells "--format text" from the same value by default: --shard refuses the first and turns
    // the second into csv.
    bool format = false;
    bool position = false;           // -F
    bool alternate = false;          // --alternate
    // Points to a string literal and is set once, so the message names the option that came first
    // on the command line.
    const char* hillOnly = nullptr;  // the first of --push, --replace, --remove, --history, --size
};

using Parsed = std::variant<Command, UsageError>;

// The checks of a benchmark, tournament or ranking once every option is read.
Parsed CheckMatchOptions(Command& command, const Given& given) {
    using Mode = Command::Mode;
    const bool sharded = command.shard.count != 0;
    if (command.mode == Mode::Rank) {
        // An -o passes, since IsMatchOption keeps it out of the battle options. Seed, threads,
        // rounds, -F and --alternate are all caught by battleOptions.
        if (given.battleOptions || given.runValues || given.dialect || command.self || sharded ||
            !command.defines.empty())
            return UsageError{"--rank reads results and takes no battle options"};
        if (command.format != Command::Format::Text)
            return UsageError{"--rank prints the ranking as text"};
        if (command.files.empty()) return UsageError{"--rank needs one or more FILE.csv"};
        // The parameter is a reference, so a plain return would copy the record; the caller must
        // not use its command after this.
        return std::move(command);
    }
    if (!command.defines.empty() && command.mode == Mode::Tournament)
        return UsageError{
            "-D applies to the warrior of --bench or to A of a pair run, not to a tournament"};
    if (command.self && command.mode != Mode::Tournament)
        return UsageError{"--self needs --tournament"};
    if (sharded) {
        if (given.format && command.format != Command::Format::Csv)
            return UsageError{"--shard always writes csv rows"};
        // The shards are separate runs, and a run without a seed draws its own, so their rows
        // would not belong to one tournament.
        if (!command.seeded) return UsageError{"--shard needs --seed S, the same for every shard"};
        command.format = Command::Format::Csv;
    }
    if (command.mode == Mode::Bench && command.files.size() < 2)
        return UsageError{"--bench needs a warrior and one or more opponents, found " +
                          std::to_string(command.files.size()) + " files"};
    if (command.files.empty()) return UsageError{"--tournament needs warriors"};
    // An explicit "-r 1" stays at 1.
    if (!given.rounds) command.settings.rounds = 100;
    // The first mover alternates, so that neither side of a pair has the first step throughout.
    command.settings.alternate = true;
    return std::move(command);
}

// One option with its value into the command; an error for a value it does not take.
std::optional<UsageError> TakeOption(const Found& found, Command& command, Given& given) {
    using Mode = Command::Mode;
    const std::string& value = found.value;
    // Pair is the default and may be left for another mode; after that the same mode may be
    // repeated but not changed. The hill is tested first because it has its own message, whichever
    // of the two options came first.
    const auto setMode = [&](Mode mode) -> std::optional<UsageError> {
        if (command.mode != Mode::Pair && command.mode != mode &&
            (mode == Mode::Hill || command.mode == Mode::Hill))
            return UsageError{"--hill excludes --bench, --tournament and --rank"};
        if (command.mode != Mode::Pair && command.mode != mode)
            return UsageError{"--bench, --tournament and --rank exclude each other"};
        command.mode = mode;
        return std::nullopt;
    };
    // A whole number in the setting's range, or the range's message.
    const auto number = [&](const SettingRange& range,
                            int64_t& target) -> std::optional<UsageError> {
        if (platform::ParseWholeNumber(value, range.low, range.high, target)) return std::nullopt;
        return UsageError{RangeMessage(range, value)};
    };
    // For settings narrower than 64 bits: the number is checked against its range here and then
    // narrowed, so the upper limit of such a range must fit the field it is cast to.
    int64_t n = 0;
    switch (found.option->id) {
        case OptionId::Bench:
            return setMode(Mode::Bench);
        case OptionId::Tournament:
            return setMode(Mode::Tournament);
        case OptionId::Rank:
            return setMode(Mode::Rank);
        case OptionId::Self:
            command.self = true;
            return std::nullopt;
        case OptionId::Alternate:
            command.settings.alternate = true;
            given.alternate = true;
            return std::nullopt;
        case OptionId::Hill:
            if (value.empty()) return UsageError{"--hill needs a file name"};
            // A repeated --hill is accepted and the last file name counts.
            command.hill.file = value;
            return setMode(Mode::Hill);
        case OptionId::Push:
            command.hill.push = true;
            // The first hill option seen keeps its place in the message for a missing --hill.
            given.hillOnly = given.hillOnly ? given.hillOnly : "--push";
            return std::nullopt;
        case OptionId::Replace:
            command.hill.replace = true;
            given.hillOnly = given.hillOnly ? given.hillOnly : "--replace";
            return std::nullopt;
        case OptionId::History:
            command.hill.history = true;
            given.hillOnly = given.hillOnly ? given.hillOnly : "--history";
            return std::nullopt;
        case OptionId::Remove:
            // A second name would replace the first unnoticed, so it is refused. The flag and not
            // the name records the option, as the name may be empty.
            if (command.hill.remove) return UsageError{"--remove takes one member at a time"};
            command.hill.remove = true;
            command.hill.removeName = value;
            given.hillOnly = given.hillOnly ? given.hillOnly : "--remove";
            return std::nullopt;
        case OptionId::Size:
            given.hillOnly = given.hillOnly ? given.hillOnly : "--size";
            command.hill.sizeGiven = true;
            if (!platform::ParseWholeNumber(value, HillSizeRange.low, HillSizeRange.high,
                                            command.hill.size))
                return UsageError{RangeMessage(HillSizeRange, value)};
            return std::nullopt;
        case OptionId::Define: {
            // Splits at the first '=': "N=A=1" defines N as "A=1", and "N=" defines it as empty.
            // "=1" has no name and is refused.
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                return UsageError{"-D needs NAME=VALUE, not '" + value + "'"};
            command.defines.push_back({value.substr(0, equals), value.substr(equals + 1)});
            return std::nullopt;
        }
        case OptionId::Format:
            if (value == "text") {
                command.format = Command::Format::Text;
            } else if (value == "csv") {
                command.format = Command::Format::Csv;
            } else if (value == "json") {
                command.format = Command::Format::Json;
            } else {
                return UsageError{"--format needs text, csv or json, not '" + value + "'"};
            }
            given.format = true;
            return std::nullopt;
        case OptionId::Dialect:
            if (!assembler::ParseDialect(value, command.dialect))
                return UsageError{RangeMessage(DialectOptionName, DialectWords, value)};
            // Noted twice for two readers: the check of --rank, and the comparison of given
            // settings with those of an existing hill.
            given.dialect = true;
            command.hill.dialect = true;
            return std::nullopt;
        case OptionId::Output:
            // An empty output stands for standard output, so an empty name could not be told from
            // no -o at all.
            if (value.empty()) return UsageError{"-o needs a file name"};
            command.output = value;
            return std::nullopt;
        case OptionId::Shard:
            if (!ParseShard(value, command.shard))
                return UsageError{"--shard needs K/N (K 0 or more, N 1 .. 2147483647), not '" +
                                  value + "'"};
            return std::nullopt;
        case OptionId::Assemble:
            given.assemble = true;
            return std::nullopt;
        case OptionId::Rounds:
            given.rounds = true;
            command.hill.rounds = true;
            // Rounds are held in 64 bits, so the number goes straight into the setting without
            // passing through n.
            return number(RoundsRange, command.settings.rounds);
        case OptionId::CoreSize:
            if (std::optional<UsageError> error = number(CoreSizeRange, n)) return error;
            command.hill.coreSize = true;
            command.settings.coreSize = static_cast<int32_t>(n);
            return std::nullopt;
        case OptionId::Cycles:
            if (std::optional<UsageError> error = number(CyclesRange, n)) return error;
            command.hill.cycles = true;
            command.settings.cycleBudget = static_cast<int32_t>(n);
            return std::nullopt;
        case OptionId::Tasks:
            if (std::optional<UsageError> error = number(TasksRange, n)) return error;
            command.hill.tasks = true;
            command.settings.maxTasks = static_cast<int32_t>(n);
            return std::nullopt;
        case OptionId::Position:
            given.position = true;
            return number(PositionRange, command.settings.fixedPosition);
        case OptionId::Threads:
            if (std::optional<UsageError> error = number(ThreadsRange, n)) return error;
            command.settings.threads = static_cast<int>(n);
            return std::nullopt;
        case OptionId::Seed:
            if (!platform::ParseSeed(value.c_str(), command.settings.seed))
                return UsageError{RangeMessage(SeedOptionName, SeedWords, value)};
            command.seeded = true;
            return std::nullopt;
        case OptionId::Help:
            // Set without setMode, so help is given even after --bench or --hill; the caller
            // returns before another option can change it.
            command.mode = Mode::Help;
            return std::nullopt;
        case OptionId::Version:
            command.mode = Mode::Version;
            return std::nullopt;
    }
    return std::nullopt;
}

// The options that give the Pmars dialect's run values as well as the battles' numbers.
bool IsRunValueOption(OptionId id) {
    // Counted apart from the battle options because -A accepts these three in one dialect and
    // refuses them in the other.
    return id == OptionId::CoreSize || id == OptionId::Cycles || id == OptionId::Tasks;
}

// The options named here belong to benchmarks, tournaments, rankings and hills. They must not also
// count as battle options, or --rank would refuse its own -o.
bool IsMatchOption(OptionId id) {
    return id == OptionId::Bench || id == OptionId::Tournament || id == OptionId::Rank ||
           id == OptionId::Self || id == OptionId::Format || id == OptionId::Shard ||
           id == OptionId::Output || id == OptionId::Hill || id == OptionId::Push ||
           id == OptionId::Replace || id == OptionId::Remove || id == OptionId::History ||
           id == OptionId::Size;
}

// The checks of --hill once every option is read.
Parsed CheckHillOptions(Command& command, const Given& given) {
    const Command::HillRun& hill = command.hill;
    // The first that applies in this fixed order is named, not the first typed. The test looks at
    // given.alternate, since a hill run sets the setting itself further down.
    const char* refused = !command.defines.empty() ? "-D"
                          : given.position         ? "-F"
                          : given.alternate        ? "--alternate"
                          : command.self           ? "--self"
                          : command.shard.count    ? "--shard"
                                                   : nullptr;
    if (refused != nullptr) return UsageError{std::string(refused) + " is not for --hill"};
    if (hill.push && command.files.empty()) return UsageError{"--push needs warriors"};
    // Files have a meaning only as challengers, so the first of them is named when --push is
    // absent.
    if (!hill.push && !command.files.empty())
        return UsageError{"--hill takes warriors after --push, found " + command.files.front()};
    if (hill.replace && !hill.push) return UsageError{"--replace needs --push"};
    if (hill.remove && hill.push) return UsageError{"--remove and --push exclude each other"};
    // Csv is refused for the history alone; without --history the format passes.
    if (hill.history && command.format == Command::Format::Csv)
        return UsageError{"--history prints text or json"};
    if (!given.rounds) command.settings.rounds = 100;
    command.settings.alternate = true;
    return std::move(command);
}

}  // namespace

// Meant for a command whose options are all read, as mode and settings both count.
SourceReading ReadingOf(const Command& command) {
    const MatchSettings& s = command.settings;
    SourceReading reading;
    reading.dialect = command.dialect;
    reading.run.coreSize = s.coreSize;
    reading.run.maxTasks = s.maxTasks;
    reading.run.cycles = s.cycleBudget;
    // Compared in 64 bits before narrowing: 3000000000 rounds become 2147483647 and cannot wrap to
    // a negative number. An assembly has no battles, so the default of the settings is not used
    // for it.
    reading.run.rounds = command.mode == Command::Mode::Assemble
                             ? 1
                             : static_cast<int32_t>(std::min<int64_t>(s.rounds, INT32_MAX));
    return reading;
}

// Reads the options first and judges them together afterwards. The first error in word order ends
// the reading, so "-r x -h" reports the number while "-h -r x" gives help. A Command for help or
// the version is returned before the files are moved in, so its files are empty.
std::variant<Command, UsageError> ParseCommandLine(const std::vector<std::string>& argv,
                                                   ArgumentOrder order) {
    using Mode = Command::Mode;
    Command command;
    Given given;
    Scanner scan{argv, order};
    for (;;) {
        Found found;
        std::string scanError;
        const Scanned scanned = NextOption(scan, found, scanError);
        if (scanned == Scanned::Error) return UsageError{scanError};
        if (scanned == Scanned::End) break;
        const OptionId id = found.option->id;
        // Each option is sorted into its group before its value is taken. --dialect and -D join
        // none of the three groups, as their use depends on the mode and is checked by itself.
        given.otherOptions = given.otherOptions || IsMatchOption(id);
        given.runValues = given.runValues || IsRunValueOption(id);
        given.battleOptions =
            given.battleOptions ||
            (id != OptionId::Assemble && id != OptionId::Help && id != OptionId::Version &&
             id != OptionId::Dialect && id != OptionId::Define && !IsMatchOption(id) &&
             !IsRunValueOption(id));
        if (std::optional<UsageError> error = TakeOption(found, command, given)) return *error;
        // Help and the version are answered at once, whatever follows.
        if (command.mode == Mode::Help || command.mode == Mode::Version) return command;
    }
    // Complete only after End, because files may stand between and after the options.
    command.files = std::move(scan.files);
    const size_t fileCount = command.files.size();
    // Known once every option is read: the dialect says which words are its own.
    for (const assembler::Define& define : command.defines)
        if (const char* kind = assembler::ReservedWordKind(define.name, command.dialect))
            return UsageError{"-D " + define.name + "=" + define.value + ": " + define.name +
                              " is " + kind + " and cannot be defined"};
    // Comes before the mode checks, so "-A --bench" is refused here through otherOptions and never
    // reaches the checks of a benchmark.
    if (given.assemble) {
        if (fileCount != 1)
            return UsageError{"-A needs one FILE.red, found " + std::to_string(fileCount) +
                              " files"};
        // With the Pmars dialect "-A -s 8000 a.red" passes, as the core size is a value the source
        // can read; with the other dialect it is refused. An -r is refused in both.
        const bool pmars = command.dialect == assembler::Dialect::Pmars;
        if (pmars && (given.battleOptions || given.otherOptions))
            return UsageError{
                "-A takes no battle options but -D, -s, -p and -c (with --dialect pmars)"};
        if (given.battleOptions || given.otherOptions || (given.runValues && !pmars))
            return UsageError{"-A assembles a file and takes no battle options"};
        command.mode = Mode::Assemble;
        return command;
    }
    // Has to come before the other modes are handled, or "--bench --push" would run with --push
    // ignored.
    if (given.hillOnly != nullptr && command.mode != Mode::Hill)
        return UsageError{std::string(given.hillOnly) + " needs --hill"};
    if (command.mode == Mode::Hill) return CheckHillOptions(command, given);
    if (command.mode != Mode::Pair) return CheckMatchOptions(command, given);
    // From here on the run is a plain pair, which has no use for the options tested next; one of
    // them is named in a fixed order.
    const bool output = !command.output.empty();  // -o takes no empty name
    if (command.self || given.format || output || command.shard.count != 0)
        return UsageError{std::string(command.self   ? "--self"
                                      : given.format ? "--format"
                                      : output       ? "-o"
                                                     : "--shard") +
                          " needs --bench or --tournament"};
    // Exactly two, unlike a benchmark, which takes further files as more opponents.
    if (fileCount != 2)
        return UsageError{"expected two warrior files, found " + std::to_string(fileCount)};
    return command;
}

}  // namespace sim
