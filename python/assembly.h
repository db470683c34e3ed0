#pragma once
// assemble(): a warrior from a source text, a source file or an assembled file, read in a
// dialect, with defines; its warnings issued as korvex.AssemblyWarning, a failure raised as
// korvex.AssemblyError with the listing up to it.
#include <pybind11/pybind11.h>

#include <string>

#include "python/warrior.h"
#include "sim/assemble_image.h"

namespace python {

namespace py = pybind11;

// assemble()'s reading of a source: the dialect by its name, and the run values its predefined
// names give, checked as battle() checks its options of the same names.
sim::SourceReading ReadingOf(const std::string& dialect, py::handle coreSize, py::handle maxTasks,
                             py::handle cycles);

// The warrior of `source`: a path (a .rec is read as an assembled file) or a source text.
// A text's warrior is named "warrior", a file's by its file name, unless the dialect's ;name
// names it.
Warrior Assemble(const py::object& source, const py::dict& defines,
                 const sim::SourceReading& reading);

// The warrior of the file at `path` (a .rec read as an assembled file), without defines. Its name
// is the source's own (the pmars dialect's ;name), empty when it has none.
Warrior AssembleFile(const std::string& path, const sim::SourceReading& reading);

}  // namespace python
