#include "sim/headless/headless.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "platform/random.h"
#include "sim/headless/assemble_command.h"
#include "sim/headless/match_command.h"
#include "sim/headless/messages.h"
#include "sim/headless/progress.h"
#include "sim/headless/warriors.h"
#include "sim/loader.h"
#include "sim/match/match.h"
#include "sim/settings.h"

namespace sim {

namespace {

constexpr int BadUsage = 2;
constexpr int BadWarrior = 1;

const char* const usageText =
    "usage: korvex                      interactive program\n"
    "       korvex -A FILE.red          assemble FILE.red into FILE.rec\n"
    "       korvex [options] A.red B.red\n"
    "                                   run battles of A against B without a screen and print\n"
    "                                   'Results: W1 W2 T' (wins of A, wins of B, ties)\n"
    "       korvex --bench [options] W.red OPPONENT...\n"
    "                                   W against each opponent, a table best score first\n"
    "       korvex --tournament [options] WARRIOR...\n"
    "                                   every pair of the warriors once, and their ranking\n"
    "       korvex --rank [-o FILE] FILE.csv...\n"
    "                                   the ranking of csv rows of tournaments (--shard)\n"
    "options:\n"
    "  -r N          battles to run (default 1); battles per pair with --bench and\n"
    "                --tournament (default 100)\n"
    "  -s CORESIZE   core size, 1 .. 10000 (default 8000)\n"
    "  -c CYCLES     cycles per battle; 0 or less makes every battle a tie (default 80000)\n"
    "  -p TASKS      task limit per warrior, 0 .. 9001 (default 800)\n"
    "  -F POS        A at 0 and B at POS (0 .. 2147483647, wrapping round the core) in every\n"
    "                battle (default: both at random)\n"
    "  --seed S      seed of the random placement, for reproducible runs (benchmarks and\n"
    "                tournaments draw one and print it when not given)\n"
    "  -j THREADS    battles run side by side, 1 .. 4096 (default: the number of processors)\n"
    "  -D NAME=VALUE the EQU NAME of A (of W with --bench) reads VALUE, or is added as if\n"
    "                'NAME EQU VALUE' stood first; may be repeated\n"
    "  --self        with --tournament: each warrior against a copy of itself too\n"
    "  --format F    text, csv or json (default text), for --bench and --tournament\n"
    "  -o FILE       write the table to FILE (whole, or not at all) instead of standard output\n"
    "  --shard K/N   only the pairs whose number is K modulo N, as csv rows; needs --seed\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "A warrior may also be given as an assembled file (.rec); an opponent or a warrior of a\n"
    "tournament also as a folder: every .red and .rec directly in it, sorted by name.\n"
    "Score of a warrior in a pair: (3 x wins + ties) x 100 / battles.\n";

struct Options {
    // The battles' settings; the seed is drawn once the options are read when none was given.
    MatchSettings settings;
    bool seeded = false;
    std::string warriors[2];
    // Benchmarks, tournaments and rankings.
    enum class Mode { Pair, Bench, Tournament, Rank } mode = Mode::Pair;
    bool roundsGiven = false;
    bool self = false;
    bool formatGiven = false;
    MatchCommand::Format format = MatchCommand::Format::Text;
    bool outputGiven = false;
    std::string output;
    bool sharded = false;
    int64_t shard = 0;
    int64_t shards = 0;
    std::vector<std::string> files;
    std::vector<assembler::Define> defines;  // -D NAME=VALUE, for A or the benchmark's warrior
};

// Parses a whole decimal number in [low, high]; false for anything else.
bool ParseNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool UsageError(const std::string& message) {
    Complain(message + " (korvex --help shows the usage)");
    return false;
}

bool OptionValue(const SettingRange& range, const char* text, int64_t& value) {
    if (ParseNumber(text, range.low, range.high, value)) return true;
    return UsageError(RangeMessage(range, text != nullptr ? text : ""));
}

enum class Parse { Run, Match, Assemble, Help, Version, Error };

// "K/N" with K >= 0 and N >= 1.
bool ParseShard(const char* text, int64_t& shard, int64_t& shards) {
    const char* slash = text != nullptr ? std::strchr(text, '/') : nullptr;
    if (slash == nullptr) return false;
    const std::string k(text, slash);
    return ParseNumber(k.c_str(), 0, INT64_MAX, shard) &&
           ParseNumber(slash + 1, 1, INT32_MAX, shards);
}

// The checks of a benchmark, tournament or ranking once every option is read.
Parse CheckMatchOptions(Options& options, bool battleOptions) {
    using Mode = Options::Mode;
    if (options.mode == Mode::Rank) {
        if (battleOptions || options.self || options.sharded) {
            UsageError("--rank reads results and takes no battle options");
            return Parse::Error;
        }
        if (options.format != MatchCommand::Format::Text) {
            UsageError("--rank prints the ranking as text");
            return Parse::Error;
        }
        if (options.files.empty()) {
            UsageError("--rank needs one or more FILE.csv");
            return Parse::Error;
        }
        return Parse::Match;
    }
    if (!options.defines.empty() && options.mode == Mode::Tournament) {
        UsageError(
            "-D applies to the warrior of --bench or to A of a pair run, not to a "
            "tournament");
        return Parse::Error;
    }
    if (options.self && options.mode != Mode::Tournament) {
        UsageError("--self needs --tournament");
        return Parse::Error;
    }
    if (options.sharded) {
        if (options.formatGiven && options.format != MatchCommand::Format::Csv) {
            UsageError("--shard always writes csv rows");
            return Parse::Error;
        }
        if (!options.seeded) {
            UsageError("--shard needs --seed S, the same for every shard");
            return Parse::Error;
        }
        options.format = MatchCommand::Format::Csv;
    }
    if (options.mode == Mode::Bench && options.files.size() < 2) {
        UsageError("--bench needs a warrior and one or more opponents, found " +
                   std::to_string(options.files.size()) + " files");
        return Parse::Error;
    }
    if (options.files.empty()) {
        UsageError("--tournament needs warriors");
        return Parse::Error;
    }
    if (!options.roundsGiven) options.settings.rounds = 100;
    return Parse::Match;
}

// Options may stand anywhere among the files, as GNU programs take them; "--" ends them.
Parse ParseOptions(int argc, char** argv, Options& options) {
    enum {
        SeedOption = 1000,
        HelpOption,
        VersionOption,
        BenchOption,
        TournamentOption,
        RankOption,
        SelfOption,
        FormatOption,
        ShardOption
    };
    static const option longOptions[] = {{"seed", required_argument, nullptr, SeedOption},
                                         {"help", no_argument, nullptr, HelpOption},
                                         {"version", no_argument, nullptr, VersionOption},
                                         {"bench", no_argument, nullptr, BenchOption},
                                         {"tournament", no_argument, nullptr, TournamentOption},
                                         {"rank", no_argument, nullptr, RankOption},
                                         {"self", no_argument, nullptr, SelfOption},
                                         {"format", required_argument, nullptr, FormatOption},
                                         {"shard", required_argument, nullptr, ShardOption},
                                         {nullptr, 0, nullptr, 0}};
    optind = 0;  // a fresh scan, also when called twice in one process
    opterr = 0;
    int64_t value = 0;
    bool assemble = false;
    bool battleOptions = false;  // options of battles: not for -A, nor for --rank
    bool otherOptions = false;   // the options of benchmarks and tournaments: not for -A
    using Mode = Options::Mode;
    const auto setMode = [&](Mode mode) {
        if (options.mode != Mode::Pair && options.mode != mode) {
            UsageError("--bench, --tournament and --rank exclude each other");
            return false;
        }
        options.mode = mode;
        return true;
    };
    for (;;) {
        const int c = getopt_long(argc, argv, ":r:s:c:p:F:j:o:D:hA", longOptions, nullptr);
        if (c == -1) break;
        const bool other = c == BenchOption || c == TournamentOption || c == RankOption ||
                           c == SelfOption || c == FormatOption || c == ShardOption || c == 'o';
        otherOptions = otherOptions || other;
        battleOptions = battleOptions ||
                        (c != 'A' && c != 'h' && c != HelpOption && c != VersionOption && !other);
        switch (c) {
            case BenchOption:
                if (!setMode(Mode::Bench)) return Parse::Error;
                break;
            case TournamentOption:
                if (!setMode(Mode::Tournament)) return Parse::Error;
                break;
            case RankOption:
                if (!setMode(Mode::Rank)) return Parse::Error;
                break;
            case SelfOption:
                options.self = true;
                break;
            case 'D': {
                const char* equals = std::strchr(optarg, '=');
                if (equals == nullptr || equals == optarg) {
                    UsageError(std::string("-D needs NAME=VALUE, not '") + optarg + "'");
                    return Parse::Error;
                }
                options.defines.push_back(
                    {std::string(optarg, static_cast<size_t>(equals - optarg)), equals + 1});
                break;
            }
            case FormatOption: {
                const std::string format = optarg;
                if (format == "text") {
                    options.format = MatchCommand::Format::Text;
                } else if (format == "csv") {
                    options.format = MatchCommand::Format::Csv;
                } else if (format == "json") {
                    options.format = MatchCommand::Format::Json;
                } else {
                    UsageError("--format needs text, csv or json, not '" + format + "'");
                    return Parse::Error;
                }
                options.formatGiven = true;
                break;
            }
            case 'o':
                if (*optarg == '\0') {
                    UsageError("-o needs a file name");
                    return Parse::Error;
                }
                options.outputGiven = true;
                options.output = optarg;
                break;
            case ShardOption:
                if (!ParseShard(optarg, options.shard, options.shards)) {
                    UsageError(std::string("--shard needs K/N (K 0 or more, N 1 .. 2147483647), "
                                           "not '") +
                               optarg + "'");
                    return Parse::Error;
                }
                options.sharded = true;
                break;
            case 'A':
                assemble = true;
                break;
            case 'r':
                if (!OptionValue(RoundsRange, optarg, options.settings.rounds)) return Parse::Error;
                options.roundsGiven = true;
                break;
            case 's':
                if (!OptionValue(CoreSizeRange, optarg, value)) return Parse::Error;
                options.settings.coreSize = static_cast<int32_t>(value);
                break;
            case 'c':
                if (!OptionValue(CyclesRange, optarg, value)) return Parse::Error;
                options.settings.cycleBudget = static_cast<int32_t>(value);
                break;
            case 'p':
                if (!OptionValue(TasksRange, optarg, value)) return Parse::Error;
                options.settings.maxTasks = static_cast<int32_t>(value);
                break;
            case 'F':
                if (!OptionValue(PositionRange, optarg, options.settings.fixedPosition))
                    return Parse::Error;
                break;
            case 'j':
                if (!OptionValue(ThreadsRange, optarg, value)) return Parse::Error;
                options.settings.threads = static_cast<int>(value);
                break;
            case SeedOption: {
                uint64_t seed = 0;
                if (!platform::ParseSeed(optarg, seed)) {
                    UsageError(RangeMessage(SeedOptionName, SeedWords, optarg));
                    return Parse::Error;
                }
                options.seeded = true;
                options.settings.seed = seed;
                break;
            }
            case 'h':
            case HelpOption:
                return Parse::Help;
            case VersionOption:
                return Parse::Version;
            case ':':
                UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
                return Parse::Error;
            default:
                UsageError(std::string("unknown option ") + argv[optind - 1]);
                return Parse::Error;
        }
    }
    if (assemble) {
        if (argc - optind != 1) {
            UsageError("-A needs one FILE.red, found " + std::to_string(argc - optind) + " files");
            return Parse::Error;
        }
        if (battleOptions || otherOptions) {
            UsageError("-A assembles a file and takes no battle options");
            return Parse::Error;
        }
        options.warriors[0] = argv[optind];
        return Parse::Assemble;
    }
    if (options.mode != Mode::Pair) {
        for (int i = optind; i < argc; ++i)
            options.files.push_back(argv[i]);
        return CheckMatchOptions(options, battleOptions);
    }
    if (options.self || options.formatGiven || options.outputGiven || options.sharded) {
        UsageError(std::string(options.self          ? "--self"
                               : options.formatGiven ? "--format"
                               : options.outputGiven ? "-o"
                                                     : "--shard") +
                   " needs --bench or --tournament");
        return Parse::Error;
    }
    if (argc - optind != 2) {
        UsageError("expected two warrior files, found " + std::to_string(argc - optind));
        return Parse::Error;
    }
    options.warriors[0] = argv[optind];
    options.warriors[1] = argv[optind + 1];
    return Parse::Run;
}

int RunMatch(Options& options) {
    MatchCommand command;
    command.mode = options.mode == Options::Mode::Bench        ? MatchCommand::Mode::Bench
                   : options.mode == Options::Mode::Tournament ? MatchCommand::Mode::Tournament
                                                               : MatchCommand::Mode::Rank;
    command.names = options.files;
    command.settings = options.settings;
    command.self = options.self;
    command.format = options.format;
    command.output = options.output;
    command.shard = options.shard;
    command.shards = options.sharded ? options.shards : 0;
    command.defines = options.defines;
    return RunMatchCommand(command);
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    Options options;
    switch (ParseOptions(argc, argv, options)) {
        case Parse::Assemble:
            return RunAssembleCommand(options.warriors[0]);
        case Parse::Help:
            std::fputs(usageText, stdout);
            return 0;
        case Parse::Version:
            std::printf("korvex %s\n", KORVEX_VERSION);
            return 0;
        case Parse::Error:
            return BadUsage;
        case Parse::Run:
        case Parse::Match:
            break;
    }
    if (!options.seeded) options.settings.seed = DrawSeed();
    if (options.mode != Options::Mode::Pair) return RunMatch(options);

    WarriorImage images[2];
    const int prepared = PrepareHeadlessWarriors(options.warriors, images, options.defines);
    if (prepared != 0) return prepared;

    std::vector<PairTally> tallies;
    Progress progress;
    MatchFault fault;
    if (!RunShowingProgress(options.settings, {&images[0], &images[1]}, {{0, 1}}, tallies, progress,
                            fault))
        return BadWarrior;
    if (fault.fault.warrior >= 0) {
        // Named as the command line named it.
        ComplainOfFault(options.warriors[fault.fault.warrior]);
        return BadWarrior;
    }
    std::printf("Results: %" PRId64 " %" PRId64 " %" PRId64 "\n", tallies[0].wins1,
                tallies[0].wins2, tallies[0].ties);
    return 0;
}

}  // namespace sim
