#pragma once
// The expression evaluator: turns the text of an operand into a real number, computing while it
// parses (no token list, no tree). A function of its text: the scan state lives in the call.
#include <cstdint>
#include <string_view>

namespace expr {

// What one evaluation gives.
struct Evaluation {
    double value = 0;       // no meaning when ok is false
    bool ok = false;        // no error was reported
    int errorPosition = 0;  // 1-based scan position of the last error report; 0 when none
};

// Evaluates `text`, which ends with the terminator ";" and holds no other ";" (a text that breaks
// the promise is read as if one followed what fits). Positions are 1-based.
Evaluation Evaluate(std::string_view text);

// Rounds x to the evaluator's real type: a 40-bit significand, to nearest; magnitudes below about
// 2.9e-39 become 0.
double RoundReal(double x);

// The bounds of the real type's magnitudes: 2^-128 and (2 - 2^-39) * 2^126.
inline constexpr double RealMin = 0x1p-128;
inline constexpr double RealMax = 0x1.fffffffffep126;

}  // namespace expr
