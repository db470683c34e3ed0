#pragma once
// The for ... rof expansion: a line holding "for" starts a block that runs to the next line
// holding "rof"; the block's lines (without that closing line) are written once per counter value
// from 1 to the count, every "for" in them replaced by the counter as three digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/lines.h"

namespace macro {

constexpr size_t LineLength = 255;      // lines outside blocks are cut to this
constexpr size_t BlockLineLength = 80;  // block lines are stored cut to this

// The count text of a for line whose "for" starts at `forPosition`: what follows it, without the
// blanks (not tabs) around it.
std::string_view CountText(std::string_view line, size_t forPosition);

// A whole 16-bit signed integer: optional sign, then decimal digits or "$" and hex digits.
bool ParseCount(std::string_view countText, int16_t& count);

// The counter as exactly three characters: "001", "012", "123"; of more digits the first three.
std::string CounterText(int counter);

// Replaces every "for" in `line` by the three characters of `counterText`.
void ReplaceFor(std::string& line, std::string_view counterText);

// Copies `in` to `out`, expanding the blocks. At a bad count it stops with false and leaves the
// offending line in `badLine`; what was written before stays written.
bool ExpandLines(LineReader& in, LineWriter& out, std::string& badLine);

}  // namespace macro
