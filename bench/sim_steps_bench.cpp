// Instruction steps per second of the display-off automatic run on one thread: two imps for whole
// battles, and every pair of the example warriors at random places.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "asm/assembler.h"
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

std::string WriteWarrior(const std::string& folder, const Warrior& warrior) {
    const std::string path = folder + "/" + warrior.name + ".rec";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(warrior.lines, file);
    std::fclose(file);
    return path;
}

// A plain array, so that it is still there when the folder is removed at exit.
char folder[] = "/tmp/korvex-bench-XXXXXX";

std::string Folder() {
    static const bool made = [] {
        if (mkdtemp(folder) == nullptr) std::exit(1);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)made;
    return folder;
}

// The example warriors, assembled into the bench's folder.
std::vector<std::string> Examples() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(KORVEX_EXAMPLES)) {
        if (entry.path().extension() != ".red") continue;
        const std::string copy = Folder() + "/" + entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        int16_t lines = 0;
        assembler::ListingEnabled = false;
        assembler::AssembleWarrior(copy, lines);
        if (assembler::AssemblyOk) files.push_back(assembler::AssembledName(copy));
    }
    std::sort(files.begin(), files.end());
    return files;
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
    const std::vector<std::string> files = Examples();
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
