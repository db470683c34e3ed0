#pragma once
// The graphics frame kept in memory only, for tests and headless runs; the PNG writer
// (platform/png/) saves it.
#include <cstdint>
#include <string>

namespace platform {

// What the program asked of the window it does not have.
struct VirtualGraphicsLog {
    int opens = 0;
    int closes = 0;
    int hides = 0;
    int shutdowns = 0;
    bool shown = false;  // between an open and a close or hide
    std::string title;
};

// Installs the in-memory backend; with `available` false, InitGraph fails as with no display.
void UseVirtualGraphics(bool available = true);
const VirtualGraphicsLog& VirtualGraphics();

}  // namespace platform
