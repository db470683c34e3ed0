#pragma once
// The SDL platform: the graphics frame in a window, keys and mouse from that window, and the
// speaker's tones through SDL audio. SDL starts only when graphics or sound are first wanted.
#include <cstdint>
#include <string>

#include "platform/keyboard.h"

namespace platform {

// Installs the SDL graphics backend and mouse driver, the window's keys on top of
// `previousKeyboard` (the terminal's, which keeps counting while the window is open; nullptr:
// none), and SDL audio as the speaker, falling back to the speaker installed before when no
// audio device opens.
void UseSdlPlatform(const KeyboardBackend* previousKeyboard);

// The SDL id of the graphics window, 0 while there is none.
uint32_t GraphicsWindowId();
// What the window shows now, letterbox and scaling included, as a PNG file.
bool SaveWindowPng(const std::string& path);
// Whether tones go to an SDL audio device (false: not tried yet, or the fallback speaker).
bool SdlAudioOpen();

// What happens when the connection to the X server breaks (the server ended, or the way to it):
// the exit clean-ups (the terminal given back, and whatever the program registered), then
// "korvex: the display connection was lost" on standard error and the end with status 1.
// Xlib's I/O error handler once the window system has started.
[[noreturn]] void DisplayConnectionLost();

}  // namespace platform
