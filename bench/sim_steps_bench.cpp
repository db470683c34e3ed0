// Instruction steps per second of the display-off automatic run on one thread: two imps for whole
// battles, and every pair of the example warriors at random places.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/loader.h"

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
        assembler::AssemblyInput input;
        input.sourceName = copy;
        if (assembler::AssembleToFile(input).ok) files.push_back(assembler::AssembledName(copy));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The battle of the interactive program's series with the display off: the assembled files read
// as the battle is prepared, a key looked for before every cycle. Returns the instruction steps
// it executed.
int64_t RunBattle(sim::Battle& battle, const std::string& file1, const std::string& file2) {
    std::string error;
    const std::string files[2] = {file1, file2};
    if (!sim::PrepareBattleFromFiles(battle, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    const int64_t before = battle.cyclesExecuted;
    sim::StartBattle(battle);
    sim::RunDisplayOff(
        battle, [] { return platform::KeyWaiting(); }, [] {});
    sim::ScoreBattle(battle);
    return 2 * (battle.cyclesExecuted - before);
}

void BM_TwoImps(benchmark::State& state) {
    const auto battle = std::make_unique<sim::Battle>();
    sim::ConfigureBattle(*battle, sim::DefaultParameters, 0, 4000);
    const std::string file = WriteWarrior(Folder(), imp);
    int64_t steps = 0;
    for (auto _ : state)
        steps += RunBattle(*battle, file, file);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoImps)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MixedField(benchmark::State& state) {
    const auto battle = std::make_unique<sim::Battle>();
    sim::ConfigureBattle(*battle, sim::DefaultParameters, -1, -1);
    const std::vector<std::string> files = Examples();
    platform::SetRandomSeed(battle->random, 1);
    int64_t steps = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i)
            for (size_t j = 0; j < files.size(); ++j)
                steps += RunBattle(*battle, files[i], files[j]);
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixedField)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
