#include "python/hill.h"

#include <cerrno>
#include <utility>

#include "python/assembly.h"
#include "python/exceptions.h"
#include "python/options.h"
#include "python/source.h"
#include "python/text.h"
#include "python/warrior.h"
#include "sim/headless/warrior_files.h"

namespace python {

namespace {

// The keyword of a setting by the command line's option that the library names.
const char* KeywordOf(const std::string& option) {
    static constexpr std::pair<const char*, const char*> keywords[] = {
        {"-s", "core_size"}, {"-c", "cycles"},         {"-p", "max_tasks"}, {"-r", "rounds"},
        {"--size", "size"},  {"--dialect", "dialect"}, {"--seed", "seed"},
    };
    for (const auto& [flag, keyword] : keywords)
        if (option == flag) return keyword;
    return nullptr;
}

// korvex.HillError of `kind` ("not_a_hill", "setting_differs", ...), with the keyword of the
// setting at fault, if any.
[[noreturn]] void RaiseHillError(const char* kind, const std::string& message,
                                 const char* keyword = nullptr) {
    py::object error = Exceptions().hillError(Text(message));
    error.attr("kind") = kind;
    error.attr("option") = keyword == nullptr ? py::object(py::none()) : py::str(keyword);
    Raise(error);
}

// The library's failure as Python's: a setting outside a hill's range is a ValueError, as every
// other option's is; the rest is HillError, a setting's message after its keyword.
[[noreturn]] void RaiseHillError(const sim::HillError& e) {
    using Kind = sim::HillError::Kind;
    const char* keyword = KeywordOf(e.option);
    const std::string message =
        keyword == nullptr ? std::string(e.what()) : std::string(keyword) + ": " + e.what();
    switch (e.kind) {
        case Kind::BadSetting:
            throw py::value_error(message);
        case Kind::NotAHill:
            RaiseHillError("not_a_hill", message);
        case Kind::Damaged:
            RaiseHillError("damaged", message);
        case Kind::Newer:
            RaiseHillError("newer", message);
        case Kind::ReadOnly:
            RaiseHillError("read_only", message);
        case Kind::SettingDiffers:
            RaiseHillError("setting_differs", message, keyword);
        case Kind::UnknownMember:
            RaiseHillError("unknown_member", message);
        case Kind::Failed:
            break;
    }
    RaiseHillError("failed", message);
}

// Runs work(hill) with the GIL released and the hill's lock held; the library's failure is
// raised once the GIL is back.
template <class Work>
auto Locked(OpenHill& open, Work&& work) {
    try {
        py::gil_scoped_release release;
        const std::lock_guard<std::mutex> guard(open.lock);
        return work(*open.hill);
    } catch (const sim::HillError& e) {
        RaiseHillError(e);
    }
}

// The challenger of a push: a Warrior as it is, or a path's warrior with the name the command
// line's tables give the file alone (its file name, or under the pmars dialect its ;name).
sim::Challenger ChallengerOf(const OpenHill& open, py::handle warrior) {
    sim::Challenger challenger;
    if (py::isinstance<Warrior>(warrior)) {
        const Warrior& w = warrior.cast<const Warrior&>();
        challenger.name = w.name;
        challenger.source = w.source;
        challenger.image = w.image;
        return challenger;
    }
    if (!py::isinstance<py::str>(warrior) && !py::hasattr(warrior, "__fspath__"))
        throw py::type_error("push() needs a Warrior, or a path (a str, or os.PathLike), not " +
                             TypeName(warrior));
    const std::string path = FileSystemPath(warrior);
    Warrior assembled = AssembleFile(path, open.hill->Settings().Reading());
    challenger.name = sim::WarriorName(path, assembled.name);
    challenger.source = std::move(assembled.source);
    challenger.image = std::move(assembled.image);
    return challenger;
}

// Why a push was refused or stopped, after the challenger's name (when it has one).
std::string NamedMessage(const sim::Challenger& challenger, const sim::PushResult& result) {
    return challenger.name.empty() ? result.message : challenger.name + ": " + result.message;
}

}  // namespace

std::unique_ptr<OpenHill> OpenHillAt(py::handle path, const HillArguments& arguments) {
    sim::HillOptions options;
    const HillArguments& a = arguments;
    if (a.coreSize)
        options.coreSize =
            static_cast<int32_t>(OptionNumber(*a.coreSize, "core_size", sim::CoreSizeRange));
    if (a.cycles)
        options.cycles = static_cast<int32_t>(OptionNumber(*a.cycles, "cycles", sim::CyclesRange));
    if (a.maxTasks)
        options.maxTasks =
            static_cast<int32_t>(OptionNumber(*a.maxTasks, "max_tasks", sim::TasksRange));
    if (a.rounds) options.rounds = OptionNumber(*a.rounds, "rounds", sim::HillRoundsRange);
    if (a.size) options.size = OptionNumber(*a.size, "size", sim::HillSizeRange);
    if (a.dialect) options.dialect = DialectNamed(*a.dialect);
    if (a.seed) options.seed = SeedNumber(*a.seed);
    auto open = std::make_unique<OpenHill>();
    open->path = FileSystemPath(path);
    // A folder is no hill, as open() refuses one.
    if (sim::IsFolder(open->path)) {
        errno = EISDIR;
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, open->path.c_str());
        throw py::error_already_set();
    }
    try {
        py::gil_scoped_release release;
        open->hill.emplace(sim::Hill::Open(open->path, options));
    } catch (const sim::HillError& e) {
        RaiseHillError(e);
    }
    return open;
}

py::list PushWarrior(OpenHill& open, py::handle warrior, bool replace, py::handle threads) {
    const int threadCount = ThreadsNumber(threads, "threads");
    const sim::Challenger challenger = ChallengerOf(open, warrior);
    bool interrupted = false;
    const sim::PushResult result = Locked(open, [&](sim::Hill& hill) {
        return hill.Push(challenger, replace, threadCount, SignalTick(interrupted));
    });
    if (interrupted) throw py::error_already_set();
    py::list events;
    switch (result.status) {
        case sim::PushResult::Status::Entered:
        case sim::PushResult::Status::DidNotStay:
            for (const sim::HillEvent& event : result.events)
                events.append(Text(sim::EventText(event)));
            return events;
        case sim::PushResult::Status::Refused:
            RaiseHillError("refused", NamedMessage(challenger, result));
        case sim::PushResult::Status::Fault:
            RaiseHillError("fault", NamedMessage(challenger, result));
        case sim::PushResult::Status::Stopped:
            break;
    }
    throw std::runtime_error("the push stopped without a signal");
}

void RemoveMember(OpenHill& open, const std::string& name) {
    Locked(open, [&](sim::Hill& hill) { hill.Remove(name); });
}

std::vector<sim::HillMember> HillMembers(OpenHill& open) {
    return Locked(open, [](sim::Hill& hill) { return hill.Members(); });
}

std::vector<PairResult> HillPairs(OpenHill& open) {
    const std::vector<sim::HillPair> pairs =
        Locked(open, [](sim::Hill& hill) { return hill.Pairs(); });
    const sim::HillSettings& settings = open.hill->Settings();
    std::vector<PairResult> results;
    results.reserve(pairs.size());
    for (const sim::HillPair& pair : pairs)
        results.push_back(PairResultOf(pair.a, pair.b, pair.tally, settings.rounds, settings.seed));
    return results;
}

std::vector<sim::HillHistoryEntry> HillHistory(OpenHill& open) {
    return Locked(open, [](sim::Hill& hill) { return hill.History(); });
}

int64_t HillPushes(OpenHill& open) {
    return Locked(open, [](sim::Hill& hill) { return hill.Pushes(); });
}

}  // namespace python
