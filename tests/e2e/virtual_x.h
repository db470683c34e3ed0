#pragma once
// A private X server for the tests of korvex's window: Xvfb on the first free display number.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace e2e {

// An X server in memory on the first free display number, which it picks and reports itself;
// stopped when the test ends, however it ends.
struct VirtualX {
    pid_t pid = -1;
    std::string display;  // ":N"

    ~VirtualX() { Stop(); }

    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = -1;
    }

    // 1600 x 1200 leaves room for a window of twice the frame's size. Its messages go to `log`.
    // -noreset: by default the server resets whenever its last client leaves, and a client that
    // connects meanwhile is turned away. The tests' short-lived xdotool and xwd clients come and go
    // while korvex opens its window, which then failed now and then; a desktop always has clients.
    bool Start(const std::string& xvfb, const std::string& log, std::string& error) {
        int ready[2];
        if (pipe(ready) != 0) {
            error = "pipe failed";
            return false;
        }
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args = {xvfb, "-displayfd",   fd,          "-screen",
                                         "0",  "1600x1200x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid < 0) {
            error = "fork failed";
            return false;
        }
        if (pid == 0) {
            // Even a test binary that crashes takes its X server with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            if (in >= 0) dup2(in, 0);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd wait = {ready[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
            char c;
            if (read(ready[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(ready[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            error = "Xvfb reported no display: " + testsupport::ReadFile(log);
            return false;
        }
        display = ":" + number;
        return true;
    }
};

}  // namespace e2e
