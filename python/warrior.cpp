/*
 * Converts a Warrior to and from Python values: it shows the image as tuples, builds an image from
 * such tuples, compares warriors, and packs one into a plain tuple and back for pickling. An image
 * holds one record per instruction and a closing record, which the instruction views skip. Python
 * sees indices from 0, as does the `start` field, while labels and the closing record count from
 * 1, so code that crosses between them adds or subtracts 1.
 */
#include "python/warrior.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <tuple>

#include "asm/redcode.h"
#include "python/exceptions.h"
#include "python/text.h"

namespace python {

namespace {

// Only the low byte of the signed 16-bit word is compared, so its sign and high bits do not
// matter.
bool IsInstruction(const sim::RecordLine& line) {
    return (line.first & 0xFF) != redcode::ClosingMark;
}

// One field of an instruction tuple: a whole number of 16 bits, as an assembled file holds.
int16_t FieldValue(py::handle value, size_t index, const char* field) {
    // Checked first so that a float or a str gets a message naming the tuple and field. A bool
    // passes, being a subclass of int.
    if (!PyLong_Check(value.ptr()))
        throw py::type_error("instructions[" + std::to_string(index) + "]: " + field +
                             " must be an int, not " + TypeName(value));
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    // Overflow needs its own test: a number too big for long long comes back as -1, which is
    // inside the range.
    if (overflow != 0 || number < INT16_MIN || number > INT16_MAX)
        throw py::value_error("instructions[" + std::to_string(index) + "]: " + field + " " +
                              std::string(py::str(value)) +
                              " is outside the 16-bit range -32768 .. 32767");
    return static_cast<int16_t>(number);
}

// One of the words of a field of an instruction tuple (an opcode or a mode), by its index.
uint8_t FieldChoice(py::handle value, size_t index, const char* field, const char* const* words,
                    size_t count) {
    // The match is exact, and the word's position in `words` is the code returned. A value that is
    // no str skips the search and gets the same ValueError.
    if (py::isinstance<py::str>(value)) {
        const std::string word = Utf8(value);
        for (size_t i = 0; i < count; ++i)
            if (word == words[i]) return static_cast<uint8_t>(i);
    }
    std::string known;
    for (size_t i = 0; i < count; ++i)
        known += std::string(i == 0 ? "" : ", ") + words[i];
    throw py::value_error("instructions[" + std::to_string(index) + "]: " + field +
                          " must be one of " + known + ", not " + std::string(py::repr(value)));
}

}  // namespace

py::list Instructions(const Warrior& warrior) {
    py::list instructions;
    for (const sim::RecordLine& line : warrior.image.lines) {
        if (!IsInstruction(line)) continue;
        const uint8_t code = static_cast<uint8_t>(line.first);
        const uint8_t opcode = redcode::CodeOpcode(code);
        // Keeps an opcode beyond the name table from reading past its end.
        const char* name = opcode < redcode::OpcodeCount ? redcode::OpcodeNames[opcode] : "???";
        instructions.append(py::make_tuple(
            name, std::string(1, redcode::ModeChars[redcode::CodeAMode(code)]), line.second,
            std::string(1, redcode::ModeChars[redcode::CodeBMode(code)]), line.third));
    }
    return instructions;
}

size_t InstructionCount(const Warrior& warrior) {
    size_t count = 0;
    for (const sim::RecordLine& line : warrior.image.lines)
        if (IsInstruction(line)) ++count;
    return count;
}

py::dict Labels(const Warrior& warrior) {
    py::dict labels;
    for (const assembler::Label& label : warrior.labels)
        labels[Text(label.name)] = label.index - 1;
    // The stored index counts from 1, so a label on the first instruction gives 0. A repeated name
    // keeps its last index.
    return labels;
}

std::string ListingText(const Warrior& warrior) {
    std::string text;
    for (const std::string& line : warrior.listing) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

bool SameWarrior(const Warrior& a, const Warrior& b) {
    if (a.name != b.name || a.start != b.start) return false;
    // Only instruction records are compared, in order; labels, listing and source do not make two
    // warriors differ.
    std::vector<std::tuple<int16_t, int16_t, int16_t>> x, y;
    for (const sim::RecordLine& line : a.image.lines)
        if (IsInstruction(line)) x.emplace_back(line.first, line.second, line.third);
    for (const sim::RecordLine& line : b.image.lines)
        if (IsInstruction(line)) y.emplace_back(line.first, line.second, line.third);
    return x == y;
}

Warrior FromInstructions(const py::iterable& instructions, py::handle start,
                         const std::string& name) {
    const char* opcodes[redcode::OpcodeCount];
    for (int i = 0; i < redcode::OpcodeCount; ++i)
        opcodes[i] = redcode::OpcodeNames[i];
    // The order must be that of ModeChars: the position found here is packed into the code, and
    // Instructions looks it up there again.
    const char* const modes[] = {"$", "#", "@", "<"};
    static_assert(std::size(redcode::ModeChars) == 4);
    Warrior warrior;
    warrior.name = name;
    size_t index = 0;
    for (const py::handle item : instructions) {
        // The cast converts other sequences, so a list of five fields works too.
        const py::tuple fields = py::reinterpret_borrow<py::object>(item).cast<py::tuple>();
        if (fields.size() != 5)
            throw py::value_error("instructions[" + std::to_string(index) +
                                  "]: needs 5 fields (opcode, a_mode, a_value, b_mode, b_value), "
                                  "not " +
                                  std::to_string(fields.size()));
        const uint8_t opcode =
            FieldChoice(fields[0], index, "the opcode", opcodes, redcode::OpcodeCount);
        const uint8_t aMode = FieldChoice(fields[1], index, "a_mode", modes, 4);
        const int16_t a = FieldValue(fields[2], index, "a_value");
        const uint8_t bMode = FieldChoice(fields[3], index, "b_mode", modes, 4);
        const int16_t b = FieldValue(fields[4], index, "b_value");
        warrior.image.lines.push_back(
            {static_cast<int16_t>(redcode::PackCode(opcode, aMode, bMode)), a, b});
        ++index;
    }
    int overflow = 0;
    // -1 stands in for a start that is no int; the type check below throws before the range check
    // could see it.
    const long long first =
        PyLong_Check(start.ptr()) ? PyLong_AsLongLongAndOverflow(start.ptr(), &overflow) : -1;
    if (!PyLong_Check(start.ptr()))
        throw py::type_error("start must be an int, not " + TypeName(start));
    // With 3 instructions 0 .. 2 pass and 3 is refused. With none, the limit is still 1, so that a
    // start of 0 is accepted.
    if (overflow != 0 || first < 0 ||
        static_cast<unsigned long long>(first) >= std::max<size_t>(index, 1))
        throw py::value_error("start: needs the index of an instruction, 0 .. " +
                              std::to_string(index == 0 ? 0 : index - 1) + ", not " +
                              std::string(py::str(start)));
    warrior.start = static_cast<int>(first);
    // The closing record holds the start counted from 1, in both fields: start 2 gives 3 and 3.
    const int16_t closing = static_cast<int16_t>(warrior.start + 1);
    warrior.image.lines.push_back({redcode::ClosingMark, closing, closing});
    if (index == 0) Warn("<instructions>: the warrior has no instructions");
    return warrior;
}

// WarriorFromState reads these fields by position, so both must change together. Strings go as
// bytes because a str would have to be valid UTF-8, and label indices stay counted from 1.
py::tuple WarriorState(const Warrior& w) {
    py::list lines, listing, labels;
    for (const sim::RecordLine& line : w.image.lines)
        lines.append(py::make_tuple(line.first, line.second, line.third));
    for (const std::string& listed : w.listing)
        listing.append(py::bytes(listed));
    for (const assembler::Label& label : w.labels)
        labels.append(py::make_tuple(py::bytes(label.name), label.index));
    return py::make_tuple(py::bytes(w.name), w.start, lines, listing, labels, py::bytes(w.source));
}

Warrior WarriorFromState(const py::tuple& state) {
    // Warriors pickled before they kept their source have 5 fields.
    if (state.size() != 5 && state.size() != 6)
        throw std::runtime_error("a Warrior's pickled state has 6 fields");
    Warrior w;
    w.name = state[0].cast<std::string>();
    w.start = state[1].cast<int>();
    for (const py::handle line : state[2].cast<py::list>()) {
        // A number that does not fit 16 bits fails the cast rather than wrapping.
        const auto [first, second, third] = line.cast<std::tuple<int16_t, int16_t, int16_t>>();
        w.image.lines.push_back({first, second, third});
    }
    for (const py::handle listed : state[3].cast<py::list>())
        w.listing.push_back(listed.cast<std::string>());
    for (const py::handle label : state[4].cast<py::list>()) {
        const auto [name, index] = label.cast<std::tuple<std::string, int16_t>>();
        w.labels.push_back({name, index});
    }
    // A state of 5 fields leaves the source empty.
    if (state.size() == 6) w.source = state[5].cast<std::string>();
    return w;
}

}  // namespace python
