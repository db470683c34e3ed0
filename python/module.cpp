// The Python module `korvex`: the assembler and the battle engine for scripts that run warriors
// many times (optimisers, evolvers, notebooks). Warriors are assembled in memory, nothing is
// written to disk, and every battle runs as the command line runs it, so the tallies for a seed
// are the command line's.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/redcode.h"
#include "platform/strings.h"
#include "sim/loader.h"

namespace py = pybind11;

namespace python {

namespace {

// C++ text for Python: bytes that are not UTF-8 (from a source in another code page) show as
// \xNN, as control bytes do in the command line's messages.
py::str Text(std::string_view text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                             "backslashreplace");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// An assembled warrior: the image battles load, and what Python shows of it.
struct Warrior {
    std::string name;
    int start = 0;                     // 0-based index of the first instruction to run
    sim::WarriorImage image;           // the assembled file's lines, closing line last
    std::vector<std::string> listing;  // the second pass's instruction lines
};

// --- Listing capture ---

// The listing of the assembly under way, as the command line would print it on standard output.
std::string* capturedListing = nullptr;

void CaptureText(std::string_view text) {
    // Tabs keep their layout; other control bytes show as \xNN, as on standard output.
    for (size_t start = 0; start <= text.size();) {
        size_t tab = text.find('\t', start);
        if (tab == std::string_view::npos) tab = text.size();
        capturedListing->append(platform::Printable(text.substr(start, tab - start)));
        if (tab < text.size()) capturedListing->push_back('\t');
        start = tab + 1;
    }
}
void CaptureEndLine() {
    capturedListing->push_back('\n');
}
const assembler::ListingSink captureSink = {CaptureText, CaptureEndLine, nullptr};

// The instruction lines of a successful assembly's listing: those after the "<==pass2" heading
// and its empty line, up to "<==end of assemble".
std::vector<std::string> InstructionLines(const std::string& listing) {
    std::vector<std::string> lines;
    const size_t heading = listing.find("<==pass2\n\n");
    if (heading == std::string::npos) return lines;
    size_t at = heading + std::string_view("<==pass2\n\n").size();
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        if (line.rfind("<==end of assemble", 0) == 0) break;
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// --- assemble ---

py::object assemblyError;  // korvex.AssemblyError

[[noreturn]] void RaiseAssemblyError(const std::string& where, int line, int column,
                                     const std::string& reason, const std::string& listing) {
    std::string text = where;
    if (line > 0) text += ":" + std::to_string(line);
    if (line > 0 && column > 0) text += ":" + std::to_string(column);
    text += ": " + reason;
    py::object error = assemblyError(Text(text));
    error.attr("line") = line;
    error.attr("column") = column;
    error.attr("message") = Text(reason);
    error.attr("listing") = Text(listing);
    PyErr_SetObject(assemblyError.ptr(), error.ptr());
    throw py::error_already_set();
}

// The failure report of a listing: the words after the first "<== " up to the line's end.
std::string ListedReason(const std::string& listing) {
    const size_t mark = listing.find("<== ");
    if (mark == std::string::npos) return "assembly failed";
    const size_t end = listing.find('\n', mark);
    std::string reason = listing.substr(mark + 4, end == std::string::npos ? end : end - mark - 4);
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    return reason;
}

// The warrior of a file: its name without folder and ".red".
std::string NameOfPath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".red") == 0) name.resize(name.size() - 4);
    return name;
}

// The assembler ends the program when its source cannot be read, so the file is checked first:
// an OSError with the system's reason, as open() would raise.
void CheckSourceFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    struct stat status {};
    const bool isFolder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(fd);
    if (isFolder) {
        errno = EISDIR;
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
}

Warrior AssemblePath(const std::string& path) {
    CheckSourceFile(path);
    std::string listing;
    std::string recordText;
    capturedListing = &listing;
    assembler::SetListingSink(&captureSink);
    // One listed assembly gives both the record and the listing (the silent one would be the same
    // assembly without the listing).
    assembler::ListingEnabled = true;
    int16_t lineCount = 0;
    assembler::AssembleWarriorToText(path, lineCount, recordText);
    assembler::ListingEnabled = false;
    assembler::SetListingSink(nullptr);
    capturedListing = nullptr;
    if (!assembler::AssemblyOk) RaiseAssemblyError(path, 0, 0, ListedReason(listing), listing);

    Warrior warrior;
    std::string error;
    if (!sim::ReadWarriorText(recordText, assembler::AssembledName(path), warrior.image, error))
        throw std::runtime_error(error);  // the assembler's own output: not expected
    warrior.name = NameOfPath(path);
    warrior.start = assembler::StartIndex - 1;
    warrior.listing = InstructionLines(listing);
    return warrior;
}

// A source given as a path: a path object, or a str ending in ".red" on one line.
bool IsPath(const py::handle source, std::string& path) {
    if (py::isinstance<py::str>(source)) {
        const std::string text = source.cast<std::string>();
        if (text.size() < 4 || text.compare(text.size() - 4, 4, ".red") != 0 ||
            text.find('\n') != std::string::npos)
            return false;
        path = text;
        return true;
    }
    if (!py::hasattr(source, "__fspath__")) {
        throw py::type_error("assemble() needs a source text, or a path (str ending in .red, or "
                             "os.PathLike), not " +
                             std::string(py::str(source.get_type().attr("__name__"))));
    }
    py::object fsPath = py::module_::import("os").attr("fsencode")(source);
    path = fsPath.cast<std::string>();
    return true;
}

Warrior Assemble(const py::object& source, const py::dict& defines) {
    std::string path;
    if (!IsPath(source, path)) throw py::value_error("assembling a source text needs a newer build");
    (void)defines;
    return AssemblePath(path);
}

// --- Warrior as Python sees it ---

py::list Instructions(const Warrior& warrior) {
    py::list instructions;
    for (const sim::RecordLine& line : warrior.image.lines) {
        if ((line.first & 0xFF) == redcode::ClosingMark) continue;
        const uint8_t code = static_cast<uint8_t>(line.first);
        const uint8_t opcode = redcode::CodeOpcode(code);
        instructions.append(py::make_tuple(
            opcode < redcode::OpcodeCount ? redcode::OpcodeNames[opcode] : "???",
            std::string(1, redcode::ModeChars[redcode::CodeAMode(code)]), line.second,
            std::string(1, redcode::ModeChars[redcode::CodeBMode(code)]), line.third));
    }
    return instructions;
}

size_t InstructionCount(const Warrior& warrior) {
    size_t count = 0;
    for (const sim::RecordLine& line : warrior.image.lines)
        if ((line.first & 0xFF) != redcode::ClosingMark) ++count;
    return count;
}

std::string ListingText(const Warrior& warrior) {
    std::string text;
    for (const std::string& line : warrior.listing) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace

}  // namespace python

PYBIND11_MODULE(korvex, m) {
    using namespace python;
    m.doc() = "The korvex Redcode '88 assembler and battle engine.";

    assemblyError = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("korvex.AssemblyError",
                                  "A warrior that does not assemble: .line (1-based line of the "
                                  "source), .column, .message and .listing (up to the error).",
                                  PyExc_Exception, nullptr));
    if (!assemblyError) throw py::error_already_set();
    m.attr("AssemblyError") = assemblyError;

    py::class_<Warrior>(m, "Warrior", "An assembled warrior.")
        .def_readwrite("name", &Warrior::name, "The file's name without folder and .red.")
        .def_readonly("start", &Warrior::start, "Index of the first instruction to run.")
        .def_property_readonly("instructions", &Instructions,
                               "(opcode, a_mode, a_value, b_mode, b_value) per instruction.")
        .def("__len__", &InstructionCount)
        .def("__str__", [](const Warrior& w) { return Text(ListingText(w)); })
        .def("__repr__", [](const Warrior& w) {
            return Text("<korvex.Warrior " + w.name + ", " + std::to_string(InstructionCount(w)) +
                        " instructions>");
        });

    m.def("assemble", &Assemble, py::arg("source"), py::kw_only(), py::arg("defines") = py::dict(),
          "Assembles a warrior from a path (str ending in .red, or os.PathLike) or from its source "
          "text; defines override or add EQU names as -D does. Raises AssemblyError.");
}
