/*
 * Converts between C++ bytes and Python str with CPython's codecs, rethrowing a codec's pending
 * Python exception as a C++ one.
 */
#include "python/text.h"

namespace python {

py::str Text(std::string_view text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

std::string Utf8(py::handle text) {
    // For example, the lone surrogate U+DCE9 becomes the single byte 0xE9.
    PyObject* encoded = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
    if (encoded == nullptr) throw py::error_already_set();
    const py::bytes bytes = py::reinterpret_steal<py::bytes>(encoded);
    return std::string(bytes);
}

std::string TypeName(py::handle value) {
    return std::string(py::str(value.get_type().attr("__name__")));
}

}  // namespace python
