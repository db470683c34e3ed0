#pragma once
// A file rewritten whole without ever being half-written: the new contents go to a temporary file
// beside it, which is renamed over it when complete. A failure, a fatal error or a signal on the
// way leaves the old file as it was and no temporary file behind. From the first replacement on,
// SIGXFSZ and SIGPIPE are ignored, so that a write they would end fails and says why.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

struct Replacement {
    // The new contents held in memory for a file that is rewritten in place (in a folder that
    // takes no new files), so that the file is not touched before the commit.
    struct Held {
        char* data = nullptr;
        size_t size = 0;
        int fd = -1;  // the file itself, opened (not truncated) when the replacement began
        ~Held();
    };
    std::FILE* file = nullptr;  // where the new contents go
    std::string target;         // the file replaced: the path given, symbolic links followed
    std::string temporary;      // empty when `file` is the target itself (a device or a pipe)
    std::unique_ptr<Held> held;  // set when the file is rewritten in place
};

// Opens the replacement of `path`. False, with the system's error number, when it cannot be made;
// EEXIST when `path` is the file `protectedPath` (the same file by any name or link), which must
// not be replaced.
bool BeginReplacement(const std::string& path, const std::string& protectedPath,
                      Replacement& replacement, int& error);
// Closes the new contents and renames them into place. False, with the error number, when that
// fails; the old file is then untouched.
bool CommitReplacement(Replacement& replacement, int& error);
// Drops the new contents.
void AbandonReplacement(Replacement& replacement);

// The folder that holds `path`, where a file beside it is made: what comes before its last slash,
// "." for a bare name, "/" for a name at the root.
std::string DirectoryOf(const std::string& path);

// The signals that would end the program held back on this thread while it lives (those of a
// fault aside, which cannot wait), so that a step of two parts, such as making a file and noting
// it for removal, is not cut between them; one that came meanwhile is taken at the end.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace platform
