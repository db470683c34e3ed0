/*
 * Stands in for a display: calls on the backend are counted in one shared log, and nothing is
 * drawn.
 */
#include "platform/virtual/frame.h"

#include "platform/graphics.h"

namespace platform {

namespace {

VirtualGraphicsLog graphicsLog;

bool Open() {
    ++graphicsLog.opens;
    graphicsLog.shown = true;
    return true;
}
bool Unavailable() {
    return false;
}
void Close() {
    ++graphicsLog.closes;
}
void Present() {}
void Hide() {
    ++graphicsLog.hides;
    graphicsLog.shown = false;
}
void SetTitle(const char* title) {
    graphicsLog.title = title;
}
void Shutdown() {
    ++graphicsLog.shutdowns;
    graphicsLog.shown = false;
}

const GraphicsBackend memoryGraphics = {Open, Close, Present, Hide, SetTitle, Shutdown};
// Only the open differs: it fails and is not counted, so `opens` stays 0.
const GraphicsBackend noDisplay = {Unavailable, Close, Present, Hide, SetTitle, Shutdown};

}  // namespace

void UseVirtualGraphics(bool available) {
    // Detached before the log is emptied, so that calls the old backend gets on removal stay out
    // of the new log.
    UseGraphics(nullptr);
    graphicsLog = VirtualGraphicsLog{};
    UseGraphics(available ? &memoryGraphics : &noDisplay);
}

const VirtualGraphicsLog& VirtualGraphics() {
    return graphicsLog;
}

}  // namespace platform
