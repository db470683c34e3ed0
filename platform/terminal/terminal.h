#pragma once
// The terminal backend: shows the screen memory on the terminal with ncursesw and reads its keys.
#include <cstdint>

namespace platform {

// Takes over the terminal and installs the screen, keyboard and speaker backends. Standard input
// and output must be a terminal of at least 80 x 25 characters; otherwise it says so on standard
// error and ends the program with exit status 1. From here on the terminal is given back on every
// way out: a normal end, a run-time error, SIGINT, SIGTERM, SIGHUP, SIGQUIT and a crash.
void StartTerminal();
// Gives the terminal back as it was found; does nothing when it is not taken.
void StopTerminal();

}  // namespace platform
