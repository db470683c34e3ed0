/*
 * Runs battles between two warrior files from the command line and prints one line with wins and
 * ties. RunHeadless parses the options, copies them into the global settings, prepares the
 * warriors and then plays the battles either in this process or in forked workers. Both ways go
 * through RunOneBattle, which reseeds the generator from the run's seed and the battle number.
 * Workers send one byte per battle through a pipe, and the parent adds these to a Tally. The
 * settings and warriors must be in place before the fork, because each worker plays with its
 * inherited copy of them.
 */
#include "sim/headless.h"

#include <getopt.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/runtime_error.h"
#include "sim/assemble_command.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/headless_warriors.h"
#include "sim/loader.h"
#include "sim/settings.h"
#include "sim/warrior_slot.h"

namespace sim {

namespace {

constexpr int BadUsage = 2;
// Also the exit status for a run that fails later, such as when a worker dies or cannot write its
// outcomes.
constexpr int BadWarrior = 1;
constexpr int MaxWorkers = 1024;

// The defaults and ranges here are plain text, while the parser takes them from Settings,
// CoreSizeMin, CoreSizeMax and TaskLimitMax. A change there must be repeated here and in the
// messages of ParseOptions.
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
    "  -F POS        A at 0 and B at POS in every battle (default: both at random)\n"
    "  --seed S      seed of the random placement, for reproducible runs\n"
    "  -j THREADS    battles run side by side (default: the number of processors)\n"
    "  --help        this text\n"
    "A warrior may also be given as an assembled file (.rec).\n";

// The defaults come from a fresh Settings object, so an option left out keeps the value that the
// rest of the program starts with.
struct Options {
    int64_t rounds = 1;
    int32_t coreSize = Settings{}.coreSize;
    int32_t cycleBudget = Settings{}.cycleBudget;
    int32_t maxTasks = Settings{}.maxTasks;
    int32_t fixedPosition = -1;  // -1: random placement
    bool seeded = false;
    uint64_t seed = 0;
    int workers = 0;  // 0: one per processor
    std::string warriors[2];
};

// Parses a whole decimal number in [low, high]; false for anything else.
bool ParseNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
    if (text == nullptr || *text == '\0') return false;
    // strtoll reports overflow only through errno, so errno is cleared first to keep an older
    // error from rejecting a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // Checking *end rejects trailing text: "12x" stops at the x and fails, and "abc" stops at its
    // first character. On failure, value keeps what it held.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Always returns false, so that OptionValue can print the message and report the failure in one
// statement.
bool UsageError(const std::string& message) {
    std::fprintf(stderr, "korvex: %s (korvex --help shows the usage)\n", message.c_str());
    return false;
}

bool OptionValue(const char* name, const char* text, int64_t low, int64_t high, const char* range,
                 int64_t& value) {
    if (ParseNumber(text, low, high, value)) return true;
    return UsageError(std::string(name) + " needs " + range + ", not '" + (text ? text : "") + "'");
}

// The affinity mask comes first because it counts only the processors this process may run on. For
// example, a process bound to 2 of 16 processors gets 2.
int ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

enum class Parse { Run, Help, Error };

Parse ParseOptions(int argc, char** argv, Options& options) {
    // The values start at 1000, above any character code, so a long option cannot be mistaken for
    // a short one in the switch.
    enum { SeedOption = 1000, HelpOption };
    static const option longOptions[] = {{"seed", required_argument, nullptr, SeedOption},
                                         {"help", no_argument, nullptr, HelpOption},
                                         {nullptr, 0, nullptr, 0}};
    optind = 0;  // a fresh scan, also when called twice in one process
    // Silences getopt's own messages, since the ':' and default cases below print theirs.
    opterr = 0;
    int64_t value = 0;
    for (;;) {
        // The leading '+' stops the scan at the first argument that is not an option, so options
        // must come before the files: "A.red B.red -r 5" leaves four arguments and fails the count
        // below. The ':' after it makes a missing value return ':' instead of '?', which gives it
        // a message of its own.
        const int c = getopt_long(argc, argv, "+:r:s:c:p:F:j:h", longOptions, nullptr);
        if (c == -1) break;
        switch (c) {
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
                // The upper limit is that of int16_t because RunHeadless narrows the position to
                // that type for settings.loadAddress.
                if (!OptionValue("-F", optarg, 0, INT16_MAX, "a position of 0 .. 32767", value))
                    return Parse::Error;
                options.fixedPosition = static_cast<int32_t>(value);
                break;
            case 'j':
                if (!OptionValue("-j", optarg, 1, MaxWorkers, "a thread count of 1 .. 1024", value))
                    return Parse::Error;
                options.workers = static_cast<int>(value);
                break;
            case SeedOption: {
                errno = 0;
                char* end = nullptr;
                // The seed uses the full unsigned 64-bit range, which ParseNumber cannot hold.
                // strtoull would accept "-1" and wrap it to the largest value, hence the test for
                // a leading '-'.
                const unsigned long long seed = std::strtoull(optarg, &end, 10);
                if (errno != 0 || *end != '\0' || *optarg == '\0' || *optarg == '-') {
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
            case ':':
                UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
                return Parse::Error;
            default:
                UsageError(std::string("unknown option ") + argv[optind - 1]);
                return Parse::Error;
        }
    }
    if (argc - optind != 2) {
        UsageError("expected two warrior files, found " + std::to_string(argc - optind));
        return Parse::Error;
    }
    options.warriors[0] = argv[optind];
    options.warriors[1] = argv[optind + 1];
    return Parse::Run;
}

// Outcome of one battle as it travels from a worker to the parent.
enum Outcome : char { Wins1 = '1', Wins2 = '2', Tie = 't', NoWinner = 'n' };

// NoWinner raises only done, so wins1 + wins2 + ties can be smaller than done. RunInWorkers
// compares done with the requested rounds to notice lost outcomes.
struct Tally {
    int64_t wins1 = 0;
    int64_t wins2 = 0;
    int64_t ties = 0;
    int64_t done = 0;

    void Add(char outcome) {
        ++done;
        if (outcome == Wins1) ++wins1;
        if (outcome == Wins2) ++wins2;
        if (outcome == Tie) ++ties;
    }
};

// One battle with its own generator, so that the result for a seed does not depend on which
// worker runs it. Returns false (with the reason on standard error) when a warrior cannot load.
bool RunOneBattle(uint64_t seed, int64_t battle, char& outcome) {
    // Seeding must come before PrepareBattle, so that random numbers drawn while preparing as well
    // as while fighting depend only on the seed and the battle number.
    platform::SetRandomSeed(platform::DeriveSeed(seed, static_cast<uint64_t>(battle)));
    std::string error;
    if (!PrepareBattle(error)) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return false;
    }
    // battleTally is global and keeps growing over the battles of one process, so the outcome is
    // read from which counter changed. If ties went from 4 to 5, this battle was a tie.
    const BattleTally before = battleTally;
    battlesLeft = 1;
    RunBattle();
    if (battleTally.ties != before.ties) {
        outcome = Tie;
    } else if (battleTally.wins1 != before.wins1) {
        outcome = Wins1;
    } else if (battleTally.wins2 != before.wins2) {
        outcome = Wins2;
    } else {
        outcome = NoWinner;
    }
    return true;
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
        // Short runs never show a bar: nothing is drawn in the first 700 ms, and after that at
        // most once every 100 ms.
        if (now - start < std::chrono::milliseconds(700)) return;
        if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
        lastDraw = now;
        drawn = true;
        constexpr int width = 40;
        // Both parts together always fill 40 columns. With 250 of 1000 battles done, filled is 10,
        // so 10 marks and 30 blanks are printed, followed by 25%.
        const int filled = static_cast<int>(done * width / total);
        std::fprintf(stderr, "\r[%.*s%*s] %3d%% %" PRId64 "/%" PRId64 " battles", filled,
                     "########################################", width - filled, "",
                     static_cast<int>(done * 100 / total), done, total);
        std::fflush(stderr);
    }
    void Finish() {
        // Erases the bar's line only if one was drawn, which leaves redirected error output free
        // of escape codes.
        if (!drawn) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
};

bool RunInProcess(const Options& options, Tally& tally) {
    Progress progress;
    for (int64_t battle = 0; battle < options.rounds; ++battle) {
        char outcome = NoWinner;
        if (!RunOneBattle(options.seed, battle, outcome)) {
            progress.Finish();
            return false;
        }
        tally.Add(outcome);
        // Updates after battles 1, 65, 129 and so on, so that very short battles are not slowed by
        // reading the clock each time.
        if ((battle & 63) == 0) progress.Update(tally.done, options.rounds);
    }
    progress.Finish();
    return true;
}

// write may accept only part of the bytes or be interrupted by a signal. The loop goes on with the
// rest, and false means a real error.
bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The workers take battles one at a time from a counter they share, so that a worker slowed by
// the rest of the machine takes fewer and none waits at the end for a slow one's fixed share.
// Which worker runs a battle does not change its result (RunOneBattle seeds by the battle).
std::atomic<int64_t>* SharedBattleCounter() {
    // An atomic that is not lock-free may rely on a lock private to each process, which would not
    // protect memory shared between them.
    static_assert(std::atomic<int64_t>::is_always_lock_free, "shared between processes");
    // MAP_SHARED keeps this page common to parent and children after fork; ordinary memory would
    // give each worker its own counter, and every worker would play all battles. The mapping must
    // therefore exist before the first fork.
    void* page = mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        platform::RuntimeError(platform::HeapOverflow, "cannot start", "workers");
    return new (page) std::atomic<int64_t>(0);
}

// A worker sends one outcome byte per battle, in batches so that the pipe costs nothing next to
// the battles.
[[noreturn]] void WorkerMain(const Options& options, std::atomic<int64_t>& nextBattle, int fd) {
    char buffer[4096];
    size_t used = 0;
    auto lastSend = Clock::now();
    for (;;) {
        // fetch_add hands out each number once, and relaxed order is enough because no other data
        // is passed through the counter. With 5 battles and 2 workers, the numbers 0 to 4 are
        // played, and the workers stop on drawing 5 and 6.
        const int64_t battle = nextBattle.fetch_add(1, std::memory_order_relaxed);
        if (battle >= options.rounds) break;
        // The outcome is written straight into the send buffer. Leaving through _exit skips the
        // exit handlers and stream buffers that the child inherited from the parent.
        if (!RunOneBattle(options.seed, battle, buffer[used++])) _exit(BadWarrior);
        const auto now = Clock::now();
        // The time limit keeps the parent's progress bar moving when battles are slow, and the
        // size test keeps used within the buffer. Time is checked only between battles.
        if (used == sizeof buffer || now - lastSend > std::chrono::milliseconds(50)) {
            if (!WriteAll(fd, buffer, used)) _exit(BadWarrior);
            used = 0;
            lastSend = now;
        }
    }
    // Sends the last partial batch; without it the parent would count too few battles and fail the
    // run.
    if (!WriteAll(fd, buffer, used)) _exit(BadWarrior);
    std::fflush(stdout);
    _exit(0);
}

bool RunInWorkers(const Options& options, int workerCount, Tally& tally) {
    std::atomic<int64_t>* nextBattle = SharedBattleCounter();
    std::vector<pid_t> pids;
    std::vector<pollfd> pipes;
    // Text still buffered at the fork would be copied into each child and could be printed more
    // than once.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int w = 0; w < workerCount; ++w) {
        int fds[2];
        if (pipe(fds) != 0)
            platform::RuntimeError(platform::HeapOverflow, "cannot start", "workers");
        const pid_t pid = fork();
        if (pid < 0) platform::RuntimeError(platform::HeapOverflow, "cannot start", "workers");
        if (pid == 0) {
            close(fds[0]);
            // Drops the inherited read ends of the earlier workers' pipes. While a copy stayed
            // open here, those workers would not notice that the parent had closed its end.
            for (const pollfd& earlier : pipes)
                close(earlier.fd);
            WorkerMain(options, *nextBattle, fds[1]);
        }
        // The parent must give up its write end, or read would never report the end of the data.
        // Closing it before the next fork also keeps later workers from inheriting it.
        close(fds[1]);
        pids.push_back(pid);
        pipes.push_back({fds[0], POLLIN, 0});
    }
    Progress progress;
    size_t open = pipes.size();
    bool ok = true;
    while (open > 0 && ok) {
        // The 200 ms timeout lets the bar be redrawn even when no worker has sent anything.
        if (poll(pipes.data(), pipes.size(), 200) < 0 && errno != EINTR) break;
        for (size_t w = 0; w < pipes.size() && ok; ++w) {
            pollfd& p = pipes[w];
            // Finished workers keep their place with fd -1, which poll ignores, so that index w
            // still matches pids and pipes.
            if (p.fd < 0 || p.revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(p.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                for (ssize_t i = 0; i < got; ++i)
                    tally.Add(buffer[i]);
                continue;
            }
            // Reached at end of data or on a read error. The worker is then reaped, and its exit
            // status tells whether it finished its work or failed.
            close(p.fd);
            p.fd = -1;
            --open;
            int status = 0;
            while (waitpid(pids[w], &status, 0) < 0 && errno == EINTR) {
            }
            // Zero marks the worker as reaped, so the cleanup loop neither signals nor waits for
            // that process number again.
            pids[w] = 0;
            ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        progress.Update(tally.done, options.rounds);
    }
    progress.Finish();
    // A worker that failed (its reason is on standard error already) ends the run.
    for (size_t w = 0; w < pids.size(); ++w) {
        if (pids[w] == 0) continue;
        if (!ok) kill(pids[w], SIGTERM);
        // Closing the read end before waiting matters: a worker blocked on a full pipe gets a
        // write failure instead of sleeping forever while the parent waits for it.
        if (pipes[w].fd >= 0) close(pipes[w].fd);
        int status = 0;
        while (waitpid(pids[w], &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    munmap(nextBattle, sizeof *nextBattle);
    // A run counts as good only if every battle's outcome arrived, even when all workers exited
    // with status 0.
    return ok && tally.done == options.rounds;
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    // Handled before the option scan, which does not know -A. It is recognised only as the first
    // of exactly two arguments.
    if (argc == 3 && std::strcmp(argv[1], "-A") == 0) return RunAssembleCommand(argv[2]);

    Options options;
    switch (ParseOptions(argc, argv, options)) {
        case Parse::Help:
            std::fputs(usageText, stdout);
            return 0;
        case Parse::Error:
            return BadUsage;
        case Parse::Run:
            break;
    }

    settings.coreSize = options.coreSize;
    settings.cycleBudget = options.cycleBudget;
    settings.maxTasks = options.maxTasks;
    settings.displayOn = false;
    settings.beepAtEnd = 0;
    // Without -F both addresses are -1. With "-F 100" they become 0 and 100.
    settings.loadAddress[0] = static_cast<int16_t>(options.fixedPosition < 0 ? -1 : 0);
    settings.loadAddress[1] = static_cast<int16_t>(options.fixedPosition);
    unknownCommandExitStatus = BadWarrior;
    if (!options.seeded) {
        // Mixing in the process number gives two runs different seeds even if they read the same
        // clock value.
        options.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count()) ^
                       (static_cast<uint64_t>(getpid()) << 32);
    }

    const int prepared = PrepareHeadlessWarriors(options.warriors);
    if (prepared != 0) return prepared;

    // One battle's worth of loading up front, so that a bad file stops the run before it starts.
    std::string error;
    // Whatever this draws from the generator has no effect on the results, because RunOneBattle
    // reseeds and prepares again for each battle.
    if (!PrepareBattle(error)) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return BadWarrior;
    }

    int workerCount = options.workers > 0 ? options.workers : ProcessorCount();
    // No more workers than battles: "-j 8 -r 3" starts 3. With "-r 0" the count becomes 0,
    // RunInProcess plays nothing, and the line shows three zeros.
    if (workerCount > options.rounds) workerCount = static_cast<int>(options.rounds);
    Tally tally;
    const bool ok =
        workerCount <= 1 ? RunInProcess(options, tally) : RunInWorkers(options, workerCount, tally);
    if (!ok) return BadWarrior;
    std::printf("Results: %" PRId64 " %" PRId64 " %" PRId64 "\n", tally.wins1, tally.wins2,
                tally.ties);
    return 0;
}

}  // namespace sim
