#pragma once
// The evaluator's real type, held in a double: a 40-bit significand (39 stored bits below the
// leading 1) and magnitudes from RealMin to RealMax, plus an exact zero. Each operation computes
// the exact result (or, for ln and exp, the double result) and rounds it once to the real type, so
// no double rounding through the 53-bit double can move a value across a half.
#include <string_view>

namespace expr {

// Rounds hi to the real type, to nearest with ties to even. `rest` is the sign of (exact - hi):
// the part of the exact value that hi could not hold. Magnitudes below RealMin become 0; a value
// beyond RealMax comes back unrounded for the caller to catch.
double RoundRealExact(double hi, int rest);

double RealAdd(double a, double b);
double RealSubtract(double a, double b);
double RealMultiply(double a, double b);
double RealDivide(double a, double b);  // b must not be 0

// s * exp(exponent * ln |base|) with s the sign of base, each of ln, the product and exp rounded to
// the real type as the platform's real functions did; 0 ^ 0 is 1 and 0 ^ anything else is 0.
double RealPower(double base, double exponent);

// Converts a word of one or more digits, optionally a point and any number of digits, correctly
// rounded to the real type. Returns false, leaving value alone, when the word has any other form.
bool ReadDecimal(std::string_view word, double& value);

}  // namespace expr
