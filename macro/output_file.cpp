#include "macro/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "macro/runtime_error.h"

namespace macro {

namespace {

// The output file being written: one per run of the program.
struct {
    std::string name;        // as given, for messages
    std::string targetPath;  // the file the output ends up in, symbolic links followed
    std::string tempPath;    // empty when writing straight to a device or a pipe
    volatile sig_atomic_t tempPending = 0;  // tempPath exists and goes if the run ends early
} outputFile;

// The signals after which the temporary file is removed.
constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void DiscardOutput() {
    if (outputFile.tempPending) unlink(outputFile.tempPath.c_str());
    outputFile.tempPending = 0;
}

void DiscardOutputAndRaise(int signalNumber) {
    DiscardOutput();
    raise(signalNumber);
}

void RemoveOutputOnSignals() {
    struct sigaction action = {};
    action.sa_handler = DiscardOutputAndRaise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : endingSignals)
        sigaction(signalNumber, &action, nullptr);
}

void OutputWriteFailed(int errorNumber) {
    FileError(errorNumber, FileAction::Write, outputFile.name);
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string DefaultOutputName(std::string_view inputName) {
    size_t slash = inputName.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = inputName.rfind('.');
    if (dot == std::string_view::npos || dot < nameStart) dot = inputName.size();
    std::string_view extension = inputName.substr(dot);
    return std::string(inputName.substr(0, dot)) + (extension == ".red" ? ".sed" : ".red");
}

bool IsInputFile(const std::string& outputPath, const std::string& inputName, int inputFd) {
    if (outputPath == inputName) return true;
    struct stat input, output;
    if (fstat(inputFd, &input) != 0 || stat(outputPath.c_str(), &output) != 0) return false;
    return input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

void CreateOutput(const std::string& name, LineWriter& writer) {
    outputFile.name = name;
    outputFile.targetPath = name;
    outputFile.tempPath.clear();
    writer.onWriteError = OutputWriteFailed;
    mode_t mode = NewFileMode();
    struct stat existing;
    if (stat(name.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) FileError(EISDIR, FileAction::Create, name);
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe cannot be replaced by renaming; it is written in place.
            writer.fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (writer.fd < 0) FileError(errno, FileAction::Create, name);
            return;
        }
        // Renaming would replace even a file that may not be written; refuse it as writing would.
        int probe = open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) FileError(errno, FileAction::Create, name);
        close(probe);
        if (char* resolved = realpath(name.c_str(), nullptr)) {
            outputFile.targetPath = resolved;
            std::free(resolved);
        }
        mode = existing.st_mode & 0777;
    }
    outputFile.tempPath = DirectoryOf(outputFile.targetPath) + "/.pendrask-XXXXXX";
    RemoveOutputOnSignals();
    {
        // A signal between the making of the file and its noting for removal would leave it.
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        for (int signalNumber : endingSignals)
            sigaddset(&blocked, signalNumber);
        sigprocmask(SIG_BLOCK, &blocked, &previous);
        writer.fd = mkostemp(outputFile.tempPath.data(), O_CLOEXEC);
        const int error = errno;
        if (writer.fd >= 0) outputFile.tempPending = 1;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (writer.fd < 0) FileError(error, FileAction::Create, name);
    }
    SetRuntimeErrorCleanup(DiscardOutput);
    fchmod(writer.fd, mode);
}

void CloseOutput(LineWriter& writer) {
    FlushLines(writer);
    int fd = writer.fd;
    writer.fd = -1;
    if (close(fd) != 0 && errno != EINTR) FileError(errno, FileAction::Write, outputFile.name);
    if (outputFile.tempPath.empty()) return;
    if (rename(outputFile.tempPath.c_str(), outputFile.targetPath.c_str()) != 0)
        FileError(errno, FileAction::Create, outputFile.name);
    outputFile.tempPending = 0;
    outputFile.tempPath.clear();
}

}  // namespace macro
