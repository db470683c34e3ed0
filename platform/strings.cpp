/*
 * Byte-wise text helpers that do not depend on the locale: fixed-width fields, ASCII case changes,
 * strict number parsing and escaping of control bytes. Printable and PrintableKeepingTabs share
 * one loop, Shown, and differ only in its tab flag.
 */
#include "platform/strings.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

void PadRight(std::string& s, int16_t n) {
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    s.resize(static_cast<size_t>(n), ' ');
}

std::string TrimRight(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ')
        --end;
    return s.substr(0, end);
}

uint8_t LowerChar(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

std::string UpperStr(const std::string& s) {
    std::string result = s;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return result;
}

namespace {

std::string Shown(std::string_view text, bool keepTabs) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because bytes from 0x80 up could be negative as char and would then pass for
        // control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !(keepTabs && c == '\t')) || byte == 0x7f) {
            // The two hex digits are the byte's halves: 0x1b gives 1 and 11, shown as \x1b.
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

bool ParseWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    // strtoll alone would also take leading blanks; only a sign and digits are a number here.
    const size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Turns away both empty text and a lone sign.
    if (digits == text.size()) return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // In a range of 0 to 255, "256" parses but fails here, before `value` is written.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

std::string Printable(std::string_view text) {
    return Shown(text, false);
}

std::string PrintableKeepingTabs(std::string_view text) {
    return Shown(text, true);
}

}  // namespace platform
