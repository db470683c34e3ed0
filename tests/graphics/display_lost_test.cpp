// The end when the X server goes away: Xlib's I/O error handler as the SDL backend installs it,
// called as Xlib would call it, in a child of the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/runtime_error.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
// Last: its macros (None, Bool, ...) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace {

void FirstCleanup() {
    std::fputs("clean-up 1\n", stderr);
}
void SecondCleanup() {
    std::fputs("clean-up 2\n", stderr);
}

// The handler the backend installs, left installed.
XIOErrorHandler InstalledHandler() {
    platform::sdl::InstallDisplayLostHandler();
    const XIOErrorHandler handler = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(handler);
    return handler;
}

TEST(DisplayLost, CleanUpsRunThenTheMessageThenStatusOne) {
    const XIOErrorHandler xlibDefault = XSetIOErrorHandler(nullptr);
    const XIOErrorHandler handler = InstalledHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler, xlibDefault);
    const std::string expected = std::string("clean-up 2\nclean-up 1\n") +
                                 program_invocation_short_name +
                                 ": the display connection was lost\n";
    struct Case {
        const char* what;
        bool quiet;  // while SDL's messages are kept off standard error
    } cases[] = {{"standard error open", false}, {"standard error quieted", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                platform::AddExitCleanup(FirstCleanup);
                platform::AddExitCleanup(SecondCleanup);
                platform::AddExitCleanup(FirstCleanup);  // registered once only
                if (c.quiet) {
                    platform::sdl::QuietStandardError quiet;
                    handler(nullptr);
                }
                handler(nullptr);
            },
            testing::ExitedWithCode(1), testing::HasSubstr(expected));
    }
    XSetIOErrorHandler(nullptr);
}

TEST(DisplayLost, ACleanUpTakenOffTheListDoesNotRun) {
    const XIOErrorHandler handler = InstalledHandler();
    EXPECT_EXIT(
        {
            platform::AddExitCleanup(FirstCleanup);
            platform::AddExitCleanup(SecondCleanup);
            platform::RemoveExitCleanup(SecondCleanup);
            handler(nullptr);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("clean-up 1\n"),
                       testing::Not(testing::HasSubstr("clean-up 2")),
                       testing::HasSubstr(": the display connection was lost\n")));
    XSetIOErrorHandler(nullptr);
}

}  // namespace
