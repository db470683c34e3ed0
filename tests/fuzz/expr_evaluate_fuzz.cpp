// Arbitrary bytes as an expression text, with and without the terminator the caller promises: the
// evaluator must return a value of the real type and an error position inside the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/expr.h"

namespace {

void Check(const std::string& text) {
    const expr::Evaluation evaluation = expr::Evaluate(text);
    const double value = evaluation.value;
    const bool ok = evaluation.ok;
    if (!std::isfinite(value) || std::fabs(value) > expr::RealMax) std::abort();
    if (ok && expr::RoundReal(value) != value) std::abort();
    // Without its terminator a text is read as if one followed it.
    size_t last = std::min<size_t>(text.size() + 1, 255);
    if (!ok &&
        (evaluation.errorPosition < 1 || static_cast<size_t>(evaluation.errorPosition) > last))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Check(text);
    if (size < 255) Check(text + ";");
    return 0;
}
