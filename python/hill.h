#pragma once
// korvex.Hill: a hill's database opened by a script, with the command line's rules; its pushes
// play with the GIL released.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "python/battles.h"
#include "sim/hill/hill.h"

namespace python {

namespace py = pybind11;

// A hill opened by a script. The hill is one connection, for one thread at a time: every call
// takes `lock` with the GIL released (a push holds it while its battles play, and its tick takes
// the GIL back), so that no thread waits for the lock while it holds the GIL.
struct OpenHill {
    std::string path;               // as os.fsencode gives it
    std::optional<sim::Hill> hill;  // set once opened
    std::mutex lock;
};

// The settings given to Hill(); None: not given.
struct HillArguments {
    std::optional<py::int_> coreSize, cycles, maxTasks, rounds, size;
    std::optional<std::string> dialect;
    std::optional<py::int_> seed;
};

// Opens the hill at `path`, made with the settings given when no file is there; each setting
// given must be the hill's own.
std::unique_ptr<OpenHill> OpenHillAt(py::handle path, const HillArguments& arguments);

// Pushes a Warrior, or the warrior of a path (assembled as the hill reads sources, named as the
// command line names it): the events of the push as text. A push refused or stopped by a battle
// fault raises HillError; Ctrl+C raises KeyboardInterrupt; the hill is then as before.
py::list PushWarrior(OpenHill& hill, py::handle warrior, bool replace, py::handle threads);
void RemoveMember(OpenHill& hill, const std::string& name);

std::vector<sim::HillMember> HillMembers(OpenHill& hill);
// The stored pairs of the members as bench() and tournament() give theirs, the hill's seed as
// the run's, so that rank() of them is the hill's table.
std::vector<PairResult> HillPairs(OpenHill& hill);
std::vector<sim::HillHistoryEntry> HillHistory(OpenHill& hill);
int64_t HillPushes(OpenHill& hill);

}  // namespace python
