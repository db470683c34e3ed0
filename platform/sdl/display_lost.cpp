// The end of the program when the connection to the X server breaks: the window library would
// otherwise end it at once with status 1, leaving the clean-ups undone.
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>

#include "platform/runtime_error.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
// Last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace platform::sdl {

namespace {

// Xlib's I/O error handler. Xlib ends the program itself if a handler returns, so this one never
// does.
int OnDisplayLost(Display*) {
    DisplayConnectionLost();
}

}  // namespace

void InstallDisplayLostHandler() {
    XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace platform::sdl

namespace platform {

void DisplayConnectionLost() {
    // The window went with the server: shutting the graphics down must not talk to it again.
    sdl::state.displayLost = true;
    // The message must reach the user even when the connection broke while SDL's own messages were
    // kept off standard error.
    if (sdl::state.quietedStandardError >= 0) dup2(sdl::state.quietedStandardError, STDERR_FILENO);
    RunExitCleanups();
    std::fprintf(stderr, "%s: the display connection was lost\n", program_invocation_short_name);
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): other threads (the window library's among them) may still be running, and
    // nothing is left to tidy up.
    _exit(1);
}

}  // namespace platform
