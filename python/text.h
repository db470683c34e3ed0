#pragma once
// Text between C++ and Python: the engine's bytes as str, and str as the bytes the engine reads.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace python {

namespace py = pybind11;

// C++ text for Python: bytes that are not UTF-8 (from a source in another code page) show as
// \xNN, as control bytes do in the command line's messages.
py::str Text(std::string_view text);

// Python text as UTF-8 bytes. A lone surrogate of the range that surrogateescape makes of
// undecodable bytes (a file read with errors="surrogateescape", os.listdir's names) is that byte
// again; any other lone surrogate raises UnicodeEncodeError, as str.encode() does.
std::string Utf8(py::handle text);

// The name of a value's type, for the messages of a TypeError: "float".
std::string TypeName(py::handle value);

}  // namespace python
