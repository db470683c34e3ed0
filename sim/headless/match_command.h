#pragma once
// Benchmarks (one warrior against each of a set), tournaments (every pair of a set) and rankings
// of their csv rows, from the command line's options.
#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/match/match.h"

namespace sim {

struct MatchCommand {
    enum class Mode { Bench, Tournament, Rank };
    enum class Format { Text, Csv, Json };
    Mode mode = Mode::Bench;
    std::vector<std::string> names;  // warrior files and folders, or csv files, as given
    MatchSettings settings;          // rounds and seed filled in
    bool self = false;               // a tournament also pairs each warrior with itself
    Format format = Format::Text;
    std::string output;  // empty: standard output
    int64_t shard = 0;   // with shards > 0: only the pairs whose number is shard modulo shards
    int64_t shards = 0;
    std::vector<assembler::Define> defines;  // -D, for the benchmark's warrior
};

// Runs the command and returns the exit status: 0; 1 when a warrior was left out, a csv file is
// bad or the output cannot be written; 2 for a file or folder that cannot be used as named, and
// for a define that names a label of the benchmark's warrior.
int RunMatchCommand(const MatchCommand& command);

}  // namespace sim
