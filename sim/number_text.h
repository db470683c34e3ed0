#pragma once
// Numbers as the engine's text files write them (the settings file, assembled warrior files): the
// characters with every kind of line end read alike, a number token collected up to the next
// blank, and the token read as an optionally signed decimal. Each file's reader keeps its own
// rules on top: how long a token may be, which values it takes and what it says about others.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The next character of `file`, with CR LF and a lone CR each read as one line end '\n'; EOF at the
// end. A character read ahead after a lone CR goes back into the stream.
int GetTextChar(std::FILE* file);

// Whether `c` ends a number token: a blank, a tab, a line end or the end of the file.
inline bool EndsNumberToken(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == EOF;
}

// Adds `c` to a number token being collected, which keeps at most `maxLength` characters. A zero
// right after the optional sign is dropped when a further digit follows, as it comes, so the cap
// never cuts a number however many leading zeros it has.
void AddToNumberToken(std::string& token, char c, size_t maxLength);

// The number token that begins with `c` and runs up to the next character that ends one, reading
// on with `next()`; `c` is left holding the character that ended it. Characters beyond
// `maxLength` (leading zeros not counted) are read and dropped.
template <typename NextChar>
std::string ReadNumberToken(int& c, size_t maxLength, NextChar&& next) {
    std::string token;
    while (!EndsNumberToken(c)) {
        AddToNumberToken(token, static_cast<char>(c), maxLength);
        c = next();
    }
    return token;
}

// Magnitudes above this read as it: beyond any range a reader takes (32 bits at most), and far
// from overflowing.
constexpr int64_t DecimalMagnitudeMax = int64_t{1} << 32;

// `token` as a decimal number: an optional '+' or '-', then one digit or more and nothing else.
// Nothing when it is not one; a magnitude above DecimalMagnitudeMax reads as that.
std::optional<int64_t> ParseSignedDecimal(std::string_view token);

}  // namespace sim
