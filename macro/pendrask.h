#pragma once
// The pendrask command: "pendrask infile.ext [ outfile.ext ]", or "pendrask --help" (also -h) and
// "pendrask --version" alone.
namespace macro {

// Exit codes of a run that does not end with a run-time error.
enum ExitCode : int {
    Success = 0,
    NoArgument = 1,
    InputNotOpened = 2,
    BadCount = 3,
    OutputIsInput = 4,
};

int RunPendrask(int argc, char** argv);

}  // namespace macro
