#pragma once
// The options of the module's functions, checked as the command line checks the options of the
// same meaning: the same ranges, the same words after the keyword's name. The seven options of
// the battle functions (battle, bench, tournament) are one table, from which one helper makes
// their keyword arguments, defaults and checks.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "asm/assembler.h"
#include "sim/match/match.h"

namespace python {

namespace py = pybind11;

// A whole number of `range` given as the keyword argument `keyword`.
int64_t OptionNumber(py::handle value, const char* keyword, const sim::SettingRange& range);
// A number of threads given as `keyword`: 0 is one per processor, as without -j; else a number of
// ThreadsRange.
int ThreadsNumber(py::handle value, const char* keyword);
// A seed: a whole number of 0 .. 2^64 - 1 given as `seed`.
uint64_t SeedNumber(py::handle value);
// A dialect by its name given as `dialect`.
assembler::Dialect DialectNamed(const std::string& name);

// --- The battle options ---

// Where an option's default comes from.
enum class OptionDefault {
    Number,  // BattleOption::number
    None,    // None: the run chooses (a random placement)
    Drawn,   // None: a seed drawn for the call, after every other option has been checked
    Rounds,  // the function's own battles per pair (battle 1, bench and tournament 100)
};

// One keyword option of the battle functions: its keyword, its default, and how a value given is
// checked and stored in the runner's settings (None reaches `store` only for a default of None).
struct BattleOption {
    const char* keyword;
    OptionDefault fallback;
    int64_t number;
    void (*store)(sim::MatchSettings& settings, py::handle value, const char* keyword);
};

// The options in the order of the signatures, as -r, -s, -c, -p, -F, --seed and -j take them.
inline constexpr BattleOption battleOptions[] = {
    {"rounds", OptionDefault::Rounds, 0,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         settings.rounds = OptionNumber(value, keyword, sim::RoundsRange);
     }},
    {"core_size", OptionDefault::Number, sim::DefaultParameters.coreSize,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         settings.coreSize = static_cast<int32_t>(OptionNumber(value, keyword, sim::CoreSizeRange));
     }},
    {"cycles", OptionDefault::Number, sim::DefaultParameters.cycleBudget,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         settings.cycleBudget =
             static_cast<int32_t>(OptionNumber(value, keyword, sim::CyclesRange));
     }},
    {"max_tasks", OptionDefault::Number, sim::DefaultParameters.maxTasks,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         settings.maxTasks = static_cast<int32_t>(OptionNumber(value, keyword, sim::TasksRange));
     }},
    {"position", OptionDefault::None, 0,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         if (!value.is_none())
             settings.fixedPosition = OptionNumber(value, keyword, sim::PositionRange);
     }},
    {"seed", OptionDefault::Drawn, 0,
     [](sim::MatchSettings& settings, py::handle value, const char*) {
         // Drawn as the command line draws it, and reported in the result so that it can be
         // repeated.
         settings.seed = value.is_none() ? sim::DrawSeed() : SeedNumber(value);
     }},
    {"threads", OptionDefault::Number, 0,
     [](sim::MatchSettings& settings, py::handle value, const char* keyword) {
         settings.threads = ThreadsNumber(value, keyword);
     }},
};
inline constexpr size_t BattleOptionCount = std::size(battleOptions);

// The values of the options given to a call, in the table's order.
using BattleOptionValues = std::array<py::object, BattleOptionCount>;
// The runner's settings of the values, each checked; the seed drawn when none was given.
sim::MatchSettings MatchSettingsOf(const BattleOptionValues& values);

// The arguments of a function around its options: their C++ types and their py::arg names.
template <typename Types, typename Names>
struct Arguments;
template <typename... Types, typename... Names>
struct Arguments<std::tuple<Types...>, std::tuple<Names...>> {
    std::tuple<Names...> names;
};
// Arguments<...> of the C++ types given and the names: ArgumentsOf<const Warrior&>(py::arg("w")).
template <typename... Types, typename... Names>
Arguments<std::tuple<Types...>, std::tuple<Names...>> ArgumentsOf(Names... names) {
    static_assert(sizeof...(Types) == sizeof...(Names));
    return {{names...}};
}

namespace detail {

// The C++ type of option I: an int, or an int or None.
template <size_t I>
using OptionType = std::conditional_t<battleOptions[I].fallback == OptionDefault::None ||
                                          battleOptions[I].fallback == OptionDefault::Drawn,
                                      std::optional<py::int_>, py::int_>;

inline py::object OptionValue(const py::int_& value) {
    return value;
}
inline py::object OptionValue(const std::optional<py::int_>& value) {
    return value ? py::object(*value) : py::object(py::none());
}

py::arg_v OptionArgument(const BattleOption& option, int64_t rounds);

template <typename Run, typename... Leading, typename... LeadingNames, typename... Trailing,
          typename... TrailingNames, size_t... I>
void DefineBattleFunction(
    py::module_& module, const char* name, int64_t rounds, Run run,
    const Arguments<std::tuple<Leading...>, std::tuple<LeadingNames...>>& before,
    const Arguments<std::tuple<Trailing...>, std::tuple<TrailingNames...>>& after, const char* doc,
    std::index_sequence<I...>) {
    std::apply(
        [&](const auto&... leadingNames) {
            std::apply(
                [&](const auto&... trailingNames) {
                    module.def(
                        name,
                        [run](Leading... leading, OptionType<I>... options, Trailing... trailing) {
                            return run(std::forward<Leading>(leading)...,
                                       BattleOptionValues{OptionValue(options)...},
                                       std::forward<Trailing>(trailing)...);
                        },
                        leadingNames..., py::kw_only(), OptionArgument(battleOptions[I], rounds)...,
                        trailingNames..., doc);
                },
                after.names);
        },
        before.names);
}

}  // namespace detail

// Defines the module's function `name`: the arguments `before`, then the battle options, keyword
// only, with their defaults (`rounds` battles per pair unless told), then the arguments `after`.
// A call calls run(before..., values, after...) with the BattleOptionValues given, for
// MatchSettingsOf once `run` has checked its own arguments.
template <typename Run, typename Before, typename After>
void DefineBattleFunction(py::module_& module, const char* name, int64_t rounds, Run run,
                          const Before& before, const After& after, const char* doc) {
    detail::DefineBattleFunction(module, name, rounds, run, before, after, doc,
                                 std::make_index_sequence<BattleOptionCount>{});
}

}  // namespace python
