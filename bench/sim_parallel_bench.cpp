// How the headless run scales with -j: the same battles on one thread and on every processor,
// through the command line's own entry, timed by the wall clock. Prints steps per second for each
// and the speed-up against the processor count (the aim: at least 0.7 times the count).
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/headless_timing.h"

namespace {

using bench::Median;

double RunSeconds(const std::string& a, const std::string& b, int rounds, int threads) {
    return bench::HeadlessSeconds({"-r", std::to_string(rounds), "-j", std::to_string(threads),
                                   "--seed", "7", "-F", "4000", a, b});
}

}  // namespace

int main() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    const int processors = CPU_COUNT(&set);
    const std::string imp = std::string(KORVEX_EXAMPLES) + "/imp.red";
    // Two imps never meet, so every battle runs its full 80000 cycles: equal work per battle.
    // Enough battles per thread that starting the threads and loading the warriors, which take
    // a few milliseconds, do not pass for poor scaling.
    const int rounds = processors * 200;
    const double steps = 2.0 * 80000 * rounds;
    std::vector<double> one, all;
    for (int run = 0; run < 5; ++run) {
        one.push_back(RunSeconds(imp, imp, rounds, 1));
        all.push_back(RunSeconds(imp, imp, rounds, processors));
    }
    const double t1 = Median(one);
    const double tn = Median(all);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("sim_parallel_bench: %d battles of two imps, medians of 5 runs, load %.2f\n",
                rounds, load[0]);
    std::printf("  -j 1:  %.3f s  %.1f M steps/s\n", t1, steps / t1 / 1e6);
    std::printf("  -j %d: %.3f s  %.1f M steps/s\n", processors, tn, steps / tn / 1e6);
    std::printf("  speed-up %.2f on %d processors (%.2f of linear; aim 0.70)\n", t1 / tn,
                processors, t1 / tn / processors);
    return 0;
}
