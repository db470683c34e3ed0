/*
 * Copies lines from a reader to a writer, unrolling each block between a "for" line and a "rof"
 * line as many times as the "for" line's count says. The count is cut out of the line and parsed
 * first; then the block is gathered whole, because it must be replayed, and written with each
 * "for" inside it replaced by the pass number. Lines outside blocks pass through unchanged.
 */
#include "macro/expand.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace macro {

namespace {

constexpr std::string_view ForWord = "for";
constexpr std::string_view RofWord = "rof";

// Gives -1 both for a character that is no digit and for one too large for the base, such as 'a'
// in base 10.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

void WriteBlock(const std::vector<std::string>& blockLines, int16_t count, LineWriter& out) {
    std::string line;
    // A zero or negative count writes nothing. The int counter can step past 32767, where an
    // int16_t could not end the loop.
    for (int counter = 1; counter <= count; ++counter) {
        std::string counterText = CounterText(counter);
        // The last stored line closed the block and is never written.
        for (size_t i = 0; i + 1 < blockLines.size(); ++i) {
            line = blockLines[i];
            ReplaceFor(line, counterText);
            WriteLine(out, line);
        }
    }
}

}  // namespace

// The result is a view into line, valid only while line is unchanged. A blank rest gives an empty
// view, which ParseCount refuses.
std::string_view CountText(std::string_view line, size_t forPosition) {
    std::string_view text = line.substr(forPosition + ForWord.size());
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Accepts an optional sign, then an optional "$" for hexadecimal: "-$1F" gives -31. On failure
// count keeps its old value.
bool ParseCount(std::string_view countText, int16_t& count) {
    size_t i = 0;
    bool negative = false;
    if (i < countText.size() && (countText[i] == '+' || countText[i] == '-'))
        negative = countText[i++] == '-';
    int base = 10;
    if (i < countText.size() && countText[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == countText.size()) return false;
    constexpr int32_t BeyondRange = 32769;  // saturates long digit strings
    int32_t magnitude = 0;
    for (; i < countText.size(); ++i) {
        int digit = DigitValue(countText[i], base);
        if (digit < 0) return false;
        // Capped at each digit, the product stays within 32769 * 16 + 15, far inside int32_t, and
        // 32769 is out of range with either sign while -32768 still passes.
        magnitude = std::min(magnitude * base + digit, BeyondRange);
    }
    int32_t value = negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) return false;
    count = static_cast<int16_t>(value);
    return true;
}

// Pass 7 becomes "007": as wide as the "for" it replaces, so the line keeps its length.
std::string CounterText(int counter) {
    std::string digits = std::to_string(counter);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits.substr(0, 3);
}

void ReplaceFor(std::string& line, std::string_view counterText) {
    for (size_t p = line.find(ForWord); p != std::string::npos; p = line.find(ForWord, p))
        line.replace(p, ForWord.size(), counterText);
}

bool ExpandLines(LineReader& in, LineWriter& out, std::string& badLine) {
    std::string line;
    std::vector<std::string> blockLines;
    while (ReadLine(in, line, LineLength)) {
        size_t forPosition = line.find(ForWord);
        if (forPosition == std::string::npos) {
            WriteLine(out, line);
            continue;
        }
        int16_t count = 0;
        // On failure, lines already written stay in out.
        if (!ParseCount(CountText(line, forPosition), count)) {
            badLine = line;
            return false;
        }
        // Block lines are not searched for "for" here: blocks do not nest.
        blockLines.clear();
        while (ReadLine(in, line, BlockLineLength)) {
            blockLines.push_back(line);
            if (line.find(RofWord) != std::string::npos) break;
        }
        WriteBlock(blockLines, count, out);
    }
    return true;
}

}  // namespace macro
