#include "sim/match/match.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "sim/battle.h"
#include "sim/execute.h"

namespace sim {

namespace {

// What the threads of a run share: the read-only warriors, pairs and settings, the counter they
// take battle numbers from (number k is battle k % rounds of pair k / rounds, so the pairs are
// fought in order), and the tallies they add to.
struct Run {
    Run(const MatchSettings& runSettings, const std::vector<const WarriorImage*>& runWarriors,
        const std::vector<MatchPair>& runPairs, int64_t battles)
        : settings(runSettings),
          warriors(runWarriors),
          pairs(runPairs),
          total(battles),
          wins1(new std::atomic<int64_t>[runPairs.size()]),
          wins2(new std::atomic<int64_t>[runPairs.size()]),
          ties(new std::atomic<int64_t>[runPairs.size()]),
          nobody(new std::atomic<int64_t>[runPairs.size()]) {
        for (size_t p = 0; p < pairs.size(); ++p) {
            wins1[p].store(0);
            wins2[p].store(0);
            ties[p].store(0);
            nobody[p].store(0);
        }
    }

    const MatchSettings& settings;
    const std::vector<const WarriorImage*>& warriors;
    const std::vector<MatchPair>& pairs;
    const int64_t total;  // battles of all pairs
    std::atomic<int64_t> nextBattle{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    // The tick stopped the run: a battle under way is left where it is, at the end of a stretch.
    // (A fault only stops new battles, so that every battle before it is fought to its end.)
    std::atomic<bool> interrupted{false};
    std::unique_ptr<std::atomic<int64_t>[]> wins1, wins2, ties, nobody;  // one per pair
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;  // threads that have not ended yet, under `mutex`
    // The lowest-numbered battle that met a fault (-1: none yet) and its fault, under `mutex`.
    int64_t faultNumber = -1;
    MatchFault fault;
};

// One thread's counts for the pair it is on, added to the shared ones when it moves on.
struct LocalTally {
    int64_t pair = -1;
    int64_t wins1 = 0, wins2 = 0, ties = 0, nobody = 0;

    void Flush(Run& run) {
        if (pair < 0) return;
        if (wins1 != 0) run.wins1[pair].fetch_add(wins1);
        if (wins2 != 0) run.wins2[pair].fetch_add(wins2);
        if (ties != 0) run.ties[pair].fetch_add(ties);
        if (nobody != 0) run.nobody[pair].fetch_add(nobody);
        wins1 = wins2 = ties = nobody = 0;
    }
};

// A long battle runs in stretches of this many cycles, after each of which `between` may stop
// it; a battle of the default budget is one stretch, and a stretch's end costs one call.
constexpr int32_t StretchCycles = 1 << 20;

// One battle with its own generator, so that the result for a seed does not depend on which
// thread runs it, and its first mover from its number. False, with the battle left unscored,
// when `between()` said to stop it.
template <class Between>
bool RunOneBattle(Battle& battle, const Run& run, const MatchPair& pair, int64_t number,
                  Between&& between, Outcome& outcome) {
    battle.firstMover = static_cast<int8_t>(FirstMover(run.settings, number));
    platform::SetRandomSeed(battle.random,
                            platform::DeriveSeed(pair.seed.value_or(run.settings.seed),
                                                 static_cast<uint64_t>(number)));
    PrepareBattle(battle, *run.warriors[pair.a], *run.warriors[pair.b]);
    StartBattle(battle);
    const auto never = [] { return false; };
    while (RunStretch(battle, std::min(battle.cyclesLeft, StretchCycles), never) &&
           battle.cyclesLeft > 0) {
        if (between()) return false;
    }
    outcome = ScoreBattle(battle);
    return true;
}

// A battle for one thread, or none when it does not fit in memory (the caller then runs on fewer
// threads, or says that not even one fits).
std::unique_ptr<Battle> NewBattle() {
    try {
        return std::make_unique<Battle>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Battle `number` met a fault: no new battle starts. The battles numbered below it were all taken
// before it and run to their end, so the lowest-numbered fault kept is the run's first.
void RecordFault(Run& run, int64_t number, const BattleFault& fault) {
    const std::lock_guard<std::mutex> lock(run.mutex);
    run.stop.store(true, std::memory_order_relaxed);
    if (run.faultNumber >= 0 && run.faultNumber < number) return;
    run.faultNumber = number;
    run.fault = {static_cast<size_t>(number / run.settings.rounds), number % run.settings.rounds,
                 fault};
}

// Takes battles one at a time from the shared counter into `battle` until none are left or the
// run is stopped, so that a thread slowed by the rest of the machine takes fewer and none waits at
// the end for a slow one's fixed share. One Battle serves every pair: the settings are the same
// for all. `afterEach` runs after every battle, and between the stretches of a long one.
template <class AfterEach>
void TakeBattles(Run& run, Battle& battle, AfterEach&& afterEach) {
    const MatchSettings& settings = run.settings;
    // A fixed position past the core size wraps round as a load address does.
    const bool fixed = settings.fixedPosition >= 0;
    ConfigureBattle(battle, settings, static_cast<int16_t>(fixed ? 0 : -1),
                    static_cast<int16_t>(fixed ? settings.fixedPosition % settings.coreSize : -1));
    const int64_t rounds = settings.rounds;
    LocalTally local;
    for (;;) {
        if (run.stop.load(std::memory_order_relaxed)) break;
        const int64_t number = run.nextBattle.fetch_add(1, std::memory_order_relaxed);
        if (number >= run.total) break;
        const int64_t pair = number / rounds;
        if (pair != local.pair) {
            local.Flush(run);
            local.pair = pair;
        }
        Outcome outcome;
        const auto between = [&] {
            afterEach();
            return run.interrupted.load(std::memory_order_relaxed);
        };
        if (!RunOneBattle(battle, run, run.pairs[static_cast<size_t>(pair)], number % rounds,
                          between, outcome))
            break;
        CountOutcome(local, outcome);
        if (Faulted(battle)) RecordFault(run, number, battle.fault);
        run.done.fetch_add(1, std::memory_order_relaxed);
        afterEach();
    }
    local.Flush(run);
}

// A battle thread's run and the battle it fights in, made before the thread is started.
struct ThreadWork {
    Run* run;
    std::unique_ptr<Battle> battle;
};

void* BattleThread(void* argument) {
    ThreadWork& work = *static_cast<ThreadWork*>(argument);
    Run& run = *work.run;
    TakeBattles(run, *work.battle, [] {});
    const std::lock_guard<std::mutex> lock(run.mutex);
    if (--run.running == 0) run.finished.notify_all();
    return nullptr;
}

// The caller's tick comes about this often.
constexpr int64_t TickEvery_us = 50000;

const MatchClock steadyClock = {platform::SteadyMicroseconds};

// Battles kept from the runs on a calling thread for the next such runs, one for each caller that
// runs at the same time. Not thread-local storage: a module loaded at run time (Python's) gets
// its thread-local storage on first use, and the C library ends the process when that fails.
struct KeptBattles {
    std::mutex mutex;
    std::vector<std::unique_ptr<Battle>> battles;

    std::unique_ptr<Battle> Take() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!battles.empty()) {
                std::unique_ptr<Battle> battle = std::move(battles.back());
                battles.pop_back();
                return battle;
            }
        }
        return NewBattle();
    }
    void Give(std::unique_ptr<Battle> battle) {
        const std::lock_guard<std::mutex> lock(mutex);
        try {
            battles.push_back(std::move(battle));
        } catch (const std::bad_alloc&) {
            // Not kept: the next run makes its own.
        }
    }
};

KeptBattles keptBattles;

// A run of one thread runs on the calling thread, in a battle kept from an earlier such run: a new
// thread and a fresh battle cost more than a short battle, which counts for a caller that runs one
// battle per call. The tick runs between battles. True when the tick stopped the run.
bool RunOnCallingThread(Run& run, const MatchTick& tick, const MatchClock& clock) {
    std::unique_ptr<Battle> kept = keptBattles.Take();
    if (!kept) throw BattleMemoryError();  // before any battle: nothing to undo
    struct GiveBack {
        std::unique_ptr<Battle>& battle;
        ~GiveBack() { keptBattles.Give(std::move(battle)); }
    } giveBack{kept};
    int64_t lastTick_us = clock.now_us();
    bool stopped = false;
    TakeBattles(run, *kept, [&] {
        if (!tick) return;
        const int64_t now_us = clock.now_us();
        if (now_us - lastTick_us < TickEvery_us) return;
        lastTick_us = now_us;
        if (!tick(run.done.load(std::memory_order_relaxed), run.total)) {
            stopped = true;
            run.interrupted.store(true, std::memory_order_relaxed);
            run.stop.store(true, std::memory_order_relaxed);
        }
    });
    return stopped;
}

// A small stack is enough for a battle thread (the battle itself is on the heap), so that
// thousands of threads fit in the default limits.
constexpr size_t ThreadStackBytes = 256 * 1024;

// Why the arguments cannot be run; empty when they can.
std::string Unusable(const MatchSettings& settings,
                     const std::vector<const WarriorImage*>& warriors,
                     const std::vector<MatchPair>& pairs) {
    if (settings.coreSize < CoreSizeMin || settings.coreSize > CoreSizeMax)
        return "core size " + std::to_string(settings.coreSize) + " is outside " +
               std::to_string(CoreSizeMin) + " .. " + std::to_string(CoreSizeMax);
    if (settings.rounds < 0) return "a negative number of battles per pair";
    for (size_t p = 0; p < pairs.size(); ++p) {
        const MatchPair& pair = pairs[p];
        if (pair.a >= warriors.size() || pair.b >= warriors.size())
            return "pair " + std::to_string(p) + " names a warrior beyond the " +
                   std::to_string(warriors.size()) + " given";
        if (warriors[pair.a] == nullptr || warriors[pair.b] == nullptr)
            return "pair " + std::to_string(p) + " names a warrior without an image";
    }
    if (settings.rounds > 0 && pairs.size() > static_cast<size_t>(INT64_MAX / settings.rounds))
        return "too many battles: " + std::to_string(pairs.size()) + " pairs of " +
               std::to_string(settings.rounds);
    return "";
}

// The tallies of a run whose battles have all ended, and its fault if it met one.
MatchEnd Finish(const Run& run, bool stopped, std::vector<PairTally>& tallies, MatchFault* fault) {
    for (size_t p = 0; p < run.pairs.size(); ++p)
        tallies[p] = PairTally{run.wins1[p].load(), run.wins2[p].load(), run.ties[p].load(),
                               run.nobody[p].load()};
    if (run.faultNumber >= 0) {
        if (fault != nullptr) *fault = run.fault;
        return MatchEnd::Fault;
    }
    return stopped && run.done.load() < run.total ? MatchEnd::Stopped : MatchEnd::Done;
}

}  // namespace

int ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::string RangeMessage(const char* option, const char* words, std::string_view given) {
    return std::string(option) + " needs " + words + ", not '" + std::string(given) + "'";
}

uint64_t DrawSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(getpid()) << 32);
}

int FirstMover(const MatchSettings& settings, int64_t battle) {
    return settings.alternate && battle % 2 != 0 ? 1 : 0;
}

double PairScore(int64_t wins, int64_t ties, int64_t battles) {
    if (battles == 0) return 0.0;
    return (3.0 * static_cast<double>(wins) + static_cast<double>(ties)) * 100.0 /
           static_cast<double>(battles);
}

MatchEnd RunMatches(const MatchSettings& settings, const std::vector<const WarriorImage*>& warriors,
                    const std::vector<MatchPair>& pairs, std::vector<PairTally>& tallies,
                    const MatchTick& tick, std::string* error, MatchFault* fault,
                    const MatchClock* clock) {
    if (error != nullptr) error->clear();
    tallies.assign(pairs.size(), PairTally{});
    const std::string unusable = Unusable(settings, warriors, pairs);
    if (!unusable.empty()) {
        if (error != nullptr) *error = unusable;
        return MatchEnd::BadArguments;
    }
    const int64_t total = settings.rounds * static_cast<int64_t>(pairs.size());
    int64_t threadCount = settings.threads > 0 ? settings.threads : ProcessorCount();
    if (threadCount > total) threadCount = total;
    if (threadCount <= 0) return MatchEnd::Done;

    Run run(settings, warriors, pairs, total);
    if (threadCount == 1)
        return Finish(run, RunOnCallingThread(run, tick, clock != nullptr ? *clock : steadyClock),
                      tallies, fault);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, ThreadStackBytes);
    std::vector<pthread_t> threads;
    threads.reserve(static_cast<size_t>(threadCount));
    // Each thread's battle is made here, before the thread starts: a battle that does not fit
    // ends the starting as a thread that cannot start does, and the run goes on with fewer.
    std::vector<ThreadWork> work(static_cast<size_t>(threadCount));
    int failure = 0;
    bool noMemory = false;
    for (int64_t i = 0; i < threadCount; ++i) {
        ThreadWork& mine = work[static_cast<size_t>(i)];
        mine.run = &run;
        mine.battle = NewBattle();
        if (!mine.battle) {
            noMemory = true;
            failure = ENOMEM;
            break;
        }
        {
            const std::lock_guard<std::mutex> lock(run.mutex);
            ++run.running;
        }
        pthread_t thread;
        failure = pthread_create(&thread, &attributes, BattleThread, &mine);
        if (failure != 0) {
            const std::lock_guard<std::mutex> lock(run.mutex);
            --run.running;
            mine.battle.reset();
            break;
        }
        threads.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    if (threads.empty() && noMemory) throw BattleMemoryError();
    if (threads.empty()) {
        if (error != nullptr)
            *error = std::string("cannot start a thread: ") + std::strerror(failure);
        return MatchEnd::NoThread;
    }
    if (failure != 0 && error != nullptr) {
        *error = std::to_string(threads.size()) + " of " + std::to_string(threadCount) +
                 " threads started (" +
                 (noMemory ? std::string("not enough memory for a battle")
                           : std::string(std::strerror(failure))) +
                 "); the run goes on with them";
    }
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(run.mutex);
        while (run.running > 0) {
            run.finished.wait_for(lock, std::chrono::microseconds(TickEvery_us));
            if (!tick || run.running == 0) continue;
            lock.unlock();
            if (!stopped && !tick(run.done.load(std::memory_order_relaxed), total)) {
                stopped = true;
                run.interrupted.store(true, std::memory_order_relaxed);
                run.stop.store(true, std::memory_order_relaxed);
            }
            lock.lock();
        }
    }
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
    return Finish(run, stopped, tallies, fault);
}

}  // namespace sim
