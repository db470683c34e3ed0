#pragma once
// The built-in 8 x 8 font of the graphics screen: printable ASCII and the solid block (219); every
// other code is blank.
#include <cstdint>

namespace platform {

// Eight rows, top first; bit 7 of a row is its leftmost pixel.
const uint8_t* Glyph(uint8_t code);

}  // namespace platform
