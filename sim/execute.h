#pragma once
// One battle cycle: warrior 1's instruction step, then warrior 2's. The innermost loop of the
// simulator, so every instruction byte has its own handler, specialised at compile time for its
// opcode and both modes (ORDER OP: the switch in Execute follows redcode::Opcode), and the tracing
// the display needs is compiled in only where the display runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "asm/redcode.h"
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

inline int Wrap(int x, int coreSize) {
    return x >= coreSize ? x - coreSize : x;
}
inline int16_t Lower(int16_t x, int coreSize) {
    return static_cast<int16_t>(x == 0 ? coreSize - 1 : x - 1);
}

struct Operand {
    int pointer;
    CoreCell cell;  // copy of the cell at `pointer`, taken when the evaluation ends
};

template <int mode, Trace trace>
inline Operand Evaluate(int pc, int field, int coreSize, int16_t& decrementMark) {
    if constexpr (mode == redcode::Immediate) {
        return {pc, core[pc]};
    } else if constexpr (mode == redcode::Direct) {
        const int pointer = Wrap(pc + field, coreSize);
        return {pointer, core[pointer]};
    } else {
        const int m = Wrap(pc + field, coreSize);
        if constexpr (mode == redcode::Predecrement) {
            core[m].b = Lower(core[m].b, coreSize);
            if constexpr (trace != Trace::Off) decrementMark = static_cast<int16_t>(m);
        }
        const int pointer = Wrap(m + core[m].b, coreSize);
        return {pointer, core[pointer]};
    }
}

inline bool SameCell(const CoreCell& x, const CoreCell& y) {
    return x.code == y.code && x.a == y.a && x.b == y.b;
}

// The step of task t, already advanced (queue.current names its successor), at address pc.
template <uint8_t code, Trace trace>
void Execute(TaskQueue& queue, int t, int pc, int coreSize, int taskLimit) {
    constexpr int opcode = redcode::CodeOpcode(code);
    constexpr int aMode = redcode::CodeAMode(code);
    constexpr int bMode = redcode::CodeBMode(code);
    constexpr bool aImmediate = aMode == redcode::Immediate;

    const CoreCell ir = core[pc];
    const Operand a = Evaluate<aMode, trace>(pc, ir.a, coreSize, accessMarks.decrementA);
    const Operand b = Evaluate<bMode, trace>(pc, ir.b, coreSize, accessMarks.decrementB);
    const int aValue = aImmediate ? a.cell.a : a.cell.b;
    const int bValue = b.cell.b;

    TaskEntry& task = queue.entries[t];
    const int16_t next = static_cast<int16_t>(Wrap(pc + 1, coreSize));
    task.address = next;
    [[maybe_unused]] auto mark = [](int16_t& field, int cell) {
        if constexpr (trace != Trace::Off) field = static_cast<int16_t>(cell);
    };

    if constexpr (opcode == redcode::DAT) {
        RemoveTask(queue, static_cast<int16_t>(t));
        if constexpr (trace != Trace::Off) accessMarks.taskDied = 1;
    } else if constexpr (opcode == redcode::MOV) {
        if constexpr (aImmediate) {
            core[b.pointer].b = static_cast<int16_t>(aValue);
        } else {
            // Field by field: a whole-struct copy goes through the stack and stalls on its padding.
            CoreCell& target = core[b.pointer];
            target.code = a.cell.code;
            target.a = a.cell.a;
            target.b = a.cell.b;
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::ADD) {
        core[b.pointer].b = static_cast<int16_t>(Wrap(aValue + bValue, coreSize));
        if constexpr (!aImmediate) {
            core[b.pointer].a = static_cast<int16_t>(Wrap(a.cell.a + b.cell.a, coreSize));
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::SUB) {
        core[b.pointer].b = static_cast<int16_t>(Wrap(bValue + coreSize - aValue, coreSize));
        if constexpr (!aImmediate) {
            core[b.pointer].a =
                static_cast<int16_t>(Wrap(b.cell.a + coreSize - a.cell.a, coreSize));
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::JMP) {
        task.address = static_cast<int16_t>(a.pointer);
    } else if constexpr (opcode == redcode::JMZ) {
        if (bValue == 0) task.address = static_cast<int16_t>(a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::JMN) {
        if (bValue != 0) task.address = static_cast<int16_t>(a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::DJN) {
        core[b.pointer].b = Lower(core[b.pointer].b, coreSize);
        if (bValue != 1) task.address = static_cast<int16_t>(a.pointer);
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::CMP) {
        const bool equal = aImmediate ? aValue == bValue : SameCell(a.cell, b.cell);
        if (equal) task.address = static_cast<int16_t>(Wrap(next + 1, coreSize));
        mark(accessMarks.readA, a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::SLT) {
        if (aValue < bValue) task.address = static_cast<int16_t>(Wrap(next + 1, coreSize));
        mark(accessMarks.readA, a.pointer);
        mark(accessMarks.readB, b.pointer);
    } else if constexpr (opcode == redcode::SPL) {
        AddTask(queue, static_cast<int16_t>(t), static_cast<int16_t>(a.pointer), taskLimit);
    }
}

[[noreturn]] inline void ExecuteUnknown(TaskQueue&, int, int, int, int) {
    UnknownCommand();
}

using Handler = void (*)(TaskQueue&, int, int, int, int);

template <Trace trace, size_t... codes>
constexpr std::array<Handler, 256> MakeHandlers(std::index_sequence<codes...>) {
    return {{(redcode::CodeOpcode(codes) < redcode::OpcodeCount
                  ? &Execute<static_cast<uint8_t>(codes), trace>
                  : &ExecuteUnknown)...}};
}

template <Trace trace>
inline constexpr std::array<Handler, 256> handlers =
    MakeHandlers<trace>(std::make_index_sequence<256>{});

}  // namespace detail

// One instruction step of warrior w (0 or 1).
template <Trace trace>
inline void ExecuteStep(int w, int taskLimit, int coreSize) {
    TaskQueue& queue = taskQueues[w];
    if constexpr (trace != Trace::Off) accessMarks = AccessMarks{-1, -1, -1, -1, -1, 0};
    const int t = queue.current;
    const int pc = queue.entries[t].address;
    queue.current = queue.entries[t].next;
    detail::handlers<trace>[core[pc].code](queue, t, pc, coreSize, taskLimit);
    if constexpr (trace == Trace::Display) DrawStep(w, static_cast<int16_t>(pc));
}

// One cycle. Both warriors must have a task; warrior 2 steps even when warrior 1's step has just
// ended its last task.
template <Trace trace>
inline void ExecuteCycle(int16_t taskLimit, int16_t coreSize) {
    ExecuteStep<trace>(0, taskLimit, coreSize);
    ExecuteStep<trace>(1, taskLimit, coreSize);
}

}  // namespace sim
