#pragma once
// What a source argument is (a path, or a source text) and the reading of a source file.
#include <pybind11/pybind11.h>

#include <string>

namespace python {

namespace py = pybind11;

// What a warrior given as text is called until the script names it.
inline constexpr const char* TextSourceName = "<source>";

// A source given as a path: a path object, or a str without a line break (a source text always
// has one). Either goes through os.fsencode, as open() takes it, so a name of bytes that are not
// UTF-8 works; a NUL in it is a ValueError, as open() raises. Anything else is a TypeError.
bool IsPath(const py::handle source, std::string& path);

// A path (a str or os.PathLike) as os.fsencode gives it, as open() takes it; a NUL in it is a
// ValueError.
std::string FileSystemPath(const py::handle path);

// The whole file, read here so that a file that cannot be read is an OSError with the system's
// reason, as open() raises it.
std::string ReadSource(const std::string& path);

// The warrior of a file: its name without folder and ".red" or ".rec".
std::string NameOfPath(const std::string& path);

}  // namespace python
