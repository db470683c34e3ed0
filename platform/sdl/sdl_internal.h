#pragma once
// State shared by the files of the SDL backend. Nothing outside platform/sdl/ sees SDL types.
#include <SDL.h>

#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace platform::sdl {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool shown = false;
    bool frameStale = false;    // the frame changed since it was last shown
    bool redrawNeeded = false;  // the window lost its picture (exposed, resized)
    uint64_t lastPresent = 0;   // SDL ticks, ms
};

// The state the files of the backend share, one for the program (audio.cpp and input.cpp keep
// their own beside it).
struct SharedState {
    Window display;             // emptied when the window is destroyed
    bool videoStarted = false;  // SDL's video subsystem runs
    bool videoFailed = false;   // tried once; a missing display does not appear later
    // The keyboard beneath the window's (the terminal's, which keeps counting); nullptr: none.
    const KeyboardBackend* previousKeyboard = nullptr;
    // Standard error as it was before the QuietStandardError alive now; -1 while none is.
    int quietedStandardError = -1;
    // Set once the connection to the X server has broken: nothing may be asked of the window then.
    bool displayLost = false;
};
extern SharedState state;

// While it lives, the messages that SDL and the libraries under it (display servers, sound
// systems) write on standard error go nowhere: they would land in the middle of the text screen.
struct QuietStandardError {
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    int saved = -1;
};

// Makes DisplayConnectionLost Xlib's I/O error handler (done once SDL has started its video, so
// that no handler of SDL's replaces it).
void InstallDisplayLostHandler();

bool VideoStarted();
// Shows the frame if it changed or the window needs it; unless `now`, at most every 16 ms.
void Present(bool now);
// Where the frame sits in the window, in window coordinates (those of mouse events).
FrameView WindowView();
void HandleEvent(const SDL_Event& event);
void StartWindowInput();
void UpdatePointer();
void InstallInput();
void InstallAudio();
void CloseAudio();

}  // namespace platform::sdl
