#include "expr/real.h"

#include <locale.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "expr/expr.h"

namespace expr {

namespace {

constexpr int SignificandBits = 40;

int SignOf(double x) {
    return (x > 0) - (x < 0);
}

}  // namespace

double RoundRealExact(double hi, int rest) {
    if (hi == 0 || !std::isfinite(hi)) return hi == 0 ? 0.0 : hi;
    int exponent;
    double scaled = std::ldexp(std::frexp(std::fabs(hi), &exponent), SignificandBits);
    double whole = std::floor(scaled);
    double fraction = scaled - whole;
    // The rest only matters when hi lies exactly on a half: it is far smaller than a 40-bit step.
    int beyond = hi > 0 ? rest : -rest;
    bool up = fraction > 0.5 ||
              (fraction == 0.5 && (beyond > 0 || (beyond == 0 && std::fmod(whole, 2.0) != 0)));
    double magnitude = std::ldexp(whole + (up ? 1.0 : 0.0), exponent - SignificandBits);
    if (magnitude < RealMin) return 0.0;
    return std::copysign(magnitude, hi);
}

double RoundReal(double x) {
    return RoundRealExact(x, 0);
}

double RealAdd(double a, double b) {
    double sum = a + b;
    double bPart = sum - a;
    double error = (a - (sum - bPart)) + (b - bPart);
    return RoundRealExact(sum, SignOf(error));
}

double RealSubtract(double a, double b) {
    return RealAdd(a, -b);
}

double RealMultiply(double a, double b) {
    double product = a * b;
    return RoundRealExact(product, SignOf(std::fma(a, b, -product)));
}

double RealDivide(double a, double b) {
    double quotient = a / b;
    if (!std::isfinite(quotient)) return quotient;
    double remainder = std::fma(-quotient, b, a);
    return RoundRealExact(quotient, SignOf(remainder) * SignOf(b));
}

double RealPower(double base, double exponent) {
    if (base == 0) return exponent == 0 ? 1.0 : 0.0;
    double logarithm = RoundReal(std::log(std::fabs(base)));
    double power = RoundReal(std::exp(RealMultiply(exponent, logarithm)));
    return base < 0 ? -power : power;
}

bool ReadDecimal(std::string_view word, double& value) {
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
        ++digits;
    if (digits == 0) return false;
    size_t end = digits;
    if (end < word.size() && word[end] == '.') {
        ++end;
        while (end < word.size() && word[end] >= '0' && word[end] <= '9')
            ++end;
    }
    if (end != word.size()) return false;

    // Truncated and upward conversions bracket the decimal value; when they differ it lies strictly
    // above the truncated one, which is all RoundRealExact needs to round it once, correctly. The C
    // locale keeps the point the decimal separator whatever the program's locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string text(word);
    int savedMode = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    double below = strtod_l(text.c_str(), nullptr, cLocale);
    std::fesetround(FE_UPWARD);
    double above = strtod_l(text.c_str(), nullptr, cLocale);
    std::fesetround(savedMode);
    value = RoundRealExact(below, below == above ? 0 : 1);
    return true;
}

}  // namespace expr
