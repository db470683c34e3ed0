// Times the bomb-map model against the fast search on the largest core and a common one, and
// checks that both print the same table. Medians of several runs, one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "steps/steps.h"

namespace {

using SearchFunction = void (*)(const steps::SearchArgs&, steps::BestSteps&);

// Leaves in best the table of the last run, so the caller can compare it after timing. runs must
// be at least 1, or the median would index an empty vector.
double MedianSeconds(SearchFunction search, const steps::SearchArgs& args, int runs,
                     steps::BestSteps& best) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        search(args, best);
        // Stands before the second clock reading so that the compiler must produce the table
        // inside the timed span.
        benchmark::DoNotOptimize(best);
        const auto stop = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // With an odd count this is the true middle: 101 runs give index 50, the 51st smallest. An
    // even count would take the upper of the two middle times.
    return seconds[seconds.size() / 2];
}

bool SameTable(const steps::BestSteps& a, const steps::BestSteps& b) {
    for (int i = 0; i < steps::PlaceCount; ++i) {
        // Scores must match bit for bit, not just compare equal: 0.0 and -0.0 count as different,
        // and a NaN matches one with the same bits.
        if (a.places[i].step != b.places[i].step ||
            std::memcmp(&a.places[i].score, &b.places[i].score, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    struct Case {
        steps::SearchArgs args;
        int mapRuns;
    } cases[] = {{{30000, 1, 15000}, 3}, {{8000, 1, 4000}, 5}};
    const int fastRuns = 101;
    bool allSame = true;
    for (const Case& c : cases) {
        steps::BestSteps onMap, fast;
        const double mapSeconds = MedianSeconds(steps::SearchStepsOnMap, c.args, c.mapRuns, onMap);
        const double fastSeconds = MedianSeconds(steps::SearchSteps, c.args, fastRuns, fast);
        const bool same = SameTable(onMap, fast);
        // The tables are compared before this line, so a mismatch in the first case still lets the
        // second be timed and printed; the exit status remembers it.
        allSame = allSame && same;
        std::printf(
            "quilla %d %d: bomb map %.3f s (median of %d), fast %.3f ms (median of %d), "
            "%.0f times faster, tables %s\n",
            c.args.coreSize, c.args.modulo, mapSeconds, c.mapRuns, fastSeconds * 1e3, fastRuns,
            mapSeconds / fastSeconds, same ? "identical" : "DIFFER");
    }
    return allSame ? 0 : 1;
}
