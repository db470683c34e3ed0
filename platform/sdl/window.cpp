/*
 * Puts the program's palette-indexed frame on screen through one SDL window, renderer and texture,
 * all kept in `state.display`. UseSdlPlatform installs the backend without creating a window;
 * video starts and the window is built when Open first runs. From then on Present copies a changed
 * frame into the texture with Upload, draws it with Render and shows it. SaveWindowPng uses the
 * same two steps to read the pixels back, and Shutdown releases everything.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/png/png_writer.h"
#include "platform/runtime_error.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {

// Points descriptor 2 itself at /dev/null, since the libraries write there directly and not only
// through stdio. The flush comes first so that text already buffered still reaches the real
// standard error. If either descriptor cannot be had, `saved` stays -1, output is left alone and
// the destructor does nothing.
QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    // A close-on-exec duplicate, so a child program does not inherit it.
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved >= 0) dup2(nowhere, STDERR_FILENO);
    close(nowhere);
    state.quietedStandardError = saved;
}

QuietStandardError::~QuietStandardError() {
    if (saved < 0) return;
    // Cleared before the descriptor is closed, so the shared state never names a closed one.
    state.quietedStandardError = -1;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

SharedState state;

namespace {

// Starts SDL's video once. Success and failure are both remembered, so later calls return at once
// without trying again. The hints are set before the subsystem starts because SDL reads some of
// them only then.
bool StartVideo() {
    if (state.videoStarted) return true;
    if (state.videoFailed) return false;
    // The terminal side owns SIGINT and SIGTERM; SDL must not turn them into window events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Without a window system SDL falls back on drivers that draw nowhere a user can see (or take
    // over the console), so a window is only tried where one can appear, unless a driver is chosen.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr) {
        state.videoFailed = true;
        SetGraphicsError("no window system: DISPLAY is not set");
        return false;
    }
    // Lives until the function returns, so it covers the start of video on the failing path as
    // well.
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.videoFailed = true;
        SetGraphicsError(SDL_GetError());
        return false;
    }
    InstallDisplayLostHandler();
    state.videoStarted = true;
    return true;
}

// The largest whole scale whose window fits the desktop with a margin for its decorations.
int InitialScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int margin = 64;
    // The tighter direction decides, and the division rounds down: room for 2.9 frames across and
    // 2.3 down gives scale 2. A desktop smaller than one frame still gives 1.
    return std::max(1,
                    std::min((usable.w - margin) / FrameWidth, (usable.h - margin) / FrameHeight));
}

// Goes from the texture up to the window, because destroying a renderer also frees its textures
// and would leave the texture pointer dangling. The reset to an empty Window makes a second call
// harmless.
void DestroyWindow() {
    if (state.display.texture != nullptr) SDL_DestroyTexture(state.display.texture);
    if (state.display.renderer != nullptr) SDL_DestroyRenderer(state.display.renderer);
    if (state.display.window != nullptr) SDL_DestroyWindow(state.display.window);
    state.display = Window{};
}

// Builds the window hidden; Open shows it. Each step runs only if the one before it succeeded, so
// a null texture at the end stands for a failure anywhere in the chain.
bool CreateWindow() {
    const int scale = InitialScale();
    state.display.window = SDL_CreateWindow(
        GraphicsTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FrameWidth * scale,
        FrameHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (state.display.window != nullptr) {
        SDL_SetWindowMinimumSize(state.display.window, FrameWidth, FrameHeight);
        state.display.renderer = SDL_CreateRenderer(state.display.window, -1, 0);
        if (state.display.renderer == nullptr) {
            state.display.renderer =
                SDL_CreateRenderer(state.display.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (state.display.renderer != nullptr) {
        state.display.texture =
            SDL_CreateTexture(state.display.renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, FrameWidth, FrameHeight);
    }
    if (state.display.texture == nullptr) {
        // Read before DestroyWindow, whose SDL calls could replace the message.
        SetGraphicsError(SDL_GetError());
        DestroyWindow();
        return false;
    }
    return true;
}

// The frame's colours into the texture.
bool Upload() {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(state.display.texture, nullptr, &pixels, &pitch) != 0) return false;
    const uint8_t* frame = FramePixels();
    for (int y = 0; y < FrameHeight; ++y) {
        // Rows are found by `pitch`, in bytes, as SDL may pad them beyond FrameWidth * 4. Each
        // pixel must be written, since a locked texture does not promise its old contents.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        // The mask keeps the index within 16 colours, so 0x1F reads entry 15; the top byte makes
        // the pixel opaque.
        for (int x = 0; x < FrameWidth; ++x)
            row[x] = 0xFF000000u | Palette[frame[x] & 15];
        frame += FrameWidth;
    }
    SDL_UnlockTexture(state.display.texture);
    return true;
}

// Draws the texture into the back buffer, scaled and letterboxed.
void Render() {
    int width, height;
    SDL_GetRendererOutputSize(state.display.renderer, &width, &height);
    const FrameView view = FitFrame(width, height);
    const SDL_Rect target = {view.x, view.y, FrameWidth * view.scale, FrameHeight * view.scale};
    SDL_SetRenderDrawColor(state.display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.display.renderer);
    SDL_RenderCopy(state.display.renderer, state.display.texture, nullptr, &target);
}

// Safe to call repeatedly: an existing window is reused, and it is raised and its input started
// only when it was not shown. A redraw is requested each time, even if the frame has not changed.
bool Open() {
    if (!StartVideo()) return false;
    if (state.display.window == nullptr && !CreateWindow()) return false;
    if (!state.display.shown) {
        SDL_ShowWindow(state.display.window);
        SDL_RaiseWindow(state.display.window);
        state.display.shown = true;
        StartWindowInput();
    }
    state.display.redrawNeeded = true;
    UpdatePointer();
    return true;
}

// Leaves the window and its picture up; Hide is what takes it off the screen.
void Close() {
    UpdatePointer();
}

void PresentNow() {
    Present(true);
}

void Hide() {
    if (state.display.window == nullptr || !state.display.shown) return;
    SDL_HideWindow(state.display.window);
    state.display.shown = false;
}

void SetTitle(const char* title) {
    if (state.display.window != nullptr) SDL_SetWindowTitle(state.display.window, title);
}

// Audio is closed before the lost-display check, so that happens even when the window can no
// longer be touched.
void Shutdown() {
    CloseAudio();
    // With the server gone, closing the window would only ask Xlib for more of the same error.
    if (state.displayLost) return;
    DestroyWindow();
    if (state.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.videoStarted = false;
    SDL_Quit();
}

const GraphicsBackend sdlGraphics = {Open, Close, PresentNow, Hide, SetTitle, Shutdown};

}  // namespace

bool VideoStarted() {
    return state.videoStarted;
}

void Present(bool now) {
    if (state.display.window == nullptr || !state.display.shown) return;
    // Gathered in frameStale so that a change survives the early returns below and is drawn by a
    // later call.
    state.display.frameStale |= TakeFrameChanged();
    if (!state.display.frameStale && !state.display.redrawNeeded) return;
    const uint64_t ticks = SDL_GetTicks64();
    // With the last present at 1000 ms, a call at 1010 returns here and one at 1016 draws.
    if (!now && ticks - state.display.lastPresent < 16) return;
    if (state.display.frameStale && !Upload()) return;
    Render();
    SDL_RenderPresent(state.display.renderer);
    state.display.frameStale = false;
    state.display.redrawNeeded = false;
    state.display.lastPresent = ticks;
}

// Uses the window's size, not the renderer's output size as Render does, because the two can
// differ on high-density displays. Without a window the frame's own size is fitted.
FrameView WindowView() {
    int width = FrameWidth, height = FrameHeight;
    if (state.display.window != nullptr) SDL_GetWindowSize(state.display.window, &width, &height);
    return FitFrame(width, height);
}

}  // namespace platform::sdl

namespace platform {

void UseSdlPlatform(const KeyboardBackend* previous) {
    // Stored before InstallInput, so the keyboard beneath is already known when the window's keys
    // go on top of it.
    sdl::state.previousKeyboard = previous;
    UseGraphics(&sdl::sdlGraphics);
    sdl::InstallInput();
    sdl::InstallAudio();
    AddExitCleanup(ShutdownGraphics);
}

uint32_t GraphicsWindowId() {
    return sdl::state.display.window != nullptr ? SDL_GetWindowID(sdl::state.display.window) : 0;
}

bool SaveWindowPng(const std::string& path) {
    if (sdl::state.display.window == nullptr) return false;
    sdl::Present(true);
    // The back buffer is undefined after a present, so the picture is drawn again to be read.
    sdl::state.display.frameStale |= TakeFrameChanged();
    if (sdl::state.display.frameStale && !sdl::Upload()) return false;
    sdl::state.display.frameStale = false;
    sdl::Render();
    int width, height;
    SDL_GetRendererOutputSize(sdl::state.display.renderer, &width, &height);
    // The cast widens the product before it can overflow an int. Rows are packed without padding,
    // which is why the read below uses a pitch of width * 3.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    const bool read = SDL_RenderReadPixels(sdl::state.display.renderer, nullptr,
                                           SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
    // Shows the redrawn picture whether or not the read succeeded.
    SDL_RenderPresent(sdl::state.display.renderer);
    return read && WritePngRgb(path, width, height, rgb.data());
}

}  // namespace platform
