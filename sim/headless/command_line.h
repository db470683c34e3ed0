#pragma once
// The headless command line read into one record. Reading it prints nothing, draws no seed and
// keeps no state: options stand anywhere among the files, as GNU programs take them, and "--"
// ends them; a short option's value follows it in the same word or in the next one (-r5, -r 5),
// flags may be clustered (-Ar5); a long option's value follows '=' or comes as the next word,
// and a long option may be shortened to any prefix that names it alone (--tour). The hill's
// options (--hill, --push, --replace, --remove, --history, --size) are taken only in full, so
// that the prefixes of the older options (--h, --r) keep their meaning. What the
// command prints or runs is the caller's.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "asm/assembler.h"
#include "sim/assemble_image.h"
#include "sim/match/match.h"
#include "sim/match/pairs.h"

namespace sim {

struct Command {
    // Pair: battles of files[0] against files[1]. Bench: files[0] against each of the others.
    // Tournament: every pair of the files. Rank: the ranking of csv files. Assemble: files[0] into
    // its .rec. Help and Version: the text to print, nothing else is read. Hill: the hill of
    // hill.file, the files its challengers.
    enum class Mode { Pair, Bench, Tournament, Rank, Assemble, Help, Version, Hill };
    enum class Format { Text, Csv, Json };
    Mode mode = Mode::Pair;
    std::vector<std::string> files;  // the words that are not options, in order, as given
    // The battles' settings: the defaults where no option sets them, 100 rounds and the
    // alternating first mover for benchmarks and tournaments (for a pair run with --alternate).
    // seed holds a value only when `seeded`; the run draws one otherwise.
    MatchSettings settings;
    bool seeded = false;
    bool self = false;             // a tournament also pairs each warrior with a copy of itself
    Format format = Format::Text;  // csv for a shard
    std::string output;            // -o FILE; empty: standard output
    Shard shard;                   // --shard K/N; count 0: every pair
    std::vector<assembler::Define> defines;  // -D, for A of a pair run or the benchmark's warrior
    // --dialect: the language of the sources (-A, pair runs, benchmarks, tournaments).
    assembler::Dialect dialect = assembler::Dialect::Korvex;
    // --hill FILE and its options. The settings that were given (seeded for the seed) are
    // compared with an existing hill's own; the others are the hill's.
    struct HillRun {
        std::string file;
        bool push = false;     // --push: the files are challengers, pushed in order
        bool replace = false;  // --replace: a challenger takes the place of a member of its name
        bool history = false;  // --history: every warrior ever pushed, instead of the table
        bool remove = false;   // --remove NAME
        std::string removeName;
        bool sizeGiven = false;
        int64_t size = 20;  // --size: members kept, 0 no limit
        bool coreSize = false, cycles = false, tasks = false, rounds = false, dialect = false;
    } hill;
};

// How the command's sources are read: its dialect, and as the run's values the core size, task
// limit and cycles of its settings (-s, -p, -c) with the battles per pair (-r; 1 for -A). A number
// of battles beyond 32 bits reads as the largest 32-bit number.
SourceReading ReadingOf(const Command& command);

// The one line that says what is wrong with the command line (without "korvex: " and the hint to
// --help, which the caller adds).
struct UsageError {
    std::string message;
};

// Permuted: the options are read anywhere among the files. InOrder: the first file ends the
// options, as GNU programs read them when POSIXLY_CORRECT is set.
enum class ArgumentOrder { Permuted, InOrder };

// argv as main receives it, argv[0] the program as invoked. An unknown letter in a cluster of
// short options is named by the whole word that holds it ("unknown option -xA").
std::variant<Command, UsageError> ParseCommandLine(const std::vector<std::string>& argv,
                                                   ArgumentOrder order = ArgumentOrder::Permuted);

}  // namespace sim
