#include "platform/mouse.h"

namespace platform {

namespace {
const MouseBackend* mouse = nullptr;  // the driver in use; none until a backend installs one
}

void UseMouse(const MouseBackend* backend) {
    mouse = backend;
}

void MouseInterrupt(MouseRegisters& registers) {
    if (mouse != nullptr) mouse->call(registers);
}

}  // namespace platform
