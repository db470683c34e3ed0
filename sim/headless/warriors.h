#pragma once
// The two warriors of a headless run, read into memory before any battle: sources are assembled
// in memory, assembled files (.rec) read as they stand. Nothing is written anywhere.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/headless/exit_status.h"
#include "sim/loader.h"

namespace sim {

// Fills both images, the first assembled with `defines` (-D). Returns Ok, or the exit status after
// a message: BadUsage for a file that cannot be read or has neither extension, for defines given
// to an assembled file and for a define that names a label; Failed for an assembly error (with
// its listing) or a bad .rec file.
ExitStatus PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2],
                            const std::vector<assembler::Define>& defines = {});

// The message for a define that names an instruction label, when that is why the assembly of
// `source` failed; empty otherwise.
std::string DefineLabelMessage(const std::string& source, const assembler::AssemblyResult& result);

}  // namespace sim
