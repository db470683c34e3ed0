// Shakes the string operations with arbitrary bytes; they must never fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    std::string t = tui::TrimRight(tui::UpperStr(s));
    tui::PadRight(t, static_cast<int16_t>(size % 300));
    return 0;
}
