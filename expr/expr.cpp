#include "expr/expr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "expr/real.h"

namespace expr {

namespace {

enum class TokenClass { Operator, Invalid, Number, End, Error };

constexpr char Terminator = ';';
constexpr size_t MaxTextLength = 255;

// The state of one evaluation's scan.
struct Scan {
    std::string_view text;                    // the text being evaluated
    uint8_t position = 1;                     // 1-based position of the current character
    TokenClass tokenClass = TokenClass::End;  // the class of the token at `position`
    bool failed = false;                      // an error was reported
    uint8_t errorPosition = 0;                // where the last error was reported; 0: none
    // Where the scan reads the terminator: the text's own last ";" or, for a text that breaks the
    // caller's promise (no ";" at its end, or too long), a stand-in right after what fits.
    uint8_t terminatorPosition = 1;
};

char CharAt(const Scan& scan, uint8_t position) {
    return position < scan.terminatorPosition ? scan.text[position - 1] : Terminator;
}

char Current(const Scan& scan) {
    return CharAt(scan, scan.position);
}

void Advance(Scan& scan) {
    if (Current(scan) != Terminator) ++scan.position;
}

bool IsOperator(char c) {
    switch (c) {
        case '%':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '/':
        case '=':
        case '^':
            return true;
        default:
            return false;
    }
}

bool IsDelimiter(char c) {
    return c == ' ' || c == Terminator || c == '\\' || IsOperator(c);
}

void SkipBlanks(Scan& scan) {
    while (Current(scan) == ' ')
        Advance(scan);
}

TokenClass Classify(Scan& scan) {
    SkipBlanks(scan);
    char c = Current(scan);
    if (IsOperator(c)) return TokenClass::Operator;
    if (c == '.' || (c >= '0' && c <= '9')) return TokenClass::Number;
    if (c == Terminator) return TokenClass::End;
    return TokenClass::Invalid;
}

std::string ReadWord(Scan& scan) {
    std::string word;
    while (!IsDelimiter(Current(scan))) {
        word += Current(scan);
        Advance(scan);
    }
    return word;
}

void ReportError(Scan& scan) {
    scan.tokenClass = TokenClass::Error;
    scan.failed = true;
    scan.errorPosition = scan.position;
}

// A value out of the real type's range fails the evaluation at `position` but leaves the parse
// undisturbed, so the rest of the text is checked as usual; the value is held at the bound so no
// infinity travels on.
double CheckRange(Scan& scan, double value, uint8_t position) {
    if (std::fabs(value) <= RealMax) return value;
    scan.failed = true;
    scan.errorPosition = position;
    return std::copysign(RealMax, value);
}

void ParseSum(Scan& scan, double& value);

void ParseExpression(Scan& scan, double& value) {
    ParseSum(scan, value);
}

void ReadNumber(Scan& scan, double& value) {
    uint8_t start = scan.position;
    std::string word = ReadWord(scan);
    if (!word.empty() && word.front() == '.') word.insert(word.begin(), '0');
    double number = 0;
    // A malformed word such as "1.2.3" or "12#" reads as 0 without a report.
    ReadDecimal(word, number);
    value = CheckRange(scan, number, start);
}

void ParsePrimary(Scan& scan, double& value) {
    if (scan.tokenClass == TokenClass::Number) {
        ReadNumber(scan, value);
    } else {
        // An operator, an invalid character or the terminator where an operand must stand.
        ReportError(scan);
    }
    SkipBlanks(scan);
}

void ParseGroup(Scan& scan, double& value) {
    if (scan.tokenClass != TokenClass::Operator || Current(scan) != '(') {
        ParsePrimary(scan, value);
        return;
    }
    Advance(scan);
    scan.tokenClass = Classify(scan);
    ParseExpression(scan, value);
    SkipBlanks(scan);
    if (Current(scan) != ')') ReportError(scan);
    Advance(scan);
    SkipBlanks(scan);
}

void ParseSigned(Scan& scan, double& value) {
    char sign = Current(scan);
    if (sign == '+' || sign == '-') Advance(scan);
    scan.tokenClass = Classify(scan);
    ParseGroup(scan, value);
    if (sign == '-') value = -value;
}

void ParsePower(Scan& scan, double& value) {
    ParseSigned(scan, value);
    if (scan.tokenClass == TokenClass::Error) return;
    if (Current(scan) != '^') return;
    Advance(scan);
    scan.tokenClass = Classify(scan);
    double exponent = 0;
    ParsePower(scan, exponent);
    value = CheckRange(scan, RealPower(value, exponent), scan.position);
    SkipBlanks(scan);
}

void ParseTerm(Scan& scan, double& value) {
    ParsePower(scan, value);
    if (scan.tokenClass == TokenClass::Error) return;
    for (;;) {
        SkipBlanks(scan);
        char op = Current(scan);
        if (op != '*' && op != '/' && op != '%') return;
        Advance(scan);
        scan.tokenClass = Classify(scan);
        double right = 0;
        ParsePower(scan, right);
        if (op == '*') {
            value = CheckRange(scan, RealMultiply(value, right), scan.position);
        } else if (op == '/') {
            if (right == 0) {
                ReportError(scan);
            } else {
                value = CheckRange(scan, RealDivide(value, right), scan.position);
            }
        } else {
            // Both operands as 32-bit integers; one that does not fit is refused like a zero one.
            double left = std::trunc(value);
            double divisor = std::trunc(right);
            auto fits = [](double x) { return x >= -2147483648.0 && x <= 2147483647.0; };
            if (divisor == 0 || !fits(left) || !fits(divisor)) {
                ReportError(scan);
            } else {
                value =
                    static_cast<double>(static_cast<int64_t>(left) % static_cast<int64_t>(divisor));
            }
        }
    }
}

void ParseSum(Scan& scan, double& value) {
    ParseTerm(scan, value);
    if (scan.tokenClass == TokenClass::Error) return;
    for (;;) {
        SkipBlanks(scan);
        char op = Current(scan);
        if (op != '+' && op != '-') return;
        Advance(scan);
        scan.tokenClass = Classify(scan);
        double right = 0;
        ParseTerm(scan, right);
        value = CheckRange(scan, op == '+' ? RealAdd(value, right) : RealSubtract(value, right),
                           scan.position);
    }
}

}  // namespace

Evaluation Evaluate(std::string_view text) {
    Scan scan;
    scan.text = text;
    size_t length = text.size();
    if (length > 0 && length <= MaxTextLength && text[length - 1] == Terminator) {
        scan.terminatorPosition = static_cast<uint8_t>(length);
    } else {
        scan.terminatorPosition = static_cast<uint8_t>(std::min(length, MaxTextLength - 1) + 1);
    }
    double value = 0;
    scan.tokenClass = Classify(scan);
    if (scan.tokenClass != TokenClass::Invalid && scan.tokenClass != TokenClass::End) {
        ParseExpression(scan, value);
    }
    if (scan.position < scan.terminatorPosition) ReportError(scan);
    if (value == 0) value = 0;  // no negative zero, as the real type has one zero only
    return {value, !scan.failed, scan.errorPosition};
}

}  // namespace expr
