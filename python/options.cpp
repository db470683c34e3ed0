/*
 * Turns Python arguments into checked C++ values. For a battle function, MatchSettingsOf walks the
 * header's option table and calls each entry's store function, which in turn comes back to the
 * number checks here. A number out of range or an unknown word ends as a ValueError that starts
 * with the keyword.
 */
#include "python/options.h"

namespace python {

int64_t OptionNumber(py::handle value, const char* keyword, const sim::SettingRange& range) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    // -1 is also a legal number, so only a pending exception tells a failed conversion. Overflow
    // sets none: 2^63 gives -1 with overflow 1 and is refused below.
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || number < range.low || number > range.high)
        throw py::value_error(std::string(keyword) + ": " +
                              sim::RangeMessage(range, std::string(py::str(value))));
    return number;
}

int ThreadsNumber(py::handle value, const char* keyword) {
    if (PyObject_RichCompareBool(value.ptr(), py::int_(0).ptr(), Py_EQ) == 1) return 0;
    return static_cast<int>(OptionNumber(value, keyword, sim::ThreadsRange));
}

uint64_t SeedNumber(py::handle value) {
    const uint64_t seed = PyLong_AsUnsignedLongLong(value.ptr());
    // The error result equals 2^64 - 1, a valid seed, so the exception is tested instead. It is
    // cleared before py::str runs Python code.
    if (PyErr_Occurred()) {
        PyErr_Clear();
        throw py::value_error("seed: " + sim::RangeMessage(sim::SeedOptionName, sim::SeedWords,
                                                           std::string(py::str(value))));
    }
    return seed;
}

assembler::Dialect DialectNamed(const std::string& name) {
    assembler::Dialect dialect;
    if (!assembler::ParseDialect(name, dialect))
        throw py::value_error("dialect: " +
                              sim::RangeMessage(sim::DialectOptionName, sim::DialectWords, name));
    return dialect;
}

sim::MatchSettings MatchSettingsOf(const BattleOptionValues& values) {
    sim::MatchSettings settings;
    // Options with a drawn default go in the second pass, so a bad value elsewhere throws before a
    // seed is drawn.
    for (const bool drawn : {false, true}) {
        for (size_t i = 0; i < BattleOptionCount; ++i) {
            const BattleOption& option = battleOptions[i];
            if ((option.fallback == OptionDefault::Drawn) == drawn)
                option.store(settings, values[i], option.keyword);
        }
    }
    return settings;
}

namespace detail {

py::arg_v OptionArgument(const BattleOption& option, int64_t rounds) {
    const py::arg keyword(option.keyword);
    switch (option.fallback) {
        case OptionDefault::None:
        case OptionDefault::Drawn:
            return keyword = py::none();
        case OptionDefault::Rounds:
            return keyword = rounds;
        case OptionDefault::Number:
            break;
    }
    return keyword = option.number;
}

}  // namespace detail

}  // namespace python
