#include "python/assembly.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "asm/assembler.h"
#include "asm/redcode.h"
#include "platform/strings.h"
#include "python/exceptions.h"
#include "python/options.h"
#include "python/source.h"
#include "python/text.h"

namespace python {

namespace {

// "where:line:column: text", the line and the column as far as they are known, as the error's
// text names its place.
std::string PlaceText(const std::string& where, int line, int column, const std::string& text) {
    std::string place = where;
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    return place + ": " + text;
}

// The assembly's warnings as Python warnings of korvex.AssemblyWarning, in the order found; a
// filter that turns them into errors raises the first. Then one for each define the source had
// no use for.
void IssueWarnings(const std::string& where, const assembler::AssemblyResult& result) {
    for (const assembler::AssemblyWarning& warning : result.warnings)
        Warn(PlaceText(where, warning.line, warning.column, warning.text));
    for (const std::string& name : result.unusedDefines)
        Warn(where + ": defines: " + name + " names nothing in the source");
}

[[noreturn]] void RaiseAssemblyError(const std::string& where,
                                     const assembler::AssemblyResult& result) {
    const assembler::AssemblyFailure& failure = result.failure;
    const int line = failure.line, column = failure.column;
    const std::string text = PlaceText(where, line, column, failure.reason);
    std::string listing;
    for (const std::string& listed : result.listing)
        listing += platform::PrintableKeepingTabs(listed) + "\n";
    py::object error = Exceptions().assemblyError(Text(text));
    error.attr("line") = line;
    error.attr("column") = column;
    error.attr("message") = Text(failure.reason);
    error.attr("listing") = Text(listing);
    const auto textOrNone = [](const std::string& text) -> py::object {
        return text.empty() ? py::none() : py::object(Text(text));
    };
    // (A define's value is an int here, never at fault: failure.define stays empty.)
    error.attr("undefined_name") = textOrNone(failure.undefinedName);
    Raise(error);
}

// The defines as the assembler takes them: each value as the operand text of an EQU.
std::vector<assembler::Define> Defines(const py::dict& defines) {
    std::vector<assembler::Define> list;
    for (const auto& [name, value] : defines) {
        if (!py::isinstance<py::str>(name))
            throw py::type_error("defines: a name must be a str, not " + TypeName(name));
        if (!PyLong_Check(value.ptr()))
            throw py::type_error("defines: " + Utf8(name) + " must be an int, not " +
                                 TypeName(value));
        list.push_back({Utf8(name), std::string(py::str(value))});
    }
    return list;
}

// Assembles `text` as the source `where` (a file's path, or "<source>" for a text), read as
// `reading` says, with the GIL released: an assembly holds no state outside its call, so other
// threads run Python meanwhile and may assemble at once. One listed assembly gives both the image
// and the listing: a silent one would be the same assembly without it. The warnings are issued
// before a failure is raised.
Warrior AssembleText(const std::string& where, const std::string& text,
                     std::vector<assembler::Define> defines, const sim::SourceReading& reading) {
    assembler::AssemblyInput input;
    // The assembled name of a source name that does not end in ".red" would be the name itself:
    // the record goes to memory either way.
    input.sourceName = where;
    input.sourceText = &text;
    input.defines = std::move(defines);
    input.listing = true;
    input.dialect = reading.dialect;
    input.run = reading.run;
    sim::WarriorBuild build;
    {
        py::gil_scoped_release release;
        build = sim::AssembleImage(input);
    }
    const assembler::AssemblyResult& result = build.assembly;
    IssueWarnings(where, result);
    if (!result.ok) {
        const assembler::AssemblyFailure& failure = result.failure;
        if (failure.defineIsLabel) {
            throw py::value_error("defines: " + failure.word + " is an instruction label of " +
                                  where + " (line " + std::to_string(failure.line) +
                                  "), not an EQU name");
        }
        RaiseAssemblyError(where, result);
    }
    if (!build.ok) throw std::runtime_error(build.error);  // the assembler's own output
    Warrior warrior;
    warrior.source = text;
    warrior.image = std::move(build.image);
    warrior.start = result.start - 1;
    for (const assembler::Instruction& instruction : result.instructions) {
        const size_t line = static_cast<size_t>(instruction.listingLine);
        warrior.listing.push_back(platform::PrintableKeepingTabs(
            instruction.listingLine >= 0 && line < result.listing.size() ? result.listing[line]
                                                                         : instruction.sourceLine));
    }
    warrior.labels = result.labels;
    // The source's own name for the warrior (the Pmars dialect's ";name"), when it has one.
    if (reading.dialect == assembler::Dialect::Pmars) warrior.name = result.name;
    return warrior;
}

// An assembled file read as the command line reads one: the image, no listing, no labels.
Warrior ReadAssembled(const std::string& path) {
    const std::string text = ReadSource(path);
    Warrior warrior;
    std::string error;
    bool read = false;
    {
        py::gil_scoped_release release;
        read = sim::ReadWarriorText(text, path, warrior.image, error);
    }
    if (!read) throw py::value_error(error);
    // The start as a battle takes it: the last closing line's.
    bool empty = true;
    for (const sim::RecordLine& line : warrior.image.lines) {
        if ((line.first & 0xFF) == redcode::ClosingMark)
            warrior.start = line.second - 1;
        else
            empty = false;
    }
    // A source of none says so in its assembly's warnings.
    if (empty) Warn(path + ": the warrior has no instructions");
    warrior.source = text;
    return warrior;
}

// A file's warrior, its name the source's own or empty.
Warrior AssemblePath(const std::string& path, std::vector<assembler::Define> defines,
                     const sim::SourceReading& reading) {
    if (path.ends_with(".rec")) return ReadAssembled(path);
    return AssembleText(path, ReadSource(path), std::move(defines), reading);
}

}  // namespace

sim::SourceReading ReadingOf(const std::string& dialect, py::handle coreSize, py::handle maxTasks,
                             py::handle cycles) {
    sim::SourceReading reading;
    reading.dialect = DialectNamed(dialect);
    reading.run.coreSize =
        static_cast<int32_t>(OptionNumber(coreSize, "core_size", sim::CoreSizeRange));
    reading.run.maxTasks =
        static_cast<int32_t>(OptionNumber(maxTasks, "max_tasks", sim::TasksRange));
    reading.run.cycles = static_cast<int32_t>(OptionNumber(cycles, "cycles", sim::CyclesRange));
    return reading;
}

Warrior Assemble(const py::object& source, const py::dict& defines,
                 const sim::SourceReading& reading) {
    std::vector<assembler::Define> list = Defines(defines);
    for (const assembler::Define& define : list) {
        if (define.name.empty()) throw py::value_error("defines: a name must not be empty");
        if (const char* kind = assembler::ReservedWordKind(define.name, reading.dialect))
            throw py::value_error("defines: " + define.name + " is " + kind +
                                  " and cannot be defined");
    }
    std::string path;
    if (!IsPath(source, path)) {
        Warrior warrior = AssembleText(TextSourceName, Utf8(source), std::move(list), reading);
        if (warrior.name.empty()) warrior.name = "warrior";
        return warrior;
    }
    if (path.ends_with(".rec") && !list.empty())
        throw py::value_error("defines: " + path +
                              " is an assembled file (.rec); defines apply to a source (.red)");
    Warrior warrior = AssemblePath(path, std::move(list), reading);
    if (warrior.name.empty()) warrior.name = NameOfPath(path);
    return warrior;
}

Warrior AssembleFile(const std::string& path, const sim::SourceReading& reading) {
    return AssemblePath(path, {}, reading);
}

}  // namespace python
