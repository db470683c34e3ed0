#pragma once
// The Pmars dialect's pieces below the front (asm/pmars_dialect.cpp): its tokens and its integer
// arithmetic. Only asm/ and its tests include this.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace assembler::pmars {

// One token of a line. Operators and other punctuation are Symbols: one character, or one of the
// pairs && || == != <= >=.
struct Token {
    enum Kind : uint8_t { Number, Name, Symbol, Unknown };
    Kind kind = Unknown;
    std::string text;
    int column = 0;        // 1-based, in the source line the token comes from
    bool glued = false;    // no blank between this token and the one before it
    uint64_t number = 0;   // a Number's value; a run of digits beyond 64 bits keeps the low bits
    int define = -1;       // the define whose text it comes from (its index); -1: the source's
};
using Tokens = std::vector<Token>;

// The tokens of a line's text (comment already removed); `firstColumn` is the column of text[0].
Tokens Tokenize(std::string_view text, int firstColumn = 1);
// The tokens as text, a blank wherever the source had one between them.
std::string TokenText(const Tokens& tokens, size_t begin = 0, size_t end = SIZE_MAX);

// "unknown character 'c'" for an Unknown token, a byte that is no printable ASCII as \xNN.
std::string UnknownCharacterText(std::string_view text);

// Why an expression has no value: the words and the token at fault (its column).
struct ExpressionError {
    std::string reason;
    int column = 0;
    int define = -1;  // the token's define, when a token is at fault
};

// Gives a name its value, or false when it has none (the evaluation then fails naming it).
using NameValue = std::function<bool(const Token& name, int64_t& value)>;

// The value of tokens[begin, end) as 64-bit integers: unary - + !, then * / %, + -, comparisons,
// && and ||, where a run of + - * / % groups as the hills' simulator groups it (a-b*c+d is
// a-(b*c+d)). False with the error when the tokens are no expression, a name has no value or a
// division is by 0.
bool EvaluateTokens(const Tokens& tokens, size_t begin, size_t end, const NameValue& nameValue,
                    int64_t& value, ExpressionError& error);

}  // namespace assembler::pmars
