#pragma once
// korvex --hill: a hill's database made or opened, challengers pushed onto it, a member removed,
// and the hill or its history printed.
#include "sim/headless/command_line.h"
#include "sim/headless/exit_status.h"

namespace sim {

// Runs a command of mode Hill and returns the exit status: Ok; Failed when a challenger was left
// out or refused, a battle met an unknown opcode, the file is refused (not a hill, damaged,
// newer, read-only for a push or a remove), the member to remove is unknown or the output cannot
// be written; BadUsage for a setting that differs from the hill's or is out of a hill's range, and
// for files or folders that cannot be used as named.
ExitStatus RunHillCommand(const Command& command);

}  // namespace sim
