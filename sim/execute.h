#pragma once
// One battle cycle: warrior 1's instruction step, then warrior 2's. The innermost loop of the
// simulator, so every instruction byte has its own handler, specialised at compile time for its
// opcode and both modes (ORDER OP: the switch in Execute follows redcode::Opcode), and the tracing
// the display needs is compiled in only where the display runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "asm/redcode.h"
#include "platform/keyboard.h"
#include "sim/core.h"
#include "sim/display_hooks.h"

namespace sim {

// What the last step of one warrior touched, for the display's core map; -1: nothing.
struct AccessMarks {
    int16_t decrementA;  // cell whose B-field the A operand's predecrement lowered
    int16_t decrementB;  // cell whose B-field the B operand's predecrement lowered
    int16_t written;     // cell written by MOV, ADD, SUB or DJN
    int16_t readA;       // A target read by CMP or SLT
    int16_t readB;       // B target read by JMZ, JMN, CMP or SLT
    uint16_t taskDied;   // 1 when the step executed DAT
};

extern AccessMarks accessMarks;

// Off: the display-off battle, no tracing at all (the marks are only ever drawn). Marks: the
// marks are kept but nothing is drawn. Display: marks kept and each step drawn (DrawStep).
enum class Trace { Off, Marks, Display };

// Exit status after "Unknown command this is probably a bug"; the headless run makes it 1.
extern int unknownCommandExitStatus;

// A task reached an opcode number above 10: says so and ends the program.
[[noreturn]] void UnknownCommand();

namespace detail {

// Addresses are unsigned in here: they index the core without sign extension.
inline unsigned Wrap(unsigned x, unsigned coreSize) {
    return x >= coreSize ? x - coreSize : x;
}
inline unsigned Lower(unsigned x, unsigned coreSize) {
    return x == 0 ? coreSize - 1 : x - 1;
}

// A copy of a cell is taken as one machine word (see CoreCell), so that it is one load and one
// store, and a store the next step reads back comes forward whole.
using CellWord = uint64_t;
inline CellWord Load(unsigned address) {
    CellWord word;
    std::memcpy(&word, &core[address], sizeof word);
    return word;
}
inline void Store(unsigned address, CellWord word) {
    std::memcpy(&core[address], &word, sizeof word);
}
inline unsigned CodeOf(CellWord w) {
    return static_cast<uint8_t>(w);
}
inline unsigned AOf(CellWord w) {
    return static_cast<uint16_t>(w >> 16);
}
inline unsigned BOf(CellWord w) {
    return static_cast<uint16_t>(w >> 32);
}
inline bool SameCell(CellWord x, CellWord y) {
    return ((x ^ y) & CellFieldsMask) == 0;
}
inline void SetB(unsigned address, unsigned b) {
    core[address].b = static_cast<int16_t>(b);
}
inline void SetA(unsigned address, unsigned a) {
    core[address].a = static_cast<int16_t>(a);
}

struct Operand {
    unsigned pointer;
    CellWord cell;  // copy of the cell at `pointer`, taken when the evaluation ends
};

// `irCurrent`: nothing has written the instruction's cell since it was fetched (only the A
// operand's predecrement can), so the copy in hand serves for it and the step need not wait for
// the cell to come back from memory: a lone imp's whole speed.
template <int mode, bool irCurrent, Trace trace>
inline Operand Evaluate(unsigned pc, CellWord ir, unsigned field, unsigned coreSize,
                        int16_t& decrementMark) {
    if constexpr (mode == redcode::Immediate) {
        return {pc, irCurrent ? ir : Load(pc)};
    } else if constexpr (mode == redcode::Direct) {
        if (irCurrent && field == 0) return {pc, ir};
        const unsigned pointer = Wrap(pc + field, coreSize);
        return {pointer, Load(pointer)};
    } else {
        const unsigned m = Wrap(pc + field, coreSize);
        unsigned intermediate = static_cast<uint16_t>(core[m].b);
        if constexpr (mode == redcode::Predecrement) {
            intermediate = Lower(intermediate, coreSize);
            SetB(m, intermediate);
            if constexpr (trace != Trace::Off) decrementMark = static_cast<int16_t>(m);
        }
        const unsigned pointer = Wrap(m + intermediate, coreSize);
        return {pointer, Load(pointer)};
    }
}

// The step of task t at address pc, already advanced: queue.current names the task that runs next,
// `successor`. Returns the address the task goes on at when that is t itself (a lone task), else
// -1.
template <uint8_t code, Trace trace>
int Execute(TaskQueue& queue, unsigned t, unsigned pc, unsigned successor, unsigned coreSize,
            int taskLimit) {
    constexpr int opcode = redcode::CodeOpcode(code);
    constexpr int aMode = redcode::CodeAMode(code);
    constexpr int bMode = redcode::CodeBMode(code);
    constexpr bool aImmediate = aMode == redcode::Immediate;

    const CellWord ir = Load(pc);
    const Operand a =
        Evaluate<aMode, true, trace>(pc, ir, AOf(ir), coreSize, accessMarks.decrementA);
    const Operand b = Evaluate<bMode, aMode != redcode::Predecrement, trace>(
        pc, ir, BOf(ir), coreSize, accessMarks.decrementB);
    const unsigned aValue = aImmediate ? AOf(a.cell) : BOf(a.cell);
    const unsigned bValue = BOf(b.cell);

    const unsigned next = Wrap(pc + 1, coreSize);
    unsigned address = next;
    [[maybe_unused]] auto mark = [](int16_t& field, unsigned cell) {
        if constexpr (trace != Trace::Off) field = static_cast<int16_t>(cell);
    };
    [[maybe_unused]] auto jump = [&address](unsigned target) { address = target; };

    if constexpr (opcode == redcode::DAT) {
        RemoveTask(queue, static_cast<int16_t>(t));
        if constexpr (trace != Trace::Off) accessMarks.taskDied = 1;
    } else if constexpr (opcode == redcode::MOV) {
        if constexpr (aImmediate) {
            SetB(b.pointer, aValue);
        } else {
            Store(b.pointer, a.cell);
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::ADD) {
        SetB(b.pointer, Wrap(aValue + bValue, coreSize));
        if constexpr (!aImmediate) SetA(b.pointer, Wrap(AOf(a.cell) + AOf(b.cell), coreSize));
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::SUB) {
        SetB(b.pointer, Wrap(bValue + coreSize - aValue, coreSize));
        if constexpr (!aImmediate) {
            SetA(b.pointer, Wrap(AOf(b.cell) + coreSize - AOf(a.cell), coreSize));
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::JMP) {
        jump(a.pointer);
    } else if constexpr (opcode == redcode::JMZ) {
        if (bValue == 0) jump(a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::JMN) {
        if (bValue != 0) jump(a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::DJN) {
        SetB(b.pointer, Lower(bValue, coreSize));
        if (bValue != 1) jump(a.pointer);
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::CMP) {
        const bool equal = aImmediate ? aValue == bValue : SameCell(a.cell, b.cell);
        if (equal) jump(Wrap(next + 1, coreSize));
        mark(accessMarks.readA, a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::SLT) {
        if (aValue < bValue) jump(Wrap(next + 1, coreSize));
        mark(accessMarks.readA, a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::SPL) {
        AddTask(queue, static_cast<int16_t>(t), static_cast<int16_t>(a.pointer), taskLimit);
    }
    queue.entries[t].address = static_cast<int16_t>(address);
    return successor == t ? static_cast<int>(address) : -1;
}

[[noreturn]] inline int ExecuteUnknown(TaskQueue&, unsigned, unsigned, unsigned, unsigned, int) {
    UnknownCommand();
}

using Handler = int (*)(TaskQueue&, unsigned, unsigned, unsigned, unsigned, int);

template <Trace trace, size_t... codes>
constexpr std::array<Handler, 256> MakeHandlers(std::index_sequence<codes...>) {
    return {{(redcode::CodeOpcode(codes) < redcode::OpcodeCount
                  ? &Execute<static_cast<uint8_t>(codes), trace>
                  : &ExecuteUnknown)...}};
}

template <Trace trace>
inline constexpr std::array<Handler, 256> handlers =
    MakeHandlers<trace>(std::make_index_sequence<256>{});

// One step of a warrior whose next task is `current`, as ExecuteStep<Trace::Off> but with the
// queue's current task kept in a register, and the task's address too when the step found the
// same task next (knownAddress, -1 when not known): a lone task then never waits for its own
// address to come back from memory.
inline void FastStep(TaskQueue& queue, unsigned& current, int& knownAddress, unsigned coreSize,
                     int taskLimit) {
    const unsigned t = current;
    const unsigned pc = knownAddress >= 0 ? static_cast<unsigned>(knownAddress)
                                          : static_cast<uint16_t>(queue.entries[t].address);
    current = static_cast<uint16_t>(queue.entries[t].next);
    queue.current = static_cast<int16_t>(current);
    knownAddress = handlers<Trace::Off>[core[pc].code](queue, t, pc, current, coreSize, taskLimit);
}

}  // namespace detail

// One instruction step of warrior w (0 or 1).
template <Trace trace>
inline void ExecuteStep(int w, int taskLimit, unsigned coreSize) {
    TaskQueue& queue = taskQueues[w];
    if constexpr (trace != Trace::Off) accessMarks = AccessMarks{-1, -1, -1, -1, -1, 0};
    const unsigned t = static_cast<uint16_t>(queue.current);
    const unsigned pc = static_cast<uint16_t>(queue.entries[t].address);
    const unsigned successor = static_cast<uint16_t>(queue.entries[t].next);
    queue.current = static_cast<int16_t>(successor);
    detail::handlers<trace>[core[pc].code](queue, t, pc, successor, coreSize, taskLimit);
    if constexpr (trace == Trace::Display) DrawStep(w, static_cast<int16_t>(pc));
}

// One cycle. Both warriors must have a task; warrior 2 steps even when warrior 1's step has just
// ended its last task.
template <Trace trace>
inline void ExecuteCycle(int16_t taskLimit, int16_t coreSize) {
    ExecuteStep<trace>(0, taskLimit, static_cast<uint16_t>(coreSize));
    ExecuteStep<trace>(1, taskLimit, static_cast<uint16_t>(coreSize));
}

// The display-off automatic run: up to `cycles` cycles, each as ExecuteCycle<Trace::Off>, while
// both warriors have a task and no key is waiting (asked before every cycle). Returns the cycles
// it ran.
inline int32_t RunCycles(int32_t cycles, int16_t taskLimit, int16_t coreSize) {
    const unsigned size = static_cast<uint16_t>(coreSize);
    unsigned current1 = static_cast<uint16_t>(taskQueues[0].current);
    unsigned current2 = static_cast<uint16_t>(taskQueues[1].current);
    int known1 = -1;
    int known2 = -1;
    int32_t left = cycles;
    while (left > 0 && taskQueues[0].count > 0 && taskQueues[1].count > 0 &&
           !platform::KeyWaiting()) {
        detail::FastStep(taskQueues[0], current1, known1, size, taskLimit);
        detail::FastStep(taskQueues[1], current2, known2, size, taskLimit);
        --left;
    }
    return cycles - left;
}

}  // namespace sim
