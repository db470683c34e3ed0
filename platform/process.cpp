/*
 * Finds an executable by name and runs it as a child, blocking until it ends. RunChild resolves
 * the name through FindProgram, builds argv, arranges the signals for both sides, then suspends
 * the screen, spawns, waits and resumes. SplitArguments turns a text into the kind of vector
 * RunChild takes. The signal actions and the screen belong to the whole process, so once RunChild
 * has changed them it puts them back before returning.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/screen.h"

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// readlink adds no terminating zero, so the returned length bounds the string. An empty result
// means the folder is unknown, and FindProgram then skips it.
std::string OwnFolder() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty PATH entry is the current folder; never search it implicitly otherwise.
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (!folder.empty() && IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    std::string own = OwnFolder();
    if (!own.empty() && IsExecutableFile(own + "/" + name)) return own + "/" + name;
    return "";
}

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        // Quotes are ordinary characters here: the text -t "b c" gives three arguments.
        if (i > start) args.push_back(text.substr(start, i - start));
    }
    return args;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     PauseAfter pause) {
    ChildResult result;
    std::string path = FindProgram(program);
    if (path.empty()) return result;

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // The pointers lead into argStrings, so it must be complete before this loop and outlive the
    // spawn; argv[0] is the name as given, not the path found.
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Like system(): while the child owns the terminal, Ctrl+C and Ctrl+\ are the child's.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored before the spawn, so that no key press can end this program in between. An ignored
    // signal stays ignored across exec, hence the defaults set for the child below.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // Ignored while a file is being replaced (see replace_file.h); the child gets them as usual.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    SuspendScreen();
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    if (error == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.started = true;
        // Exit status 3 gives 3; a child ended by SIGKILL (9) gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (pause == PauseAfter::Always || (pause == PauseAfter::OnFailure && result.exitCode != 0))
            result.paused = PauseAfterChild("Press a key to go back.");
    }
    // Also reached when the spawn failed, since the screen was already suspended.
    ResumeScreen();

    posix_spawnattr_destroy(&attributes);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

}  // namespace platform
