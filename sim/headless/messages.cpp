/*
 * Puts the program's name before each message on standard error and tells a command whether its
 * standard output has been written. The other sources here that include this header send their
 * complaints through Complain.
 */
#include "sim/headless/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/strings.h"

namespace sim {

void Complain(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", platform::Printable(message).c_str());
}

void ComplainOfUsage(const std::string& message) {
    Complain(message + " (korvex --help shows the usage)");
}

bool StandardOutputWritten() {
    static bool said = false;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // The stream's error mark outlasts the write that set it, so an earlier failure gives false
    // even when this flush succeeds.
    if (flushed && !std::ferror(stdout)) return true;
    if (!said) {
        said = true;
        // A write that failed before this flush has left no reason behind.
        Complain(std::string("cannot write the standard output") +
                 (flushed || error == 0 ? "" : std::string(": ") + std::strerror(error)));
    }
    return false;
}

}  // namespace sim
