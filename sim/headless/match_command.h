#pragma once
// Benchmarks (one warrior against each of a set), tournaments (every pair of a set) and rankings
// of their csv rows, from the command line's options.
#include "sim/headless/command_line.h"
#include "sim/headless/exit_status.h"

namespace sim {

// Runs a command of mode Bench, Tournament or Rank, its rounds and seed filled in, and returns the
// exit status: Ok; Failed when a warrior was left out, a csv file is bad or the output cannot be
// written; BadUsage for a file or folder that cannot be used as named, and for a define that
// names a label of the benchmark's warrior.
ExitStatus RunMatchCommand(const Command& command);

}  // namespace sim
