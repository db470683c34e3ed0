#include "platform/replace_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/runtime_error.h"

namespace platform {

Replacement::Held::~Held() {
    if (fd >= 0) close(fd);
    std::free(data);
}

namespace {

// The temporary file in the making, as a plain array so that a signal handler can remove it.
char pendingPath[4096] = "";

void RemovePending() {
    if (pendingPath[0] != '\0') unlink(pendingPath);
    pendingPath[0] = '\0';
}

void RemovePendingAndRaise(int signalNumber) {
    RemovePending();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Every signal whose default action ends the program (SIGKILL and SIGSTOP aside, which cannot be
// taken), the real-time ones included.
std::vector<int> EndingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,  SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM,  SIGXCPU,
                                SIGPROF, SIGSYS,  SIGIO,   SIGVTALRM, SIGPWR,  SIGSTKFLT};
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        signals.push_back(signalNumber);
    return signals;
}

bool HasDefaultAction(int signalNumber) {
    struct sigaction current = {};
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
           (current.sa_flags & SA_SIGINFO) == 0;
}

// Once per program: a fatal error removes the temporary file, and so do the signals that would
// end the program where nobody else has taken them (the terminal backend takes some and runs the
// exit clean-ups itself). A file too large for the limit (SIGXFSZ) and a pipe with no reader
// (SIGPIPE, standard error on a closed pipe) are ignored instead, so that the write fails and
// says why.
void GuardPending() {
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    AddExitCleanup(RemovePending);
    for (int signalNumber : EndingSignals()) {
        if (!HasDefaultAction(signalNumber)) continue;
        struct sigaction action = {};
        action.sa_handler = RemovePendingAndRaise;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
    for (int signalNumber : {SIGXFSZ, SIGPIPE}) {
        if (!HasDefaultAction(signalNumber)) continue;
        struct sigaction action = {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}

// Where a chain of symbolic links ends whose last link points at nothing yet: the name the new
// file takes. False, with ELOOP, for a chain that goes round.
bool DanglingTarget(std::string path, std::string& target, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        char link[4096];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length < 0 || length == sizeof link) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string next(link, static_cast<size_t>(length));
        path = next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    error = ELOOP;
    return false;
}

// The file itself opened for writing, for a device or a pipe, which cannot be renamed over.
bool OpenInPlace(const std::string& path, Replacement& replacement, int& error) {
    replacement.file = std::fopen(path.c_str(), "wb");
    if (replacement.file == nullptr) error = errno;
    return replacement.file != nullptr;
}

// A regular file in a folder that takes no new files: it is opened for writing now, so that a file
// that may not be written fails before the run, but it is neither truncated nor written until the
// commit; the new contents wait in memory.
bool HoldInPlace(const std::string& path, Replacement& replacement, int& error) {
    auto held = std::make_unique<Replacement::Held>();
    held->fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (held->fd < 0) {
        error = errno;
        return false;
    }
    replacement.file = open_memstream(&held->data, &held->size);
    if (replacement.file == nullptr) {
        error = errno;
        return false;
    }
    replacement.held = std::move(held);
    return true;
}

bool WriteAll(int fd, const char* data, size_t size, int& error) {
    while (size > 0) {
        const ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            error = errno;
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}


// Writes the held contents over the file and cuts it to their length, with the signals that would
// end the program held back meanwhile, so that they do not leave it half-written.
bool WriteHeld(Replacement::Held& held, int& error) {
    const SignalsHeld signalsHeld;
    bool ok = lseek(held.fd, 0, SEEK_SET) == 0;
    if (!ok) error = errno;
    ok = ok && WriteAll(held.fd, held.data, held.size, error);
    if (ok && ftruncate(held.fd, static_cast<off_t>(held.size)) != 0) {
        error = errno;
        ok = false;
    }
    if (close(held.fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    held.fd = -1;
    return ok;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

SignalsHeld::SignalsHeld() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigdelset(&blocked, signalNumber);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool BeginReplacement(const std::string& path, const std::string& protectedPath,
                      Replacement& replacement, int& error) {
    replacement = Replacement{};
    replacement.target = path;
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        struct stat guarded {};
        if (stat(protectedPath.c_str(), &guarded) == 0 && guarded.st_dev == existing.st_dev &&
            guarded.st_ino == existing.st_ino) {
            error = EEXIST;
            return false;
        }
        if (S_ISDIR(existing.st_mode)) {
            error = EISDIR;
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe cannot be replaced by renaming; it is written in place.
            return OpenInPlace(path, replacement, error);
        }
        // Renaming would replace even a file that may not be written; refuse it as writing would.
        if (access(path.c_str(), W_OK) != 0) {
            error = errno;
            return false;
        }
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            replacement.target = resolved;
            std::free(resolved);
        }
        mode = existing.st_mode & 0777;
    } else if (errno == ELOOP) {
        error = ELOOP;
        return false;
    } else if (errno == ENOENT && !DanglingTarget(path, replacement.target, error)) {
        return false;
    }
    std::string temporary = DirectoryOf(replacement.target) + "/.korvex-XXXXXX";
    if (temporary.size() >= sizeof pendingPath) {
        error = ENAMETOOLONG;
        return false;
    }
    GuardPending();
    int fd = -1;
    {
        // A signal between the making of the file and the noting of its name would leave it.
        const SignalsHeld signalsHeld;
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0) std::strcpy(pendingPath, temporary.c_str());
    }
    if (fd < 0) {
        error = errno;
        // A folder that takes no new file may still let its files be rewritten: then the file is
        // written in place, as it always could be, once the new contents are complete.
        if ((error == EACCES || error == EPERM) && S_ISREG(existing.st_mode)) {
            return HoldInPlace(path, replacement, error);
        }
        return false;
    }
    fchmod(fd, mode);
    replacement.file = fdopen(fd, "wb");
    if (replacement.file == nullptr) {
        error = errno;
        close(fd);
        RemovePending();
        return false;
    }
    replacement.temporary = temporary;
    return true;
}

bool CommitReplacement(Replacement& replacement, int& error) {
    std::FILE* file = replacement.file;
    replacement.file = nullptr;
    const bool written = std::fflush(file) == 0;
    if (!written) error = errno;
    if (std::fclose(file) != 0 && written) {
        error = errno;
        RemovePending();
        return false;
    }
    if (!written) {
        RemovePending();
        replacement.held.reset();
        return false;
    }
    if (replacement.held) {
        const bool ok = WriteHeld(*replacement.held, error);
        replacement.held.reset();
        return ok;
    }
    if (replacement.temporary.empty()) return true;
    if (rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
        error = errno;
        RemovePending();
        return false;
    }
    pendingPath[0] = '\0';
    return true;
}

void AbandonReplacement(Replacement& replacement) {
    if (replacement.file != nullptr) std::fclose(replacement.file);
    replacement.file = nullptr;
    replacement.held.reset();
    if (!replacement.temporary.empty()) RemovePending();
}

}  // namespace platform
