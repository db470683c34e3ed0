#pragma once
// The quilla command line: arguments, texts and the result table.
#include <iosfwd>
#include <string>

#include "steps/steps.h"

namespace steps {

enum class Command { Usage, Version, Search, Error };

struct Invocation {
    Command command = Command::Usage;
    SearchArgs args;
    std::string error;  // for Command::Error: one line naming the argument and its allowed range
};

// argv[0] is the program's name; arguments after the third are ignored. Fewer than two arguments
// ask for the usage (so do --help and -h), except a lone --version.
Invocation ParseCommandLine(int argc, const char* const* argv);

// The step, then the score with 5 decimals right-aligned in 20 characters.
std::string FormatPlace(const Place& place);

// Runs the whole program: the usage text (exit 0), the version line (exit 0), an error with the
// usage text (exit 2), or the banner, the search and the table (exit 0).
int RunQuilla(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace steps
