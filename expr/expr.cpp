#include "expr/expr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "expr/real.h"

namespace expr {

std::string ExpressionText;
uint8_t ErrorPosition = 0;

namespace {

enum class TokenClass { Operator, Invalid, Number, End, Error };

constexpr char Terminator = ';';
constexpr size_t MaxTextLength = 255;

uint8_t ScanPosition;
TokenClass tokenClass;
bool failed;
// Where the scan reads the terminator: the text's own last ";" or, for a text that breaks the
// caller's promise (no ";" at its end, or too long), a stand-in right after what fits.
uint8_t terminatorPosition;

char CharAt(uint8_t position) {
    return position < terminatorPosition ? ExpressionText[position - 1] : Terminator;
}

char Current() {
    return CharAt(ScanPosition);
}

void Advance() {
    if (Current() != Terminator) ++ScanPosition;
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

void SkipBlanks() {
    while (Current() == ' ')
        Advance();
}

TokenClass Classify() {
    SkipBlanks();
    char c = Current();
    if (IsOperator(c)) return TokenClass::Operator;
    if (c == '.' || (c >= '0' && c <= '9')) return TokenClass::Number;
    if (c == Terminator) return TokenClass::End;
    return TokenClass::Invalid;
}

std::string ReadWord() {
    std::string word;
    while (!IsDelimiter(Current())) {
        word += Current();
        Advance();
    }
    return word;
}

void ReportError() {
    tokenClass = TokenClass::Error;
    failed = true;
    ErrorPosition = ScanPosition;
}

// A value out of the real type's range fails the evaluation at `position` but leaves the parse
// undisturbed, so the rest of the text is checked as usual; the value is held at the bound so no
// infinity travels on.
double CheckRange(double value, uint8_t position) {
    if (std::fabs(value) <= RealMax) return value;
    failed = true;
    ErrorPosition = position;
    return std::copysign(RealMax, value);
}

void ParseSum(double& value);

void ParseExpression(double& value) {
    ParseSum(value);
}

void ReadNumber(double& value) {
    uint8_t start = ScanPosition;
    std::string word = ReadWord();
    if (word[0] == '.') word.insert(0, "0");
    double number = 0;
    // A malformed word such as "1.2.3" or "12#" reads as 0 without a report.
    ReadDecimal(word, number);
    value = CheckRange(number, start);
}

void ParsePrimary(double& value) {
    if (tokenClass == TokenClass::Number) {
        ReadNumber(value);
    } else {
        // An operator, an invalid character or the terminator where an operand must stand.
        ReportError();
    }
    SkipBlanks();
}

void ParseGroup(double& value) {
    if (tokenClass != TokenClass::Operator || Current() != '(') {
        ParsePrimary(value);
        return;
    }
    Advance();
    tokenClass = Classify();
    ParseExpression(value);
    SkipBlanks();
    if (Current() != ')') ReportError();
    Advance();
    SkipBlanks();
}

void ParseSigned(double& value) {
    char sign = Current();
    if (sign == '+' || sign == '-') Advance();
    tokenClass = Classify();
    ParseGroup(value);
    if (sign == '-') value = -value;
}

void ParsePower(double& value) {
    ParseSigned(value);
    if (tokenClass == TokenClass::Error) return;
    if (Current() != '^') return;
    Advance();
    tokenClass = Classify();
    double exponent = 0;
    ParsePower(exponent);
    value = CheckRange(RealPower(value, exponent), ScanPosition);
    SkipBlanks();
}

void ParseTerm(double& value) {
    ParsePower(value);
    if (tokenClass == TokenClass::Error) return;
    for (;;) {
        SkipBlanks();
        char op = Current();
        if (op != '*' && op != '/' && op != '%') return;
        Advance();
        tokenClass = Classify();
        double right = 0;
        ParsePower(right);
        if (op == '*') {
            value = CheckRange(RealMultiply(value, right), ScanPosition);
        } else if (op == '/') {
            if (right == 0) {
                ReportError();
            } else {
                value = CheckRange(RealDivide(value, right), ScanPosition);
            }
        } else {
            // Both operands as 32-bit integers; one that does not fit is refused like a zero one.
            double left = std::trunc(value);
            double divisor = std::trunc(right);
            auto fits = [](double x) { return x >= -2147483648.0 && x <= 2147483647.0; };
            if (divisor == 0 || !fits(left) || !fits(divisor)) {
                ReportError();
            } else {
                value =
                    static_cast<double>(static_cast<int64_t>(left) % static_cast<int64_t>(divisor));
            }
        }
    }
}

void ParseSum(double& value) {
    ParseTerm(value);
    if (tokenClass == TokenClass::Error) return;
    for (;;) {
        SkipBlanks();
        char op = Current();
        if (op != '+' && op != '-') return;
        Advance();
        tokenClass = Classify();
        double right = 0;
        ParseTerm(right);
        value = CheckRange(op == '+' ? RealAdd(value, right) : RealSubtract(value, right),
                           ScanPosition);
    }
}

}  // namespace

bool EvaluateExpression(double& value) {
    size_t length = ExpressionText.size();
    if (length > 0 && length <= MaxTextLength && ExpressionText[length - 1] == Terminator) {
        terminatorPosition = static_cast<uint8_t>(length);
    } else {
        terminatorPosition = static_cast<uint8_t>(std::min(length, MaxTextLength - 1) + 1);
    }
    ScanPosition = 1;
    failed = false;
    value = 0;
    tokenClass = Classify();
    if (tokenClass != TokenClass::Invalid && tokenClass != TokenClass::End) {
        ParseExpression(value);
    }
    if (ScanPosition < terminatorPosition) ReportError();
    if (value == 0) value = 0;  // no negative zero, as the real type has one zero only
    return !failed;
}

}  // namespace expr
