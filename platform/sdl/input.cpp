#include <chrono>
#include <deque>

#include "platform/mouse.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

namespace {

// The window's keys and mouse, one for the program.
struct {
    std::deque<uint8_t> keys;  // raw key bytes from the window, oldest first
    MouseDriver mouse;         // the driver's state, fed by the window's events
    std::chrono::steady_clock::time_point lastPoll;  // when SDL was last asked for events
} input;

// A buffered key raises the keyboard layer's look flag, which the terminal beneath may have
// lowered, so that the next question sees it.
void PushKey(uint8_t byte) {
    input.keys.push_back(byte);
    KeyLookDue();
}
void PushExtended(uint8_t second) {
    input.keys.push_back(0);
    input.keys.push_back(second);
    KeyLookDue();
}

// The keys that give no text, and what the PC keyboard gives for them: 0 and a second code, or
// one byte.
struct KeyBytes {
    SDL_Keycode key;
    uint8_t first;
    uint8_t second;
};
constexpr KeyBytes keyBytes[] = {
    {SDLK_F1, 0, 59},       {SDLK_F2, 0, 60},       {SDLK_F3, 0, 61},     {SDLK_F4, 0, 62},
    {SDLK_F5, 0, 63},       {SDLK_F6, 0, 64},       {SDLK_F7, 0, 65},     {SDLK_F8, 0, 66},
    {SDLK_F9, 0, 67},       {SDLK_F10, 0, 68},      {SDLK_HOME, 0, 71},   {SDLK_UP, 0, 72},
    {SDLK_PAGEUP, 0, 73},   {SDLK_LEFT, 0, 75},     {SDLK_RIGHT, 0, 77},  {SDLK_END, 0, 79},
    {SDLK_DOWN, 0, 80},     {SDLK_PAGEDOWN, 0, 81}, {SDLK_INSERT, 0, 82}, {SDLK_DELETE, 0, 83},
    {SDLK_BACKSPACE, 8, 0}, {SDLK_TAB, 9, 0},       {SDLK_RETURN, 13, 0}, {SDLK_KP_ENTER, 13, 0},
    {SDLK_ESCAPE, 27, 0},
};

void TranslateKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    for (const KeyBytes& bytes : keyBytes) {
        if (bytes.key != code) continue;
        if (bytes.first == 0) return PushExtended(bytes.second);
        return PushKey(bytes.first);
    }
    // Control with a letter gives no text event: its control code, as on the terminal.
    if ((key.keysym.mod & KMOD_CTRL) && code >= SDLK_a && code <= SDLK_z) {
        PushKey(static_cast<uint8_t>(code - SDLK_a + 1));
    }
}

// Typed text arrives as UTF-8; only ASCII has a key byte of its own.
void TranslateText(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<uint8_t>(*c);
        if (byte >= 32 && byte < 127) PushKey(byte);
    }
}

void Pump() {
    if (!VideoStarted()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
}

// The battle loop asks while the look flag is up: on the terminal's 2 ms ticks when the terminal
// is beneath (it lowers the flag between them), else before every cycle. SDL itself is asked at
// most every 1.5 ms, a little less than a tick, so that every tick reaches it.
void PumpNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    if (now - input.lastPoll < std::chrono::microseconds(1500)) return;
    input.lastPoll = now;
    Pump();
    Present(false);
}

bool PreviousKeyWaiting() {
    return state.previousKeyboard != nullptr && state.previousKeyboard->keyWaiting();
}

bool KeyWaiting() {
    if (input.keys.empty()) PumpNowAndThen();
    return !input.keys.empty() || PreviousKeyWaiting();
}

uint8_t ReadChar() {
    for (;;) {
        if (!input.keys.empty()) {
            const uint8_t byte = input.keys.front();
            input.keys.pop_front();
            return byte;
        }
        if (PreviousKeyWaiting()) return state.previousKeyboard->readChar();
        if (state.display.window == nullptr || !state.display.shown) {
            return state.previousKeyboard != nullptr ? state.previousKeyboard->readChar() : 13;
        }
        Present(true);
        // Short waits, so that keys typed in the terminal are seen too.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 10)) HandleEvent(event);
    }
}

KeyboardBackend sdlKeyboard = {KeyWaiting, ReadChar, false};

void MouseCall(MouseRegisters& registers) {
    const int16_t function = registers.ax;
    if (function == 5) PumpNowAndThen();
    ServeMouseCall(input.mouse, registers);
    switch (function) {
        case 1:
        case 2:
            UpdatePointer();
            break;
        case 4:
            if (state.display.window != nullptr && SDL_GetKeyboardFocus() == state.display.window) {
                const FrameView view = WindowView();
                SDL_WarpMouseInWindow(state.display.window,
                                      view.x + input.mouse.x * view.scale + view.scale / 2,
                                      view.y + input.mouse.y * view.scale + view.scale / 2);
            }
            break;
        case 5:
            // The caller polls in a loop while it waits for a click; let the machine breathe.
            if (registers.bx == 0) SDL_Delay(1);
            break;
        default:
            break;
    }
}

const MouseBackend sdlMouse = {MouseCall};

int MouseButton(uint8_t sdlButton) {
    if (sdlButton == SDL_BUTTON_LEFT) return 0;
    if (sdlButton == SDL_BUTTON_RIGHT) return 1;
    return -1;
}

}  // namespace

void HandleEvent(const SDL_Event& event) {
    if (state.display.window == nullptr) return;
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.windowID != SDL_GetWindowID(state.display.window)) return;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // Closing asks the program to stop what it shows; in text mode it also goes away.
                PushKey(27);
                if (!GraphicsActive()) {
                    SDL_HideWindow(state.display.window);
                    state.display.shown = false;
                }
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                state.display.redrawNeeded = true;
                break;
            default:
                break;
        }
        return;
    }
    int16_t x, y;
    switch (event.type) {
        case SDL_KEYDOWN:
            TranslateKeyDown(event.key);
            break;
        case SDL_TEXTINPUT:
            TranslateText(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            WindowToFrame(WindowView(), event.motion.x, event.motion.y, x, y);
            input.mouse.x = x;
            input.mouse.y = y;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A click on the last picture while the program is in text mode means nothing to it.
            if (!GraphicsActive()) break;
            WindowToFrame(WindowView(), event.button.x, event.button.y, x, y);
            MouseButtonDown(input.mouse, MouseButton(event.button.button), x, y);
            break;
        case SDL_MOUSEBUTTONUP:
            MouseButtonUp(input.mouse, MouseButton(event.button.button));
            break;
        default:
            break;
    }
}

// While the window is up it takes typed text, and somebody is there to press keys.
void StartWindowInput() {
    SDL_StartTextInput();
    sdlKeyboard.interactive = true;
}

// The pointer shows over the window in text mode, and in graphics mode when the driver shows it.
void UpdatePointer() {
    if (state.display.window == nullptr) return;
    SDL_ShowCursor(input.mouse.visible || !GraphicsActive() ? SDL_ENABLE : SDL_DISABLE);
}

void InstallInput() {
    input.keys.clear();
    input.mouse = MouseDriver{};
    sdlKeyboard.interactive =
        state.previousKeyboard != nullptr && state.previousKeyboard->interactive;
    UseKeyboard(&sdlKeyboard);
    UseMouse(&sdlMouse);
}

}  // namespace platform::sdl
