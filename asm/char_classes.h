#pragma once
// The character classes of the source language: single bytes, ASCII letters only.

namespace assembler {

inline bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// What may follow a label name inside a name or a call, so that the name is not replaced there.
inline bool IsNameFollow(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '(';
}
inline bool IsModeChar(char c) {
    return c == '#' || c == '<' || c == '@';
}

}  // namespace assembler
