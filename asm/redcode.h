#pragma once
// The instruction set shared by the assembler, the assembled warrior file, the engine and the
// listing windows. ORDER OP: every table indexed by opcode follows the order of `Opcode`.
#include <cstdint>

namespace redcode {

enum Opcode : uint8_t {
    DAT = 0,   // data; a task that executes it dies
    MOV = 1,   // copy A to B
    ADD = 2,   // add A to B
    SUB = 3,   // subtract A from B
    JMP = 4,   // jump to A
    JMZ = 5,   // jump to A if B is zero
    JMN = 6,   // jump to A if B is not zero
    DJN = 7,   // decrement B, jump to A if not zero
    CMP = 8,   // skip next if A equals B
    SLT = 9,   // skip next if A is less than B
    SPL = 10,  // split: new task at A
};
constexpr int OpcodeCount = 11;

// ORDER OP. Arrays of characters, not pointers, so that the table needs no relocation and stays
// in read-only memory.
constexpr char OpcodeNames[OpcodeCount][4] = {"DAT", "MOV", "ADD", "SUB", "JMP", "JMZ",
                                              "JMN", "DJN", "CMP", "SLT", "SPL"};

enum AddressMode : uint8_t {
    Direct = 0,        // no mode character ("$" accepted in source)
    Immediate = 1,     // "#"
    Indirect = 2,      // "@"
    Predecrement = 3,  // "<"
};

// The mode characters of the listing, indexed by AddressMode.
constexpr char ModeChars[4] = {'$', '#', '@', '<'};

// ORDER OP: the mode characters an operand may not carry, per opcode. DAT holds only data, so it
// takes immediate and predecrement operands; a jump target or split target cannot be immediate;
// the destination of a copy, an arithmetic or a comparison cannot be immediate.
constexpr char ForbiddenAModes[OpcodeCount][3] = {"$@", "",  "", "", "#", "#",
                                                  "#",  "#", "", "", "#"};
constexpr char ForbiddenBModes[OpcodeCount][3] = {"$@", "#", "#", "#", "", "",
                                                  "",   "",  "#", "#", ""};

// code = opcode * 16 + A-mode * 4 + B-mode
constexpr uint8_t PackCode(uint8_t opcode, uint8_t aMode, uint8_t bMode) {
    return static_cast<uint8_t>(opcode * 16 + aMode * 4 + bMode);
}
constexpr uint8_t CodeOpcode(uint8_t code) {
    return code >> 4;
}
constexpr uint8_t CodeAMode(uint8_t code) {
    return (code >> 2) & 3;
}
constexpr uint8_t CodeBMode(uint8_t code) {
    return code & 3;
}

// The closing line of an assembled warrior file starts with this instruction byte.
constexpr int ClosingMark = 255;

}  // namespace redcode
