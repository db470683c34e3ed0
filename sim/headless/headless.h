#pragma once
// korvex with arguments: runs without any screen, for scripts and benchmarks.

namespace sim {

// Dispatches the headless command line (argv[1] onwards) and returns the exit status.
int RunHeadless(int argc, char** argv);

}  // namespace sim
