// Instruction steps per second of the display-off automatic run on one thread, for three fixed sets
// of pairs at 8000 cells, 800 tasks and 80000 cycles:
//
// - many-task pairs: the warriors of bench/warriors (a replicator, an SPL bomber, an imp spiral;
//   each runs hundreds of tasks for most of a battle) against each other and against examples;
// - one-task pairs: examples that never split (no SPL in either warrior, so one task each);
// - mixed pairs: every pair of the examples.
//
// Each battle's generator is seeded from its kind, its pair and its number, so every run fights
// the same battles. Before timing, every battle is fought once and its outcome (who won, in which
// cycle the battle ended, the tasks left to each warrior) is folded into one checksum per kind,
// which must equal the one recorded below: this is the guard, since a change to the engine's speed
// must never change what happens in a battle. A guard that fails prints the tally of every pair and
// exits with status 1 without timing anything; the timed runs check their checksums again.
//
//   build/bench/sim_pairs_bench            the guard's summary, then the three benchmarks
//   build/bench/sim_pairs_bench --pairs    also the tally and the mean task counts of every pair
//
// The recorded checksums hold for the warriors as they are and the pair lists below; a change to
// either (not to the engine) means recording the values the failing guard prints.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.h"
#include "sim/assemble_image.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/loader.h"

namespace {

// The default battle: 8000 cells, 800 tasks, 80000 cycles.
constexpr sim::BattleParameters Parameters = sim::DefaultParameters;
constexpr int32_t CycleBudget = Parameters.cycleBudget;
// Task counts are sampled where the display-off run calls its hook, every CountersEvery cycles.
constexpr int Samples = CycleBudget / sim::CountersEvery;
// A warrior keeps many tasks at a sample where it has at least this many.
constexpr int ManyTasks = 100;

// --- The warriors ---

// The warriors by name, each assembled once in memory from examples/ or bench/warriors/.
std::map<std::string, sim::WarriorImage>& Images() {
    static std::map<std::string, sim::WarriorImage> images;
    return images;
}

const sim::WarriorImage& Image(const std::string& name) {
    auto found = Images().find(name);
    if (found != Images().end()) return found->second;
    const char* folders[] = {KORVEX_BENCH_WARRIORS, KORVEX_EXAMPLES};
    for (const char* folder : folders) {
        const std::string source = std::string(folder) + "/" + name + ".red";
        if (!std::filesystem::is_regular_file(source)) continue;
        sim::WarriorBuild build = sim::LoadWarrior(source);
        if (!build.assembly.ok) {
            std::fprintf(stderr, "sim_pairs_bench: %s does not assemble\n", source.c_str());
            std::exit(1);
        }
        if (!build.ok) {
            std::fprintf(stderr, "sim_pairs_bench: %s\n", build.error.c_str());
            std::exit(1);
        }
        return Images().emplace(name, std::move(build.image)).first->second;
    }
    std::fprintf(stderr, "sim_pairs_bench: no warrior %s in %s or %s\n", name.c_str(),
                 KORVEX_BENCH_WARRIORS, KORVEX_EXAMPLES);
    std::exit(1);
}

// --- The pairs ---

struct Pair {
    std::string first;
    std::string second;
    const sim::WarriorImage* images[2];
};

struct Kind {
    const char* name;
    uint64_t seed;
    int battlesPerPair;
    uint64_t recordedChecksum;  // of the outcomes, see Checksum
    std::vector<Pair> pairs;
};

void AddPair(Kind& kind, const std::string& first, const std::string& second) {
    kind.pairs.push_back({first, second, {&Image(first), &Image(second)}});
}

// Every ordered pair of `names`, a warrior against itself included.
void AddEveryPair(Kind& kind, const std::vector<std::string>& names) {
    for (const std::string& first : names)
        for (const std::string& second : names)
            AddPair(kind, first, second);
}

const std::vector<std::string> manyTaskWarriors = {"spore", "hail", "spiral"};
// Opponents of the many-task warriors: bombers, a scanner, a core clear, a replicator and a
// warrior that fills its queue with SPL 0.
const std::vector<std::string> manyTaskOpponents = {"pebble", "lookout", "sweeper", "sprout",
                                                    "drip"};
// No SPL in any of them, so neither warrior of a pair ever has a second task.
const std::vector<std::string> oneTaskWarriors = {"imp",     "pebble", "lookout", "tripwire",
                                                  "sweeper", "fence",  "stitch"};
const std::vector<std::string> examples = {"drip",   "fence",   "imp",     "keeper",
                                           "leech",  "lookout", "pebble",  "ring",
                                           "sprout", "stitch",  "sweeper", "tripwire"};

enum KindIndex { ManyTaskKind, OneTaskKind, MixedKind, KindCount };

std::vector<Kind>& Kinds() {
    static std::vector<Kind> kinds = [] {
        std::vector<Kind> k(KindCount);
        k[ManyTaskKind] = {"many-task pairs", 1, 4, 0x38d37ff174bee9e0ull, {}};
        AddEveryPair(k[ManyTaskKind], manyTaskWarriors);
        for (const std::string& warrior : manyTaskWarriors) {
            for (const std::string& opponent : manyTaskOpponents) {
                AddPair(k[ManyTaskKind], warrior, opponent);
                AddPair(k[ManyTaskKind], opponent, warrior);
            }
        }
        k[OneTaskKind] = {"one-task pairs", 2, 4, 0xb34ca8bccf4d263full, {}};
        AddEveryPair(k[OneTaskKind], oneTaskWarriors);
        k[MixedKind] = {"mixed pairs", 3, 2, 0x74660b3989b6dc7bull, {}};
        AddEveryPair(k[MixedKind], examples);
        return k;
    }();
    return kinds;
}

// --- The battles ---

// Task counts of both warriors at the sample points of the budget: a battle that ended early
// holds its last counts (0 for a warrior that died) for the points it did not reach.
struct TaskSamples {
    int64_t sum[2] = {0, 0};
    int many[2] = {0, 0};  // samples with at least ManyTasks tasks
    int most[2] = {0, 0};
    int taken = 0;

    void Take(const sim::Battle& battle) {
        for (int w = 0; w < 2; ++w) {
            const int count = battle.queues[w].count;
            sum[w] += count;
            many[w] += count >= ManyTasks;
            if (count > most[w]) most[w] = count;
        }
        ++taken;
    }
};

struct NoSamples {
    void Take(const sim::Battle&) {}
};

struct BattleEnd {
    sim::Outcome outcome;
    int64_t cycles;
    int tasks[2];  // left to each warrior
};

// Battle `n` of pair `p` of a kind: seeded, prepared from the images, run with the display off
// to its end and scored.
template <class Sampler>
BattleEnd Fight(sim::Battle& battle, const Kind& kind, size_t p, int n, Sampler& sampler) {
    platform::SetRandomSeed(battle.random,
                            platform::DeriveSeed(kind.seed, p * kind.battlesPerPair + n));
    sim::PrepareBattle(battle, *kind.pairs[p].images[0], *kind.pairs[p].images[1]);
    sim::StartBattle(battle);
    const int64_t before = battle.cyclesExecuted;
    sim::RunDisplayOff(
        battle, [] { return false; }, [&] { sampler.Take(battle); });
    const int64_t cycles = battle.cyclesExecuted - before;
    return {sim::ScoreBattle(battle), cycles, {battle.queues[0].count, battle.queues[1].count}};
}

// FNV-1a over each battle's outcome, its length in cycles and the tasks left to each warrior, in
// the order fought.
struct Checksum {
    uint64_t value = 0xcbf29ce484222325ull;

    void Add(uint64_t x, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            value ^= (x >> (8 * i)) & 0xff;
            value *= 0x100000001b3ull;
        }
    }
    void Add(const BattleEnd& end) {
        Add(static_cast<uint64_t>(end.outcome), 1);
        Add(static_cast<uint64_t>(end.cycles), 4);
        Add(static_cast<uint64_t>(end.tasks[0]), 2);
        Add(static_cast<uint64_t>(end.tasks[1]), 2);
    }
};

std::unique_ptr<sim::Battle> NewBattle() {
    auto battle = std::make_unique<sim::Battle>();
    sim::ConfigureBattle(*battle, Parameters, -1, -1);
    return battle;
}

// --- The guard ---

struct PairReport {
    int wins1 = 0, wins2 = 0, ties = 0, noSurvivor = 0;
    TaskSamples tasks;
};

struct KindReport {
    uint64_t checksum = 0;
    int64_t steps = 0;
    std::vector<PairReport> pairs;
};

KindReport FightAll(const Kind& kind) {
    const auto battle = NewBattle();
    KindReport report;
    Checksum checksum;
    for (size_t p = 0; p < kind.pairs.size(); ++p) {
        PairReport pair;
        for (int n = 0; n < kind.battlesPerPair; ++n) {
            TaskSamples samples;
            const BattleEnd end = Fight(*battle, kind, p, n, samples);
            checksum.Add(end);
            report.steps += 2 * end.cycles;
            switch (end.outcome) {
                case sim::Outcome::Warrior1:
                    ++pair.wins1;
                    break;
                case sim::Outcome::Warrior2:
                    ++pair.wins2;
                    break;
                case sim::Outcome::Tie:
                    ++pair.ties;
                    break;
                default:
                    ++pair.noSurvivor;
                    break;
            }
            for (int w = 0; w < 2; ++w) {
                const int count = end.tasks[w];
                const int missing = Samples - samples.taken;
                pair.tasks.sum[w] += samples.sum[w] + int64_t{missing} * count;
                pair.tasks.many[w] += samples.many[w] + (count >= ManyTasks ? missing : 0);
                pair.tasks.most[w] = std::max({pair.tasks.most[w], samples.most[w], count});
            }
            pair.tasks.taken += Samples;
        }
        report.pairs.push_back(pair);
    }
    report.checksum = checksum.value;
    return report;
}

void PrintPairs(const Kind& kind, const KindReport& report) {
    std::printf(
        "\n%s, %d battles each, seed %llu: wins of each, ties, no survivor; tasks of each "
        "(mean over the budget, most at a sample or the end, share of the budget with %d or "
        "more)\n",
        kind.name, kind.battlesPerPair, static_cast<unsigned long long>(kind.seed), ManyTasks);
    for (size_t p = 0; p < kind.pairs.size(); ++p) {
        const PairReport& r = report.pairs[p];
        const std::string name = kind.pairs[p].first + " - " + kind.pairs[p].second;
        std::printf("  %-20s %2d %2d %2d %2d   ", name.c_str(), r.wins1, r.wins2, r.ties,
                    r.noSurvivor);
        for (int w = 0; w < 2; ++w) {
            std::printf(" %6.1f %3d %3.0f%%", static_cast<double>(r.tasks.sum[w]) / r.tasks.taken,
                        r.tasks.most[w], 100.0 * r.tasks.many[w] / r.tasks.taken);
        }
        std::printf("\n");
    }
    // The same counts by warrior, over every battle it fought in this kind on either side (in the
    // first slot of the samples).
    std::map<std::string, TaskSamples> byWarrior;
    for (size_t p = 0; p < kind.pairs.size(); ++p) {
        const TaskSamples& tasks = report.pairs[p].tasks;
        const std::string* names[2] = {&kind.pairs[p].first, &kind.pairs[p].second};
        for (int w = 0; w < 2; ++w) {
            TaskSamples& total = byWarrior[*names[w]];
            total.sum[0] += tasks.sum[w];
            total.many[0] += tasks.many[w];
            total.most[0] = std::max(total.most[0], tasks.most[w]);
            total.taken += tasks.taken;
        }
    }
    std::printf("  by warrior:\n");
    for (const auto& [name, total] : byWarrior) {
        std::printf("  %-20s                %6.1f %3d %3.0f%%\n", name.c_str(),
                    static_cast<double>(total.sum[0]) / total.taken, total.most[0],
                    100.0 * total.many[0] / total.taken);
    }
}

// Fights every battle once; false when a checksum is not the recorded one.
bool Guard(bool printPairs) {
    bool ok = true;
    for (const Kind& kind : Kinds()) {
        const KindReport report = FightAll(kind);
        const bool same = report.checksum == kind.recordedChecksum;
        std::printf("%-16s %3zu pairs x %d battles, %.1f M steps, checksum 0x%016llx %s\n",
                    kind.name, kind.pairs.size(), kind.battlesPerPair, report.steps / 1e6,
                    static_cast<unsigned long long>(report.checksum),
                    same ? "(guard ok)" : "(GUARD FAILED)");
        if (!same) {
            std::printf("  recorded 0x%016llx: the outcomes of these battles changed\n",
                        static_cast<unsigned long long>(kind.recordedChecksum));
        }
        if (printPairs || !same) PrintPairs(kind, report);
        ok = ok && same;
    }
    std::fflush(stdout);
    return ok;
}

// --- The benchmarks ---

bool timedRunsDiffered = false;

void RunKind(benchmark::State& state, KindIndex index) {
    const Kind& kind = Kinds()[index];
    const auto battle = NewBattle();
    NoSamples none;
    int64_t steps = 0;
    for (auto _ : state) {
        Checksum checksum;
        for (size_t p = 0; p < kind.pairs.size(); ++p) {
            for (int n = 0; n < kind.battlesPerPair; ++n) {
                const BattleEnd end = Fight(*battle, kind, p, n, none);
                checksum.Add(end);
                steps += 2 * end.cycles;
            }
        }
        if (checksum.value != kind.recordedChecksum) {
            timedRunsDiffered = true;
            state.SkipWithError("the outcomes differ from the recorded ones");
            break;
        }
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_ManyTaskPairs(benchmark::State& state) {
    RunKind(state, ManyTaskKind);
}
BENCHMARK(BM_ManyTaskPairs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OneTaskPairs(benchmark::State& state) {
    RunKind(state, OneTaskKind);
}
BENCHMARK(BM_OneTaskPairs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MixedPairs(benchmark::State& state) {
    RunKind(state, MixedKind);
}
BENCHMARK(BM_MixedPairs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    bool printPairs = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0) {
            printPairs = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!Guard(printPairs)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return timedRunsDiffered ? 1 : 0;
}
