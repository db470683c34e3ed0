#pragma once
// The statuses the headless command line ends with; RunHeadless returns them to main.

namespace sim {

enum class ExitStatus {
    Ok = 0,
    // A warrior that does not assemble or cannot be read, a warrior left out of a benchmark or
    // tournament, an unknown opcode in a battle, a bad csv file, output that cannot be written,
    // battles that cannot run.
    Failed = 1,
    // Options that do not fit together, and files or folders that cannot be used as named.
    BadUsage = 2,
};

}  // namespace sim
