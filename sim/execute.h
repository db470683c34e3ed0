#pragma once
// One battle cycle: warrior 1's instruction step, then warrior 2's. The innermost loop of the
// simulator, so every instruction byte has its own handler, specialised at compile time for its
// opcode and both modes (ORDER OP: the switch in FastStep follows redcode::Opcode). What a step
// touched is kept only for a tracer that wants it, and the tracer's drawing is compiled in only
// where the display instantiates the engine with it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "asm/redcode.h"
#include "sim/battle.h"
#include "sim/core.h"

namespace sim {

// Tracers: what the engine tells about each step. `keepsMarks`: the battle's `marks` are kept;
// Step(battle, w, pc) runs after each step of warrior w, which executed the instruction at pc.
struct NoTrace {
    static constexpr bool keepsMarks = false;
    void Step(const Battle&, int, int16_t) {}
};
struct MarksTrace {
    static constexpr bool keepsMarks = true;
    void Step(const Battle&, int, int16_t) {}
};

// How the program reports a task of warrior w (0 or 1) that reached an opcode number above 10; it
// must end the program. The default says "Unknown command this is probably a bug" on standard
// output and ends with status 0; nullptr puts the default back.
using UnknownCommandReport = void (*)(int w);
void SetUnknownCommandReport(UnknownCommandReport report);

// A task of warrior w reached an opcode number above 10: the report runs, once, whichever thread
// gets there first; the others wait for the end of the program.
[[noreturn]] void UnknownCommand(int w);

namespace detail {

// Addresses and fields are unsigned machine words in here: they index the core with neither sign
// extension nor zero extension.
using Word = size_t;
// x below 2 * coreSize. The borrow of x - coreSize decides, so that no compare is needed.
inline Word Wrap(Word x, Word coreSize) {
    Word reduced;
    return __builtin_sub_overflow(x, coreSize, &reduced) ? x : reduced;
}
inline Word Lower(Word x, Word coreSize) {
    return x == 0 ? coreSize - 1 : x - 1;
}

// A copy of a cell is taken as one machine word (see CoreCell), so that it is one load and one
// store, and a store the next step reads back comes forward whole.
using CellWord = uint64_t;
inline CellWord Load(const CoreCell* core, Word address) {
    CellWord word;
    std::memcpy(&word, &core[address], sizeof word);
    return word;
}
inline void Store(CoreCell* core, Word address, CellWord word) {
    std::memcpy(&core[address], &word, sizeof word);
}
inline Word CodeOf(CellWord w) {
    return static_cast<uint8_t>(w);
}
inline Word AOf(CellWord w) {
    return static_cast<uint16_t>(w >> 16);
}
inline Word BOf(CellWord w) {
    return static_cast<uint16_t>(w >> 32);
}
inline bool SameCell(CellWord x, CellWord y) {
    return ((x ^ y) & CellFieldsMask) == 0;
}
inline void SetB(CoreCell* core, Word address, Word b) {
    core[address].b = static_cast<int16_t>(b);
}
inline void SetA(CoreCell* core, Word address, Word a) {
    core[address].a = static_cast<int16_t>(a);
}

struct Operand {
    Word pointer;
    CellWord cell;  // copy of the cell at `pointer`, taken when the evaluation ends
};

// `irCurrent`: nothing has written the instruction's cell since it was fetched (only the A
// operand's predecrement can), so the copy in hand serves for an immediate operand.
template <int mode, bool irCurrent, bool marks>
inline Operand Evaluate(CoreCell* core, Word pc, CellWord ir, Word field, Word coreSize,
                        int16_t& decrementMark) {
    if constexpr (mode == redcode::Immediate) {
        return {pc, irCurrent ? ir : Load(core, pc)};
    } else if constexpr (mode == redcode::Direct) {
        const Word pointer = Wrap(pc + field, coreSize);
        return {pointer, Load(core, pointer)};
    } else {
        const Word m = Wrap(pc + field, coreSize);
        Word intermediate = static_cast<uint16_t>(core[m].b);
        if constexpr (mode == redcode::Predecrement) {
            intermediate = Lower(intermediate, coreSize);
            SetB(core, m, intermediate);
            if constexpr (marks) decrementMark = static_cast<int16_t>(m);
        }
        const Word pointer = Wrap(m + intermediate, coreSize);
        return {pointer, Load(core, pointer)};
    }
}

// The step of task t at address pc, already advanced: `successor` is the task that runs next
// (the queue's current task, which the caller may keep in a register instead of the queue), `ir`
// the cell at pc as fetched. Leaves the address the task goes on at in its entry.
template <uint8_t code, bool marks>
[[gnu::always_inline]] inline Word Step(CoreCell* core, AccessMarks& accessMarks,
                                        TaskQueue& queue, Word t, Word pc, CellWord ir,
                                        Word successor, Word coreSize, int taskLimit) {
    constexpr int opcode = redcode::CodeOpcode(code);
    constexpr int aMode = redcode::CodeAMode(code);
    constexpr int bMode = redcode::CodeBMode(code);
    constexpr bool aImmediate = aMode == redcode::Immediate;

    const Operand a =
        Evaluate<aMode, true, marks>(core, pc, ir, AOf(ir), coreSize, accessMarks.decrementA);
    const Operand b = Evaluate<bMode, aMode != redcode::Predecrement, marks>(
        core, pc, ir, BOf(ir), coreSize, accessMarks.decrementB);
    const Word aValue = aImmediate ? AOf(a.cell) : BOf(a.cell);
    const Word bValue = BOf(b.cell);

    const Word next = Wrap(pc + 1, coreSize);
    Word address = next;
    [[maybe_unused]] auto mark = [](int16_t& field, Word cell) {
        if constexpr (marks) field = static_cast<int16_t>(cell);
    };
    [[maybe_unused]] auto jump = [&address](Word target) { address = target; };

    if constexpr (opcode == redcode::DAT) {
        RemoveTask(queue, static_cast<int16_t>(t), static_cast<int16_t>(successor));
        if constexpr (marks) accessMarks.taskDied = 1;
    } else if constexpr (opcode == redcode::MOV) {
        if constexpr (aImmediate) {
            SetB(core, b.pointer, aValue);
        } else {
            Store(core, b.pointer, a.cell);
        }
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::ADD) {
        SetB(core, b.pointer, Wrap(aValue + bValue, coreSize));
        if constexpr (!aImmediate) SetA(core, b.pointer, Wrap(AOf(a.cell) + AOf(b.cell), coreSize));
        mark(accessMarks.written, b.pointer);
    } else if constexpr (opcode == redcode::SUB) {
        SetB(core, b.pointer, Wrap(bValue + coreSize - aValue, coreSize));
        if constexpr (!aImmediate) {
            SetA(core, b.pointer, Wrap(AOf(b.cell) + coreSize - AOf(a.cell), coreSize));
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
        SetB(core, b.pointer, Lower(bValue, coreSize));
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
        AddTask(queue, static_cast<int16_t>(t), static_cast<int16_t>(a.pointer), taskLimit,
                static_cast<int16_t>(successor));
    }
    queue.entries[t].address = static_cast<int16_t>(address);
    return address;
}

// The handler of one instruction byte for the stepwise run; queue.current is already the
// successor.
template <uint8_t code, bool marks>
void Execute(Battle& battle, TaskQueue& queue, Word t, Word pc) {
    Step<code, marks>(battle.core, battle.marks, queue, t, pc, Load(battle.core, pc),
                      static_cast<uint16_t>(queue.current), static_cast<uint16_t>(battle.coreSize),
                      battle.taskLimit);
}

[[noreturn]] inline void ExecuteUnknown(Battle& battle, TaskQueue& queue, Word, Word) {
    UnknownCommand(&queue == &battle.queues[0] ? 0 : 1);
}

using Handler = void (*)(Battle&, TaskQueue&, Word, Word);

template <bool marks, size_t... codes>
constexpr std::array<Handler, 256> MakeHandlers(std::index_sequence<codes...>) {
    return {{(redcode::CodeOpcode(codes) < redcode::OpcodeCount
                  ? &Execute<static_cast<uint8_t>(codes), marks>
                  : &ExecuteUnknown)...}};
}

template <bool marks>
inline constexpr std::array<Handler, 256> handlers =
    MakeHandlers<marks>(std::make_index_sequence<256>{});

// One step of a warrior as ExecuteStep<NoTrace>, with the handler's body inlined here through
// a switch over the instruction byte instead of called through the table, so that the loop's
// state stays in registers across it and no call saves and restores it. Exact by construction:
// every case is the same Step the table's handler runs, and the cell word fetched for the
// dispatch is the IR the handler would fetch (nothing writes the core between the two).
// `current` is the queue's current task, kept in a register by the caller. When the step ends the
// warrior's last task (only DAT lowers a task count), `end` becomes `cycle` + 1: the caller's
// loop stops after the cycle under way, and the loop tests nothing else for it.
//
// The address of the task that runs next is carried from step to step in `pc`, so that the chain
// from one step of a warrior to its next is the cell's load and the dispatch alone: the
// successor's address is read while this step runs (nothing this step does changes it, unless the
// successor is this very task, a lone one, whose new address the step has in hand).
template <int w>
[[gnu::always_inline]] inline void FastStep(CoreCell* core, AccessMarks& unusedMarks,
                                            TaskQueue& queue, Word& current, Word& pc,
                                            Word coreSize, int taskLimit, int32_t cycle,
                                            int32_t& end) {
    const Word t = current;
    const Word successor = static_cast<uint16_t>(queue.entries[t].next);
    const Word successorPc = static_cast<uint16_t>(queue.entries[successor].address);
    const CellWord ir = Load(core, pc);
    Word address = 0;
#define KORVEX_STEP_CASE(c)                                                          \
    case (c):                                                                        \
        if constexpr (redcode::CodeOpcode(c) >= redcode::OpcodeCount) {              \
            UnknownCommand(w);                                                       \
        } else {                                                                     \
            address = Step<(c), false>(core, unusedMarks, queue, t, pc, ir, successor, \
                                       coreSize, taskLimit);                          \
            if constexpr (redcode::CodeOpcode(c) == redcode::DAT) {                  \
                if (queue.count == 0) end = cycle + 1;                               \
            }                                                                        \
        }                                                                            \
        break;
#define KORVEX_STEP_CASES4(c) \
    KORVEX_STEP_CASE(c)       \
    KORVEX_STEP_CASE((c) + 1) KORVEX_STEP_CASE((c) + 2) KORVEX_STEP_CASE((c) + 3)
#define KORVEX_STEP_CASES16(c) \
    KORVEX_STEP_CASES4(c)      \
    KORVEX_STEP_CASES4((c) + 4) KORVEX_STEP_CASES4((c) + 8) KORVEX_STEP_CASES4((c) + 12)
    // Every byte value has its case, so that the dispatch needs no range check.
    switch (static_cast<uint8_t>(ir)) {
        KORVEX_STEP_CASES16(0)    // DAT
        KORVEX_STEP_CASES16(16)   // MOV
        KORVEX_STEP_CASES16(32)   // ADD
        KORVEX_STEP_CASES16(48)   // SUB
        KORVEX_STEP_CASES16(64)   // JMP
        KORVEX_STEP_CASES16(80)   // JMZ
        KORVEX_STEP_CASES16(96)   // JMN
        KORVEX_STEP_CASES16(112)  // DJN
        KORVEX_STEP_CASES16(128)  // CMP
        KORVEX_STEP_CASES16(144)  // SLT
        KORVEX_STEP_CASES16(160)  // SPL
        KORVEX_STEP_CASES16(176)  // opcodes 11 to 15: no instruction
        KORVEX_STEP_CASES16(192)
        KORVEX_STEP_CASES16(208)
        KORVEX_STEP_CASES16(224)
        KORVEX_STEP_CASES16(240)
    }
#undef KORVEX_STEP_CASES16
#undef KORVEX_STEP_CASES4
#undef KORVEX_STEP_CASE
    current = successor;
    pc = successor == t ? address : successorPc;
}

}  // namespace detail

// One instruction step of warrior w (0 or 1).
template <class Tracer>
inline void ExecuteStep(Battle& battle, int w, Tracer& tracer) {
    TaskQueue& queue = battle.queues[w];
    if constexpr (Tracer::keepsMarks) battle.marks = NoMarks;
    const detail::Word t = static_cast<uint16_t>(queue.current);
    const detail::Word pc = static_cast<uint16_t>(queue.entries[t].address);
    queue.current = queue.entries[t].next;
    detail::handlers<Tracer::keepsMarks>[battle.core[pc].code](battle, queue, t, pc);
    tracer.Step(battle, w, static_cast<int16_t>(pc));
}

// One cycle. Both warriors must have a task; warrior 2 steps even when warrior 1's step has just
// ended its last task.
template <class Tracer>
inline void ExecuteCycle(Battle& battle, Tracer& tracer) {
    ExecuteStep(battle, 0, tracer);
    ExecuteStep(battle, 1, tracer);
}

// One cycle of the running battle: the budget goes down by one and both warriors step.
template <class Tracer>
inline void RunCycle(Battle& battle, Tracer& tracer) {
    --battle.cyclesLeft;
    ++battle.cyclesExecuted;
    ExecuteCycle(battle, tracer);
}
inline void RunCycle(Battle& battle) {
    NoTrace none;
    RunCycle(battle, none);
}

// The untraced automatic run: up to `cycles` cycles, each as ExecuteCycle<NoTrace>, while both
// warriors have a task and `stop()` says no (asked before every cycle). Returns the cycles it ran.
// Nothing `stop` may run looks at the battle, so the queues' `current` fields are written back only
// at the end; and the task counts are looked at only after a step that ended the last task, the
// one way a count reaches 0.
template <class Stop>
inline int32_t RunCycles(Battle& battle, int32_t cycles, Stop&& stop) {
    const detail::Word size = static_cast<uint16_t>(battle.coreSize);
    const int limit = battle.taskLimit;
    CoreCell* const core = battle.core;
    TaskQueue& queue1 = battle.queues[0];
    TaskQueue& queue2 = battle.queues[1];
    if (queue1.count <= 0 || queue2.count <= 0) return 0;
    detail::Word current1 = static_cast<uint16_t>(queue1.current);
    detail::Word current2 = static_cast<uint16_t>(queue2.current);
    detail::Word pc1 = static_cast<uint16_t>(queue1.entries[current1].address);
    detail::Word pc2 = static_cast<uint16_t>(queue2.entries[current2].address);
    int32_t end = cycles;
    int32_t cycle = 0;
    for (; cycle < end && !stop(); ++cycle) {
        // Warrior 2 steps even when warrior 1 has just lost its last task.
        detail::FastStep<0>(core, battle.marks, queue1, current1, pc1, size, limit, cycle, end);
        detail::FastStep<1>(core, battle.marks, queue2, current2, pc2, size, limit, cycle, end);
    }
    queue1.current = static_cast<int16_t>(current1);
    queue2.current = static_cast<int16_t>(current2);
    return cycle;
}

// The counters of the display-off run change only where cyclesLeft reaches a multiple of this.
constexpr int32_t CountersEvery = 1000;

// The display-off automatic run of the started battle until it is over or `stop()` says yes: the
// cycles run in stretches that end where cyclesLeft reaches the next multiple of CountersEvery,
// after each of which `everyThousand()` runs, so the hook costs nothing per cycle.
template <class Stop, class Hook>
inline void RunDisplayOff(Battle& battle, Stop&& stop, Hook&& everyThousand) {
    int32_t left = battle.cyclesLeft;
    while (left > 0) {
        const int32_t stretchEnd = (left - 1) / CountersEvery * CountersEvery;
        left -= RunCycles(battle, left - stretchEnd, stop);
        battle.cyclesExecuted += battle.cyclesLeft - left;
        battle.cyclesLeft = left;
        if (left != stretchEnd) return;
        everyThousand();
    }
}

// The same run when nothing needs a call every 1000 cycles (a battle without a screen): one
// stretch to the end.
template <class Stop>
inline void RunToTheEnd(Battle& battle, Stop&& stop) {
    const int32_t ran = RunCycles(battle, battle.cyclesLeft, stop);
    battle.cyclesExecuted += ran;
    battle.cyclesLeft -= ran;
}

}  // namespace sim
