#pragma once
// The two warriors of a headless run, read into memory before any battle: sources are assembled
// in memory, assembled files (.rec) read as they stand. Nothing is written anywhere.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/assemble_image.h"
#include "sim/headless/exit_status.h"
#include "sim/loader.h"

namespace sim {

// Fills both images, sources read as `reading` says, the first assembled with `defines` (-D); the
// warnings of each assembly are said (ComplainOfWarnings). Returns Ok, or the exit status after a
// message: BadUsage for a file that cannot be read or has neither extension, for defines given to
// an assembled file and for a define that names a label; Failed for an assembly error (with its
// listing) or a bad .rec file.
ExitStatus PrepareHeadlessWarriors(const std::string (&names)[2], WarriorImage (&images)[2],
                                   const std::vector<assembler::Define>& defines = {},
                                   const SourceReading& reading = {});

// Where in `source` a message points: "FILE", "FILE line L" when line > 0, and " column C" after
// the line when column > 0.
std::string SourcePlace(const std::string& source, int line, int column);

// Each warning of the assembly on standard error, in the order found, one line each:
// "korvex: FILE line L column C: warning: TEXT" (SourcePlace); then one for each define the
// source had no use for: "korvex: FILE: warning: -D NAME names nothing in the source".
void ComplainOfWarnings(const std::string& source, const assembler::AssemblyResult& result);

// The warning for an assembled file (.rec) of no instructions, which plays but cannot win:
// "korvex: FILE: warning: the warrior has no instructions" (a source's assembly says it itself).
void ComplainIfEmpty(const std::string& name, const WarriorImage& image);

// "FILE line L: REASON" for a source that did not assemble, as a one-line message gives it; the
// Pmars dialect's failures name the column too ("FILE line L column C: REASON"), the Korvex
// dialect's messages stay without it. A name left undefined is named ("bad expression: 'bmb' is
// not defined"), and so is a define whose value is at fault ("-D step=abc: bad expression").
std::string FailureMessage(const std::string& source, const assembler::AssemblyResult& result,
                           assembler::Dialect dialect);

// The last line of a failed assembly that was listed: "FILE line L: REASON; assembly failed, see
// the listing" (FailureMessage).
std::string ListedFailureMessage(const std::string& source, const assembler::AssemblyResult& result,
                                 assembler::Dialect dialect);

// The message for a define that names an instruction label, when that is why the assembly of
// `source` failed; empty otherwise.
std::string DefineLabelMessage(const std::string& source, const assembler::AssemblyResult& result);

}  // namespace sim
