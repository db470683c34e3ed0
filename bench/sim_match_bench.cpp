// What a benchmark run costs over the battles it is made of: pebble against the twelve warriors of
// the benchmark set (examples/bench and ring), 100 battles each, once as one `--bench` and once as
// the twelve pair runs (with --alternate, the benchmark's order), both through the command line's
// own entry in this process, so that neither pays a process start-up. The two alternate, on one
// thread and on every processor; prints the medians, the ratio of the two (the aim: at most 1.05),
// and the speed-up of -j for the benchmark and for one pair run of as many battles.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_timing.h"

namespace {

using bench::HeadlessSeconds;
using bench::Median;

std::vector<std::string> Options(int threads) {
    return {"-r", "100", "--seed", "7", "-j", std::to_string(threads)};
}

}  // namespace

int main() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    const int processors = CPU_COUNT(&set);
    const std::string examples = KORVEX_EXAMPLES;
    const std::string warrior = examples + "/pebble.red";
    std::vector<std::string> opponents;
    for (const auto& entry : std::filesystem::directory_iterator(examples + "/bench"))
        if (entry.path().extension() == ".red") opponents.push_back(entry.path().string());
    std::sort(opponents.begin(), opponents.end());
    opponents.push_back(examples + "/ring.red");

    constexpr int runs = 9;
    std::printf("sim_match_bench: %s against %zu opponents, 100 battles each, medians of %d\n",
                "pebble", opponents.size(), runs);
    double benchSeconds[2] = {0, 0};
    const int threadCounts[2] = {1, processors};
    for (int k = 0; k < 2; ++k) {
        const int threads = threadCounts[k];
        std::vector<double> bench, pairs, ratios;
        for (int run = 0; run < runs; ++run) {
            std::vector<std::string> args = Options(threads);
            args.insert(args.begin(), "--bench");
            args.push_back(warrior);
            args.insert(args.end(), opponents.begin(), opponents.end());
            const double b = HeadlessSeconds(args);
            double p = 0;
            for (const std::string& opponent : opponents) {
                // In the benchmark's order of moves, so that both fight the same battles.
                std::vector<std::string> pair = Options(threads);
                pair.push_back("--alternate");
                pair.push_back(warrior);
                pair.push_back(opponent);
                p += HeadlessSeconds(pair);
            }
            bench.push_back(b);
            pairs.push_back(p);
            ratios.push_back(b / p);
        }
        benchSeconds[k] = Median(bench);
        std::printf(
            "  -j %-3d --bench %.1f ms, %zu pair runs %.1f ms, ratio %.3f (aim 1.05 at most)\n",
            threads, Median(bench) * 1e3, opponents.size(), Median(pairs) * 1e3, Median(ratios));
    }
    // A plain pair run of as many battles, for the speed-up it gets from the same processors.
    std::vector<double> single[2];
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < 2; ++k)
            single[k].push_back(
                HeadlessSeconds({"-r", std::to_string(100 * opponents.size()), "--seed", "7", "-j",
                                 std::to_string(threadCounts[k]), warrior, opponents[0]}));
    std::printf("  speed-up on %d processors: --bench %.2f, one pair run of %zu battles %.2f\n",
                processors, benchSeconds[0] / benchSeconds[1], 100 * opponents.size(),
                Median(single[0]) / Median(single[1]));
    return 0;
}
