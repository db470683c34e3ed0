// A small program that shows a known picture in the SDL window, feeds the window a few keys and
// clicks from inside, and saves what the window shows, for the window test to check.
//   graphics_demo SHOT.png SHOT_RESIZED.png   under a display
//   graphics_demo --no-graphics                expects InitGraph to fail
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/speaker.h"

namespace {

// A terminal with one key typed in it.
bool terminalKeyLeft = true;
bool TerminalKeyWaiting() {
    return terminalKeyLeft;
}
uint8_t TerminalReadChar() {
    terminalKeyLeft = false;
    return 'z';
}
const platform::KeyboardBackend terminal = {TerminalKeyWaiting, TerminalReadChar, true};

void DrawPicture() {
    using namespace platform;
    SetFillStyle(SolidFill, Blue);
    Bar(10, 10, 99, 59);
    SetColor(Yellow);
    Line(0, 479, 639, 0);
    SetColor(White);
    Rectangle(3, 28, 605, 246);
    SetTextJustify(LeftText, TopText);
    OutTextXY(200, 100, "\xDB");
    PutPixel(639, 479, LightRed);
}

void PushKey(SDL_Keycode code) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = platform::GraphicsWindowId();
    event.key.keysym.sym = code;
    SDL_PushEvent(&event);
}

void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = platform::GraphicsWindowId();
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void PushClick(int x, int y) {
    SDL_Event event{};
    event.button.windowID = platform::GraphicsWindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    event.type = SDL_MOUSEBUTTONDOWN;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&event);
}

void PushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = platform::GraphicsWindowId();
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    alarm(60);  // a hung window system must not hang the test run
    UseSdlPlatform(&terminal);
    SetGraphicsTitle("korvex demo");
    if (argc == 2 && std::strcmp(argv[1], "--no-graphics") == 0) {
        const int16_t result = InitGraph();
        std::printf("result %d window %u error %s\n", result, GraphicsWindowId(),
                    GraphicsError().empty() ? "(none)" : "given");
        ShutdownGraphics();
        return result == GrOk ? 1 : 0;
    }
    if (argc != 3) return 2;
    if (InitGraph() != GrOk) {
        std::printf("no graphics: %s\n", GraphicsError().c_str());
        return 3;
    }
    const uint32_t firstWindow = GraphicsWindowId();
    CloseGraph();
    HideGraphicsWindow();
    if (InitGraph() != GrOk) return 3;
    std::printf("window %s\n", GraphicsWindowId() == firstWindow ? "kept" : "new");
    DrawPicture();

    // Keys and clicks, with a 2 x scaled window: click at the centre of frame pixels.
    PushKey(SDLK_F1);
    PushText("a");
    PushKey(SDLK_UP);
    PushKey(SDLK_F10);
    PushKey(SDLK_BACKSPACE);
    PushClick(2 * 100 + 1, 2 * 50 + 1);
    PushClick(2 * 300 + 1, 2 * 200 + 1);
    PushClose();
    std::printf("keys");
    for (int i = 0; i < 10; ++i)
        std::printf(" %d", ReadKeyChar());
    std::printf("\n");
    MouseRegisters press;
    press.ax = 5;
    MouseInterrupt(press);
    MouseRegisters again;
    again.ax = 5;
    MouseInterrupt(again);
    std::printf("mouse %d %d %d %d\n", press.bx, press.cx, press.dx, again.bx);

    Sound(300);
    Delay(20);
    NoSound();
    std::printf("audio %s\n", SdlAudioOpen() ? "sdl" : "fallback");

    if (!SaveWindowPng(argv[1])) return 4;
    SDL_SetWindowSize(SDL_GetWindowFromID(GraphicsWindowId()), 1400, 1000);
    SDL_PumpEvents();
    if (!SaveWindowPng(argv[2])) return 4;
    CloseGraph();
    ShutdownGraphics();
    return 0;
}
