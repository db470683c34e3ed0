#pragma once
// Text pieces the display's drawings share.
#include <string>

namespace sim {

constexpr char BlockCharacter = '\xDB';  // the solid block, code 219

// 23 solid blocks: drawn in a colour it paints the 184-pixel band behind one line of a listing
// window; in black it erases that band.
inline std::string BlankBar() {
    return std::string(23, BlockCharacter);
}

}  // namespace sim
