// Instruction steps per second of the display-off automatic run on one thread: two imps for whole
// battles, and a mixed set of warriors against each other at random places.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/random.h"
#include "sim/battle.h"
#include "sim/loader.h"
#include "sim/settings.h"
#include "sim/warrior_slot.h"

namespace {

// Assembled warriors written by hand, one instruction per line ("code a b"), closing line last.
struct Warrior {
    const char* name;
    const char* lines;
};

const Warrior imp = {"imp", "16 0 1\n255 1 1\n"};

// A varied field: an imp, a bomber, a stone with a spread step, a paper that splits, a scanner,
// an imp gate, a vampire-style jumper maker and a quick decrementer.
const Warrior mixed[] = {
    imp,
    // dwarf: ADD #4, 3 / MOV 2, @2 / JMP -2 / DAT #0, #0
    {"dwarf", "34 4 3\n18 2 2\n64 -2 0\n0 0 0\n255 1 1\n"},
    // stone: MOV <2, 3 / ADD 3, -1 / JMP -2 / DAT #0, #0 / DAT #-3044, #3044 (spread step)
    {"stone", "19 2 3\n32 3 -1\n64 -2 0\n0 0 0\n0 -3044 3044\n255 1 1\n"},
    // paper: SPL 0 / MOV -1, 0 ... SPL 0, MOV <c, <d copy loop
    {"paper", "160 0 0\n16 -1 5\n160 -2 0\n31 2 4\n71 -1 -2\n0 0 9\n0 0 200\n255 1 1\n"},
    // scanner: ADD #10, 4 / CMP @3, 3 / JMP 3 / JMP -3 / DAT 0 ... / MOV 3, @-4 / JMP -5
    {"scanner", "34 10 4\n130 3 3\n64 3 0\n64 -3 0\n0 0 15\n18 3 -1\n64 -6 0\n0 0 0\n255 1 1\n"},
    // gate keeper: SPL 0 / JMP -1 behind an imp gate: MOV 0, -100 / DJN -1, <-200
    {"gate", "16 0 -100\n119 -1 -200\n160 -2 0\n64 -1 0\n255 3 3\n"},
    // trapper: JMN / SLT mix that walks and bombs with SUB
    {"trapper", "145 5 7000\n48 4 3\n100 -2 0\n86 -3 2\n0 0 100\n0 0 0\n255 1 1\n"},
};

std::string WriteWarrior(const std::string& folder, const Warrior& warrior) {
    const std::string path = folder + "/" + warrior.name + ".rec";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(warrior.lines, file);
    std::fclose(file);
    return path;
}

std::string Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/korvex-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

void UseDefaults() {
    sim::settings = sim::Settings{};
    sim::settings.displayOn = false;
}

// Runs one battle and returns the instruction steps it executed.
int64_t Battle() {
    std::string error;
    if (!sim::PrepareBattle(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    const int64_t before = sim::cyclesExecuted;
    sim::battlesLeft = 1;
    sim::RunBattle();
    return 2 * (sim::cyclesExecuted - before);
}

void BM_TwoImps(benchmark::State& state) {
    UseDefaults();
    sim::warriorSlots[0].assembledName = WriteWarrior(Folder(), imp);
    sim::warriorSlots[1].assembledName = sim::warriorSlots[0].assembledName;
    sim::settings.loadAddress[0] = 0;
    sim::settings.loadAddress[1] = 4000;
    int64_t steps = 0;
    for (auto _ : state)
        steps += Battle();
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoImps)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MixedField(benchmark::State& state) {
    UseDefaults();
    std::vector<std::string> files;
    for (const Warrior& warrior : mixed)
        files.push_back(WriteWarrior(Folder(), warrior));
    platform::SetRandomSeed(1);
    int64_t steps = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i) {
            for (size_t j = 0; j < files.size(); ++j) {
                sim::warriorSlots[0].assembledName = files[i];
                sim::warriorSlots[1].assembledName = files[j];
                steps += Battle();
            }
        }
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixedField)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
