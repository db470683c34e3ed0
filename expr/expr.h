#pragma once
// The expression evaluator: turns the text of an operand into a real number, computing while it
// parses (no token list, no tree). One scan state for the whole module.
#include <cstdint>
#include <string>

namespace expr {

// The text to evaluate, filled by the caller before each call: it ends with the terminator ";" and
// holds no other ";". Positions are 1-based.
extern std::string ExpressionText;

// The scan position at the most recent error report; kept until the next report, across calls.
extern uint8_t ErrorPosition;

// Evaluates ExpressionText into `value`. Returns true when no error was reported during this call;
// on false, ErrorPosition holds the position and `value` has no meaning.
bool EvaluateExpression(double& value);

// Rounds x to the evaluator's real type: a 40-bit significand, to nearest; magnitudes below about
// 2.9e-39 become 0.
double RoundReal(double x);

// The bounds of the real type's magnitudes: 2^-128 and (2 - 2^-39) * 2^126.
inline constexpr double RealMin = 0x1p-128;
inline constexpr double RealMax = 0x1.fffffffffep126;

}  // namespace expr
