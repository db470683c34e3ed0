#pragma once
// Timing the command line's headless entry inside a benchmark's own process, so that no process
// start-up is counted: one call with its standard output thrown away, and the median of runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/headless/headless.h"

namespace bench {

// The wall-clock seconds of `korvex ARGS...`.
inline double HeadlessSeconds(std::vector<std::string> args) {
    args.insert(args.begin(), "korvex");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    const auto start = std::chrono::steady_clock::now();
    sim::RunHeadless(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    return seconds;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
