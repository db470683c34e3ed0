/*
 * Tells a path argument from a source text, and for a path gives its bytes, the file's content and
 * a warrior name.
 */
#include "python/source.h"

#include <cerrno>

#include "platform/read_file.h"
#include "python/text.h"

namespace python {

bool IsPath(const py::handle source, std::string& path) {
    if (py::isinstance<py::str>(source)) {
        if (PyUnicode_FindChar(source.ptr(), '\n', 0, PY_SSIZE_T_MAX, 1) != -1 ||
            PyUnicode_FindChar(source.ptr(), '\r', 0, PY_SSIZE_T_MAX, 1) != -1)
            return false;
    } else if (!py::hasattr(source, "__fspath__")) {
        throw py::type_error(
            "assemble() needs a source text (a str with a line break), or a path (a str of one "
            "line, or os.PathLike), not " +
            TypeName(source));
    }
    // Only a one-line str or a path object gets here; for a text `path` stays untouched.
    path = FileSystemPath(source);
    return true;
}

std::string FileSystemPath(const py::handle path) {
    std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // ReadSource passes the path on as a C string, which a NUL would cut short.
    if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return bytes;
}

std::string ReadSource(const std::string& path) {
    std::string text;
    int error = 0;
    if (platform::ReadWholeFile(path, text, error)) return text;
    // The next call builds the exception from errno: ENOENT gives FileNotFoundError.
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

std::string NameOfPath(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // A file called just ".red" keeps its name instead of getting an empty one.
    if (name.size() > 4 && (name.ends_with(".red") || name.ends_with(".rec")))
        name.resize(name.size() - 4);
    return name;
}

}  // namespace python
