#include "sim/headless/headless.h"

#include <getopt.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/headless/assemble_command.h"
#include "sim/headless/messages.h"
#include "sim/headless/warriors.h"
#include "sim/loader.h"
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

int ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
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

// What the threads of a run share: the read-only warriors and settings, the counter they take
// battle numbers from, and the tally they add to.
struct Run {
    Run(const Options& options, const WarriorImage (&images)[2])
        : options(options), images(images) {}

    const Options& options;
    const WarriorImage (&images)[2];
    std::atomic<int64_t> nextBattle{0};
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> wins1{0};
    std::atomic<int64_t> wins2{0};
    std::atomic<int64_t> ties{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;  // threads that have not ended yet, under `mutex`
};

// One battle with its own generator, so that the result for a seed does not depend on which
// thread runs it.
Outcome RunOneBattle(Battle& battle, const Run& run, int64_t number) {
    platform::SetRandomSeed(battle.random,
                            platform::DeriveSeed(run.options.seed, static_cast<uint64_t>(number)));
    PrepareBattle(battle, run.images[0], run.images[1]);
    StartBattle(battle);
    RunToTheEnd(battle, [] { return false; });
    return ScoreBattle(battle);
}

// Each thread takes battles one at a time from the shared counter, so that a thread slowed by the
// rest of the machine takes fewer and none waits at the end for a slow one's fixed share.
void* BattleThread(void* argument) {
    Run& run = *static_cast<Run*>(argument);
    const Options& options = run.options;
    std::unique_ptr<Battle> battle;
    try {
        battle = std::make_unique<Battle>();
    } catch (const std::bad_alloc&) {
        // Other threads may be mid-battle: say it and end at once, as a run-time error does.
        std::fflush(stdout);
        std::fprintf(stderr, "Runtime error %d: not enough memory for a battle\n",
                     platform::HeapOverflow);
        _exit(platform::HeapOverflow);
    }
    // A fixed position past the core size wraps round as a load address does.
    const bool fixed = options.fixedPosition >= 0;
    ConfigureBattle(*battle, options.coreSize, options.maxTasks, options.cycleBudget,
                    static_cast<int16_t>(fixed ? 0 : -1),
                    static_cast<int16_t>(fixed ? options.fixedPosition % options.coreSize : -1));
    int64_t wins1 = 0, wins2 = 0, ties = 0;
    for (;;) {
        const int64_t number = run.nextBattle.fetch_add(1, std::memory_order_relaxed);
        if (number >= options.rounds) break;
        switch (RunOneBattle(*battle, run, number)) {
            case Outcome::Warrior1:
                ++wins1;
                break;
            case Outcome::Warrior2:
                ++wins2;
                break;
            case Outcome::Tie:
                ++ties;
                break;
            case Outcome::NotScored:
            case Outcome::NoSurvivor:
                break;
        }
        run.done.fetch_add(1, std::memory_order_relaxed);
    }
    run.wins1.fetch_add(wins1);
    run.wins2.fetch_add(wins2);
    run.ties.fetch_add(ties);
    const std::lock_guard<std::mutex> lock(run.mutex);
    if (--run.running == 0) run.finished.notify_all();
    return nullptr;
}

// A small stack is enough for a battle thread (the battle itself is on the heap), so that
// thousands of threads fit in the default limits.
constexpr size_t ThreadStackBytes = 256 * 1024;

// Runs every battle on `threadCount` threads; false (after a message) when none could start.
bool RunBattles(Run& run, int threadCount) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, ThreadStackBytes);
    std::vector<pthread_t> threads;
    threads.reserve(static_cast<size_t>(threadCount));
    int failure = 0;
    for (int i = 0; i < threadCount; ++i) {
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            ++run.running;
        }
        pthread_t thread;
        failure = pthread_create(&thread, &attributes, BattleThread, &run);
        if (failure != 0) {
            const std::lock_guard<std::mutex> lock(run.mutex);
            --run.running;
            break;
        }
        threads.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    if (threads.empty()) {
        Complain(std::string("cannot start a thread: ") + std::strerror(failure));
        return false;
    }
    if (failure != 0) {
        Complain(std::to_string(threads.size()) + " of " + std::to_string(threadCount) +
                 " threads started (" + std::strerror(failure) + "); the run goes on with them");
    }
    Progress progress;
    {
        std::unique_lock<std::mutex> lock(run.mutex);
        while (run.running > 0) {
            run.finished.wait_for(lock, std::chrono::milliseconds(100));
            progress.Update(run.done.load(std::memory_order_relaxed), run.options.rounds);
        }
    }
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
    progress.Finish();
    return true;
}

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

    int64_t threadCount = options.threads > 0 ? options.threads : ProcessorCount();
    if (threadCount > options.rounds) threadCount = options.rounds;
    Run run(options, images);
    if (threadCount > 0 && !RunBattles(run, static_cast<int>(threadCount))) return BadWarrior;
    std::printf("Results: %" PRId64 " %" PRId64 " %" PRId64 "\n", run.wins1.load(), run.wins2.load(),
                run.ties.load());
    return 0;
}

}  // namespace sim
