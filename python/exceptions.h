#pragma once
// The module's own exception classes, and raising an instance of one that carries attributes.
#include <pybind11/pybind11.h>

#include <string>

namespace python {

namespace py = pybind11;

// The classes, made once when the module is imported (module.cpp).
struct ModuleExceptions {
    py::object assemblyError;    // korvex.AssemblyError
    py::object assemblyWarning;  // korvex.AssemblyWarning
    py::object battleError;      // korvex.BattleError
    py::object hillError;        // korvex.HillError
};

// The one record of the classes. It is made on the heap at the first call and never freed: a
// py::object of static storage would give up its reference in the C++ static destructors, which
// run after the interpreter is finalised, when no Python object may be touched. The classes live
// as long as the process does, as a module's do (CPython never unloads an extension module).
ModuleExceptions& Exceptions();

// A new exception class `korvex.NAME` of the base class, with its docstring, added to the module.
py::object NewException(py::module_& module, const char* name, const char* doc, PyObject* base);

// Issues `text` as a warning of korvex.AssemblyWarning; a filter that turns warnings into errors
// raises it.
void Warn(const std::string& text);

// Raises `error`, an instance of an exception class made with its attributes set.
[[noreturn]] void Raise(const py::object& error);

}  // namespace python
