#include "sim/headless/headless.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "platform/random.h"
#include "sim/execute.h"
#include "sim/headless/assemble_command.h"
#include "sim/headless/messages.h"
#include "sim/headless/warriors.h"
#include "sim/loader.h"
#include "sim/match/match.h"
#include "sim/settings.h"

namespace sim {

namespace {

constexpr int BadUsage = 2;
constexpr int BadWarrior = 1;
constexpr int MaxThreads = 4096;

const char* const usageText =
    "usage: korvex                      interactive program\n"
    "       korvex -A FILE.red          assemble FILE.red into FILE.rec\n"
    "       korvex [options] A.red B.red\n"
    "                                   run battles of A against B without a screen and print\n"
    "                                   'Results: W1 W2 T' (wins of A, wins of B, ties)\n"
    "options:\n"
    "  -r N          battles to run (default 1)\n"
    "  -s CORESIZE   core size, 1 .. 10000 (default 8000)\n"
    "  -c CYCLES     cycles per battle; 0 or less makes every battle a tie (default 80000)\n"
    "  -p TASKS      task limit per warrior, 0 .. 9001 (default 800)\n"
    "  -F POS        A at 0 and B at POS (0 .. 2147483647, wrapping round the core) in every\n"
    "                battle (default: both at random)\n"
    "  --seed S      seed of the random placement, for reproducible runs\n"
    "  -j THREADS    battles run side by side, 1 .. 4096 (default: the number of processors)\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "A warrior may also be given as an assembled file (.rec).\n";

struct Options {
    int64_t rounds = 1;
    int32_t coreSize = Settings{}.coreSize;
    int32_t cycleBudget = Settings{}.cycleBudget;
    int32_t maxTasks = Settings{}.maxTasks;
    int64_t fixedPosition = -1;  // -1: random placement; reduced into the core as a load address
    bool seeded = false;
    uint64_t seed = 0;
    int threads = 0;  // 0: one per processor
    std::string warriors[2];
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

bool OptionValue(const char* name, const char* text, int64_t low, int64_t high, const char* range,
                 int64_t& value) {
    if (ParseNumber(text, low, high, value)) return true;
    return UsageError(std::string(name) + " needs " + range + ", not '" + (text ? text : "") + "'");
}

enum class Parse { Run, Assemble, Help, Version, Error };

// Options may stand anywhere among the files, as GNU programs take them; "--" ends them.
Parse ParseOptions(int argc, char** argv, Options& options) {
    enum { SeedOption = 1000, HelpOption, VersionOption };
    static const option longOptions[] = {{"seed", required_argument, nullptr, SeedOption},
                                         {"help", no_argument, nullptr, HelpOption},
                                         {"version", no_argument, nullptr, VersionOption},
                                         {nullptr, 0, nullptr, 0}};
    optind = 0;  // a fresh scan, also when called twice in one process
    opterr = 0;
    int64_t value = 0;
    bool assemble = false;
    bool battleOptions = false;
    for (;;) {
        const int c = getopt_long(argc, argv, ":r:s:c:p:F:j:hA", longOptions, nullptr);
        if (c == -1) break;
        battleOptions = battleOptions || (c != 'A' && c != 'h' && c != HelpOption &&
                                          c != VersionOption);
        switch (c) {
            case 'A':
                assemble = true;
                break;
            case 'r':
                if (!OptionValue("-r", optarg, 0, INT64_MAX, "a number of battles of 0 or more",
                                 options.rounds))
                    return Parse::Error;
                break;
            case 's':
                if (!OptionValue("-s", optarg, CoreSizeMin, CoreSizeMax,
                                 "a core size of 1 .. 10000", value))
                    return Parse::Error;
                options.coreSize = static_cast<int32_t>(value);
                break;
            case 'c':
                if (!OptionValue("-c", optarg, INT32_MIN, INT32_MAX, "a 32-bit number of cycles",
                                 value))
                    return Parse::Error;
                options.cycleBudget = static_cast<int32_t>(value);
                break;
            case 'p':
                if (!OptionValue("-p", optarg, 0, TaskLimitMax, "a task limit of 0 .. 9001", value))
                    return Parse::Error;
                options.maxTasks = static_cast<int32_t>(value);
                break;
            case 'F':
                if (!OptionValue("-F", optarg, 0, INT32_MAX, "a position of 0 .. 2147483647",
                                 options.fixedPosition))
                    return Parse::Error;
                break;
            case 'j':
                if (!OptionValue("-j", optarg, 1, MaxThreads, "a thread count of 1 .. 4096", value))
                    return Parse::Error;
                options.threads = static_cast<int>(value);
                break;
            case SeedOption: {
                uint64_t seed = 0;
                if (!platform::ParseSeed(optarg, seed)) {
                    UsageError(std::string("--seed needs a number of 0 .. 18446744073709551615, "
                                           "not '") +
                               optarg + "'");
                    return Parse::Error;
                }
                options.seeded = true;
                options.seed = seed;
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
        if (battleOptions) {
            UsageError("-A assembles a file and takes no battle options");
            return Parse::Error;
        }
        options.warriors[0] = argv[optind];
        return Parse::Assemble;
    }
    if (argc - optind != 2) {
        UsageError("expected two warrior files, found " + std::to_string(argc - optind));
        return Parse::Error;
    }
    options.warriors[0] = argv[optind];
    options.warriors[1] = argv[optind + 1];
    return Parse::Run;
}

using Clock = std::chrono::steady_clock;

// A bar on standard error for runs that take long enough to wonder about, when it is a terminal.
struct Progress {
    bool enabled = isatty(STDERR_FILENO) == 1;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDraw{};
    bool drawn = false;

    void Update(int64_t done, int64_t total) {
        if (!enabled || total == 0) return;
        const auto now = Clock::now();
        if (now - start < std::chrono::milliseconds(700)) return;
        if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
        lastDraw = now;
        drawn = true;
        constexpr int width = 40;
        const int filled = static_cast<int>(done * width / total);
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " battles", filled,
                     "########################################", width - filled, "",
                     static_cast<int>(done * 100 / total), done, total);
        std::fflush(stderr);
    }
    void Finish() {
        if (!drawn) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
};

// The warriors as the command line named them, for the report of an unknown command.
std::string warriorNames[2];

// Once, on standard error, naming the warrior; the run ends with it.
void ReportUnknownCommand(int w) {
    std::fflush(stdout);
    Complain(warriorNames[w] + ": Unknown command this is probably a bug");
    std::fflush(stderr);
    _exit(BadWarrior);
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
            break;
    }

    warriorNames[0] = options.warriors[0];
    warriorNames[1] = options.warriors[1];
    SetUnknownCommandReport(ReportUnknownCommand);
    if (!options.seeded) {
        options.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count()) ^
                       (static_cast<uint64_t>(getpid()) << 32);
    }

    WarriorImage images[2];
    const int prepared = PrepareHeadlessWarriors(options.warriors, images);
    if (prepared != 0) return prepared;

    MatchSettings settings;
    settings.coreSize = options.coreSize;
    settings.cycleBudget = options.cycleBudget;
    settings.maxTasks = options.maxTasks;
    settings.fixedPosition = options.fixedPosition;
    settings.rounds = options.rounds;
    settings.seed = options.seed;
    settings.threads = options.threads;
    std::vector<PairTally> tallies;
    std::string note;
    bool noted = false;
    Progress progress;
    const auto tick = [&](int64_t done, int64_t total) {
        if (!noted && !note.empty()) Complain(note);
        noted = true;
        progress.Update(done, total);
        return true;
    };
    const MatchEnd end = RunMatches(settings, {&images[0], &images[1]}, {{0, 1}}, tallies, tick,
                                    &note);
    if (end == MatchEnd::NoThread) {
        Complain(note);
        return BadWarrior;
    }
    if (!noted && !note.empty()) Complain(note);
    progress.Finish();
    std::printf("Results: %" PRId64 " %" PRId64 " %" PRId64 "\n", tallies[0].wins1,
                tallies[0].wins2, tallies[0].ties);
    return 0;
}

}  // namespace sim
