// A small program on the terminal backend for the end-to-end test: a menu line, a field, a number
// prompt, the file picker and a child program that borrows the terminal.
//   tui_demo            the menu
//   tui_demo fatal      a run-time error after the first key
//   tui_demo PIDFILE    the menu, with the process id written to PIDFILE first
//   tui_demo keywaiting the cost of asking whether a key is waiting, as the battle loop does
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"
#include "platform/terminal/terminal.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/picker.h"
#include "tui/windows.h"

namespace {

void RunChild() {
    platform::SuspendScreen();
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", "echo child-is-running; read line",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    platform::ResumeScreen();
}

int MeasureKeyWaiting() {
    platform::StartTerminal();
    constexpr long calls = 500'000'000;
    long waiting = 0;
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
        waiting += platform::KeyWaiting();
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    platform::StopTerminal();
    std::fprintf(stderr, "KeyWaiting: %.2f ns a call (%ld of %ld saw a key)\n", ns.count() / calls,
                 waiting, calls);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool fatal = argc > 1 && std::strcmp(argv[1], "fatal") == 0;
    if (argc > 1 && !fatal) {
        if (FILE* f = std::fopen(argv[1], "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "keywaiting") == 0) return MeasureKeyWaiting();
    platform::StartTerminal();
    tui::InitWindows();
    tui::InitPickDir();
    tui::menus.insertMode = true;
    tui::SetColors(15, 0, 0);
    platform::ClearScreen();
    tui::menus.statusRow = 1;
    tui::ShowStatus("!tui demo");
    tui::menus.statusRow = 24;
    std::string text, picked;
    int32_t number = 0;
    for (;;) {
        uint8_t k = tui::MenuBar(" Edit Number Pick Child Quit");
        if (fatal) platform::RuntimeError(platform::FileNotFound, "File not found", "x.red");
        if (k == 'e') {
            tui::WriteAt(1, 5, "text: ");
            tui::EditLine(text, tui::CharSet(), 7, 5, 20);
            text = tui::TrimRight(text);
        } else if (k == 'n') {
            number = tui::AskNumber("Number : ", number);
            tui::WriteAt(1, 6, "number: " + std::to_string(number) + "      ");
        } else if (k == 'p') {
            platform::ClearScreen();
            tui::PickFile(picked, "*.red");
            tui::WriteAt(1, 7, "picked: " + picked);
        } else if (k == 'c') {
            RunChild();
        } else if (k == 'q' || k == tui::KeyEsc) {
            break;
        }
    }
    platform::StopTerminal();
    std::printf("demo done: text=%s number=%d picked=%s\n", text.c_str(), number, picked.c_str());
    return 0;
}
