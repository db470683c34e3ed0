/*
 * Starts child programs and captures what they print, and supplies the paths, temporary folders
 * and whole-file reads and writes that such tests need. RunProgram prepares environment and
 * arguments, forks with three pipes, then serves all three from one poll loop, since serving them
 * one after another could leave parent and child each waiting on a full pipe. The exit status is
 * collected after that loop, which normally ends when both output pipes have closed.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testsupport {

std::string ProgramPath(std::string_view name) {
    // This build's programs (tests/CMakeLists.txt).
    static const std::pair<std::string_view, const char*> programs[] = {
        {"korvex", KORVEX_PROGRAM}, {"pendrask", PENDRASK_PROGRAM}, {"quilla", QUILLA_PROGRAM}};
    for (const auto& [program, path] : programs)
        if (program == name) return path;
    throw std::invalid_argument("no program " + std::string(name) + " in the suite");
}

std::string ExamplePath(std::string_view name) {
    return std::string(KORVEX_SOURCE_DIR) + "/examples/" + std::string(name);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input,
                         const std::vector<std::string>& env) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");

    // An entry of `env` replaces the inherited one of its name: with both present the child's
    // getenv would find the inherited one first.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // Owns the text that envp points into, so it must not change once envp is filled.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& added : env)
            replaced |= nameOf(added) == nameOf(entry);
        if (!replaced) envStrings.push_back(entry);
    }
    for (const auto& e : env)
        envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The strings are built before the fork, so the child has only system calls to make;
    // allocating there could hang if another thread held the heap's lock.
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // A copy of the input pipe's write end left open here would keep the child from ever
        // seeing end of input.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        // _exit leaves the parent's copied output buffers unflushed. 126 stands for a folder that
        // can't be entered, 127 for a program that can't be started.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(inPipe[0]);
    // While the parent held a write end, its reads would never reach end of file and the loop
    // would not finish.
    close(outPipe[1]);
    close(errPipe[1]);

    ProgramResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        // The pipe may have less room than the rest of the input needs; a blocking write would
        // then stall the loop and leave the output unread.
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    int outFd = outPipe[0], errFd = errPipe[0];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == inFd) {
                ssize_t w = write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[4096];
            ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == outFd ? result.out : result.err;
            if (r > 0) {
                sink.append(buffer, static_cast<size_t>(r));
            } else {
                close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    // The child may close its outputs before it has read everything. Without this it could wait
    // for more input while waitpid waits for it.
    if (inFd >= 0) close(inFd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvex-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form reports a failure instead of throwing, which a destructor must not do.
    std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
    // A file that can't be opened yields an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace testsupport
