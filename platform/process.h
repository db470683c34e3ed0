#pragma once
// Child programs (the editor, the macro command, Execute): started directly, never through a
// shell, and waited for. The screen backend hands the terminal over while the child runs.
#include <string>
#include <vector>

namespace platform {

struct ChildResult {
    bool started = false;  // false: no such program, or it could not be executed
    int exitCode = 0;      // the child's exit status; 128 + signal when a signal ended it
    bool paused = false;   // the user has read the child's output and pressed a key
};

// Whether to wait for a key after the child, while its output is still on the terminal.
enum class PauseAfter {
    Never,
    Always,
    OnFailure,  // only after a non-zero exit code
};

// Where a program name leads: a name with a "/" is taken as it is; otherwise the first match on
// PATH, then the folder of the running program. Empty when nothing executable is found.
std::string FindProgram(const std::string& name);

// Runs `program` with `args` (argv[1] onwards) and waits for it, the terminal handed to it
// meanwhile; then pauses as asked (where the screen backend can, see PauseAfterChild).
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     PauseAfter pause = PauseAfter::Never);

// Splits a parameter text at blanks into arguments; runs of blanks separate like one.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace platform
