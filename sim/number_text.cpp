/*
 * Keeps no state between calls: the caller owns the stream and the token, and collecting a token
 * is separate from judging whether it is a number.
 */
#include "sim/number_text.h"

#include <algorithm>

namespace sim {

namespace {

bool IsSign(char c) {
    return c == '+' || c == '-';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "0", "+0" or "-0": a zero that a further digit makes a leading one.
bool LoneZero(const std::string& token) {
    const size_t sign = !token.empty() && IsSign(token[0]) ? 1 : 0;
    return token.size() == sign + 1 && token.back() == '0';
}

}  // namespace

int GetTextChar(std::FILE* file) {
    int c = std::getc(file);
    if (c == '\r') {
        const int next = std::getc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
        c = '\n';
    }
    return c;
}

void AddToNumberToken(std::string& token, char c, size_t maxLength) {
    // With "-007" the token goes "-", "-0", "-0" again, then "-7", so the zeros use up no room.
    if (IsDigit(c) && LoneZero(token)) token.pop_back();
    if (token.size() < maxLength) token.push_back(c);
}

std::optional<int64_t> ParseSignedDecimal(std::string_view token) {
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && IsSign(token[0])) ++i;
    // An empty token or a lone sign has no digit and is no number.
    if (i == token.size()) return std::nullopt;
    int64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        if (!IsDigit(token[i])) return std::nullopt;
        // Capping at each digit keeps the product small, so a token of whatever length cannot
        // overflow.
        magnitude = std::min(magnitude * 10 + (token[i] - '0'), DecimalMagnitudeMax);
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace sim
