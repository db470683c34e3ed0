#pragma once
// korvex.Warrior: an assembled warrior, what Python reads of it, warriors made of instruction
// tuples, equality and pickling.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/loader.h"

namespace python {

namespace py = pybind11;

// An assembled warrior: the image battles load, and what Python shows of it.
struct Warrior {
    std::string name;
    int start = 0;                         // 0-based index of the first instruction to run
    sim::WarriorImage image;               // the assembled file's lines, closing line last
    std::vector<std::string> listing;      // the second pass's instruction lines; none for a .rec
    std::vector<assembler::Label> labels;  // instruction labels, numbered from 1; none for a .rec
    std::string source;  // the text it was assembled or read from, which a hill keeps; none for
                         // a warrior of instruction tuples
};

// (opcode, a_mode, a_value, b_mode, b_value) per instruction.
py::list Instructions(const Warrior& warrior);
size_t InstructionCount(const Warrior& warrior);
// The instruction labels by name, each with the 0-based index of its instruction, as `start`.
py::dict Labels(const Warrior& warrior);
// The listing's instruction lines, one a line.
std::string ListingText(const Warrior& warrior);

// The same name, start and instructions.
bool SameWarrior(const Warrior& a, const Warrior& b);

// A warrior of (opcode, a_mode, a_value, b_mode, b_value) tuples, as .instructions gives them:
// the image an assembled file of those lines would give, without labels or listing.
Warrior FromInstructions(const py::iterable& instructions, py::handle start,
                         const std::string& name);

// A warrior's pickled state and back.
py::tuple WarriorState(const Warrior& w);
Warrior WarriorFromState(const py::tuple& state);

}  // namespace python
