/*
 * Makes the exception classes and raises errors and warnings with them. A failed Python call
 * leaves its error pending, and error_already_set carries it through C++, so callers must hold the
 * GIL.
 */
#include "python/exceptions.h"

#include <string>

#include "python/text.h"

namespace python {

ModuleExceptions& Exceptions() {
    static ModuleExceptions* const exceptions = new ModuleExceptions;
    return *exceptions;
}

py::object NewException(py::module_& module, const char* name, const char* doc, PyObject* base) {
    const std::string qualified = "korvex." + std::string(name);
    py::object type = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr));
    if (!type) throw py::error_already_set();
    module.attr(name) = type;
    return type;
}

void Warn(const std::string& text) {
    if (PyErr_WarnEx(Exceptions().assemblyWarning.ptr(), Text(text).cast<std::string>().c_str(),
                     1) != 0)
        throw py::error_already_set();
}

void Raise(const py::object& error) {
    // The instance itself is set as the error, so the attributes put on it reach Python.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

}  // namespace python
