// The Pmars dialect's tokens and its 64-bit integer arithmetic.
#include <cstdio>
#include <cstring>

#include "asm/pmars_dialect.h"

namespace assembler::pmars {

namespace {

// CR counts as a blank, so one left at the end of a line yields no token. A line feed does not
// count and would become an Unknown token.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Digits are left out here, so a name cannot begin with one: "1a" becomes the Number 1 and a glued
// Name "a".
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A lone & or = is still a Symbol through Singles, but a lone | is in neither table and becomes
// Unknown.
constexpr const char* Pairs[] = {"&&", "||", "==", "!=", "<=", ">="};
constexpr const char* Singles = "()/+-%!=<>*#$@{}&,.:";

}  // namespace

Tokens Tokenize(std::string_view text, int firstColumn) {
    Tokens tokens;
    // The start of the text counts as a blank, so the first token is never glued.
    bool blankBefore = true;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlank(c)) {
            blankBefore = true;
            ++i;
            continue;
        }
        Token token;
        token.column = firstColumn + static_cast<int>(i);
        token.glued = !blankBefore && !tokens.empty();
        size_t length = 1;
        if (IsDigit(c)) {
            token.kind = Token::Number;
            while (i + length < text.size() && IsDigit(text[i + length])) ++length;
            // Unsigned arithmetic wraps without undefined behaviour, which is how the low 64 bits
            // survive: 18446744073709551617, which is 2^64 + 1, gives 1.
            for (size_t k = i; k < i + length; ++k)
                token.number = token.number * 10 + static_cast<uint64_t>(text[k] - '0');
        } else if (IsNameStart(c)) {
            token.kind = Token::Name;
            while (i + length < text.size() &&
                   (IsNameStart(text[i + length]) || IsDigit(text[i + length])))
                ++length;
        } else {
            token.kind = Token::Unknown;
            // Pairs are tried before single characters, so "<=" is one token and not "<" followed
            // by "=". At the last byte substr returns one character, which equals no pair.
            for (const char* pair : Pairs)
                if (text.substr(i, 2) == pair) {
                    token.kind = Token::Symbol;
                    length = 2;
                }
            // strchr also finds the terminator of Singles, so without the test for '\0' a zero
            // byte in the source would pass as a Symbol.
            if (token.kind == Token::Unknown && c != '\0' && std::strchr(Singles, c) != nullptr)
                token.kind = Token::Symbol;
        }
        token.text = std::string(text.substr(i, length));
        tokens.push_back(std::move(token));
        i += length;
        blankBefore = false;
    }
    return tokens;
}

std::string TokenText(const Tokens& tokens, size_t begin, size_t end) {
    std::string text;
    for (size_t i = begin; i < tokens.size() && i < end; ++i) {
        // The range's first token gets no blank even if the source had one before it, and a longer
        // run of blanks shrinks to one.
        if (i > begin && !tokens[i].glued) text += ' ';
        text += tokens[i].text;
    }
    return text;
}

std::string UnknownCharacterText(std::string_view text) {
    std::string shown;
    // The unsigned type keeps bytes from 0x80 up positive; a negative char would be widened and
    // print as \xFFFFFFE9 instead of \xE9.
    for (unsigned char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : hex;
    }
    return "unknown character '" + shown + "'";
}

namespace {

// A recursive descent over one expression. Values wrap as 64-bit two's complement numbers do.
struct Parser {
    const Tokens& tokens;
    size_t at;
    size_t end;
    const NameValue& nameValue;
    ExpressionError& error;

    const Token* Peek() const {
        return at < end ? &tokens[at] : nullptr;
    }
    bool PeekSymbol(std::string_view symbol) const {
        const Token* token = Peek();
        return token != nullptr && token->kind == Token::Symbol && token->text == symbol;
    }
    bool Fail(std::string reason, const Token* token) {
        // The first failure wins: callers up the descent only pass false on, and a later Fail
        // cannot replace its reason. The error must therefore come in with an empty reason.
        if (error.reason.empty()) {
            error.reason = std::move(reason);
            error.define = token != nullptr ? token->define : -1;
            // Without a token the fault lies at the end of the range, so the column is the one
            // just after the last token: a final "+" in column 5 gives 6.
            error.column = token != nullptr ? token->column
                           : end > 0        ? tokens[end - 1].column +
                                           static_cast<int>(tokens[end - 1].text.size())
                                            : 0;
        }
        return false;
    }

    // Reads one operand with its signs and leaves `at` on the token after it. Signs recurse into
    // Primary and not into Arithmetic, so they bind tighter than any binary operator: -2*3 is
    // (-2)*3 and !a==b is (!a)==b.
    bool Primary(int64_t& value) {
        const Token* token = Peek();
        if (token == nullptr) return Fail("bad expression", nullptr);
        if (token->kind == Token::Symbol &&
            (token->text == "-" || token->text == "+" || token->text == "!")) {
            ++at;
            if (!Primary(value)) return false;
            // Negating as unsigned keeps the lowest 64-bit value defined: it wraps to itself,
            // where a signed negation would overflow.
            if (token->text == "-") value = static_cast<int64_t>(0 - static_cast<uint64_t>(value));
            if (token->text == "!") value = value == 0 ? 1 : 0;
            return true;
        }
        if (token->kind == Token::Number) {
            // A following number with only blanks between would be read as one number there.
            if (at + 1 < end && tokens[at + 1].kind == Token::Number)
                return Fail("two numbers without an operator", &tokens[at + 1]);
            // A number above the signed range turns negative here: 18446744073709551615 becomes
            // -1.
            value = static_cast<int64_t>(token->number);
            ++at;
            return true;
        }
        if (token->kind == Token::Name) {
            if (!nameValue(*token, value)) return Fail("undefined name '" + token->text + "'", token);
            ++at;
            return true;
        }
        if (PeekSymbol("(")) {
            ++at;
            // Parentheses restart at the lowest level, so comparisons, && and || may stand inside
            // them. The inner call stops at the first token it cannot use, which has to be the
            // closing one.
            if (!Expression(value)) return false;
            if (!PeekSymbol(")")) return Fail("bad expression", Peek());
            ++at;
            return true;
        }
        if (token->kind == Token::Unknown) return Fail(UnknownCharacterText(token->text), token);
        return Fail("bad expression", token);
    }

    // 2 for * / %, 1 for + -, 0 for any other token.
    int ArithmeticLevel() const {
        const Token* token = Peek();
        if (token == nullptr || token->kind != Token::Symbol || token->text.size() != 1) return 0;
        switch (token->text[0]) {
            case '*':
            case '/':
            case '%':
                return 2;
            case '+':
            case '-':
                return 1;
            default:
                return 0;
        }
    }

    // The operands are passed by value because Arithmetic hands in the same variable as `left` and
    // as the result.
    bool Apply(const Token& op, int64_t left, int64_t right, int64_t& value) {
        const uint64_t l = static_cast<uint64_t>(left), r = static_cast<uint64_t>(right);
        switch (op.text[0]) {
            case '+':
                value = static_cast<int64_t>(l + r);
                return true;
            case '-':
                value = static_cast<int64_t>(l - r);
                return true;
            case '*':
                value = static_cast<int64_t>(l * r);
                return true;
            default:
                break;
        }
        // The operator is the token at fault, since the divisor may be a whole group without a
        // single column of its own.
        if (right == 0) return Fail("division by zero", &op);
        // The lowest value divided by -1 overflows, which is undefined for both / and % in C++, so
        // this divisor never reaches the plain operators below.
        if (right == -1) {
            // The one quotient that does not fit wraps; any remainder by -1 is 0.
            value = op.text[0] == '/' ? static_cast<int64_t>(0 - l) : 0;
            return true;
        }
        // Division truncates toward zero and the remainder takes the sign of the left side: -7/2
        // is -3 and -7%2 is -1.
        value = op.text[0] == '/' ? left / right : left % right;
        return true;
    }

    // Operators of at least `floor` after `value`. An operand followed by an operator that binds
    // tighter than the one before it takes every following operator of at least that one's level,
    // by the same rule: a-b*c+d is a-(b*c+d), a-b-c is (a-b)-c.
    bool Arithmetic(int64_t& value, int floor) {
        for (int level = ArithmeticLevel(); level >= floor && level > 0;
             level = ArithmeticLevel()) {
            const Token& op = tokens[at++];
            int64_t right = 0;
            if (!Primary(right)) return false;
            // The recursion's floor is the level of the waiting operator, not the tighter one, so
            // it also takes later operators of that level. In 10-2*3+4 the "-" waits while 2*3+4
            // becomes 10, and the result is 0.
            if (ArithmeticLevel() > level && !Arithmetic(right, level)) return false;
            if (!Apply(op, value, right, value)) return false;
        }
        return true;
    }
    bool Sum(int64_t& value) {
        return Primary(value) && Arithmetic(value, 1);
    }

    // All six comparisons share one level and group from the left, each giving 1 or 0 to the next:
    // 3>2>1 is (3>2)>1, that is 1>1, which is 0.
    bool Comparison(int64_t& value) {
        if (!Sum(value)) return false;
        static constexpr const char* Comparisons[] = {"<", ">", "<=", ">=", "==", "!="};
        for (;;) {
            const Token* token = Peek();
            int which = -1;
            for (int k = 0; k < 6 && token != nullptr && token->kind == Token::Symbol; ++k)
                if (token->text == Comparisons[k]) which = k;
            if (which < 0) return true;
            ++at;
            int64_t right = 0;
            if (!Sum(right)) return false;
            const bool results[] = {value < right,  value > right,  value <= right,
                                    value >= right, value == right, value != right};
            value = results[which] ? 1 : 0;
        }
    }
    // The right side is evaluated even when the left is 0, so 0 && 1/0 still fails with a division
    // by zero. Without any && the value passes through unchanged and is not reduced to 0 or 1.
    bool Conjunction(int64_t& value) {
        if (!Comparison(value)) return false;
        while (PeekSymbol("&&")) {
            ++at;
            int64_t right = 0;
            if (!Comparison(right)) return false;
            value = value != 0 && right != 0 ? 1 : 0;
        }
        return true;
    }
    // Binds looser than &&: 1||0&&0 is 1||(0&&0), which is 1. Here too both sides must have a
    // value, whatever the left one is.
    bool Expression(int64_t& value) {
        if (!Conjunction(value)) return false;
        while (PeekSymbol("||")) {
            ++at;
            int64_t right = 0;
            if (!Conjunction(right)) return false;
            value = value != 0 || right != 0 ? 1 : 0;
        }
        return true;
    }
};

}  // namespace

bool EvaluateTokens(const Tokens& tokens, size_t begin, size_t end, const NameValue& nameValue,
                    int64_t& value, ExpressionError& error) {
    Parser parser{tokens, begin, end, nameValue, error};
    if (!parser.Expression(value)) return false;
    // The descent stops quietly at a token that continues nothing, as at the 2 in "(1) 2", so a
    // leftover token has to be rejected here. By then `value` has been written although the result
    // is false.
    if (parser.at != end) return parser.Fail("bad expression", parser.Peek());
    return true;
}

}  // namespace assembler::pmars
