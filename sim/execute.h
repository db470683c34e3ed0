#pragma once
// One battle cycle: the first mover's instruction step (warrior 1's unless the battle says
// otherwise), then the other warrior's. The innermost loop of the
// simulator, so every instruction byte has its own handler, specialised at compile time for its
// opcode and both modes (ORDER OP: the handlers of RunCycles follow redcode::Opcode). What a step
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

namespace detail {

// Addresses and fields are unsigned machine words in here: they index the core with neither sign
// extension nor zero extension.
using Word = size_t;
// x below 2 * coreSize. The borrow of x - coreSize decides, so that no compare is needed.
inline Word Wrap(Word x, Word coreSize) {
    Word reduced;
    return __builtin_sub_overflow(x, coreSize, &reduced) ? x : reduced;
}
// x - 1 in the core, x below coreSize: 0 wraps round to coreSize - 1.
inline Word DecrementWrapping(Word x, Word coreSize) {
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
            intermediate = DecrementWrapping(intermediate, coreSize);
            SetB(core, m, intermediate);
            if constexpr (marks) decrementMark = static_cast<int16_t>(m);
        }
        const Word pointer = Wrap(m + intermediate, coreSize);
        return {pointer, Load(core, pointer)};
    }
}

// The step of task t at address pc, already advanced: `successor` is the task that runs next
// (the queue's current task, which the caller may keep in a register instead of the queue), `ir`
// the cell at pc as fetched. Leaves the address the task goes on at in its entry, and returns it.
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
        SetB(core, b.pointer, DecrementWrapping(bValue, coreSize));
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

// A step of warrior w met the opcode number above 10 of the cell at pc: the battle's first such
// step is kept.
inline void RecordFault(Battle& battle, int w, Word pc) {
    if (!Faulted(battle))
        battle.fault = {static_cast<int8_t>(w), battle.core[pc].code, static_cast<int16_t>(pc)};
}

// The step of an opcode number above 10 records the fault and does nothing else: the task stays
// at pc.
inline void ExecuteUnknown(Battle& battle, TaskQueue& queue, Word, Word pc) {
    RecordFault(battle, &queue == &battle.queues[0] ? 0 : 1, pc);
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

// One cycle: the battle's first mover steps, then the other warrior. Both warriors must have a
// task; the second steps even when the first one's step has just ended its last task or met a
// fault: either ends the battle with the cycle.
template <class Tracer>
inline void ExecuteCycle(Battle& battle, Tracer& tracer) {
    const int first = battle.firstMover;
    ExecuteStep(battle, first, tracer);
    ExecuteStep(battle, first ^ 1, tracer);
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

// Every instruction byte, for the labels of the threaded dispatch (ORDER OP: opcode * 16 + modes).
#define KORVEX_EACH_BYTE(X) \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) \
    X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) \
    X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) \
    X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) \
    X(32) X(33) X(34) X(35) X(36) X(37) X(38) X(39) \
    X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) \
    X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) \
    X(56) X(57) X(58) X(59) X(60) X(61) X(62) X(63) \
    X(64) X(65) X(66) X(67) X(68) X(69) X(70) X(71) \
    X(72) X(73) X(74) X(75) X(76) X(77) X(78) X(79) \
    X(80) X(81) X(82) X(83) X(84) X(85) X(86) X(87) \
    X(88) X(89) X(90) X(91) X(92) X(93) X(94) X(95) \
    X(96) X(97) X(98) X(99) X(100) X(101) X(102) X(103) \
    X(104) X(105) X(106) X(107) X(108) X(109) X(110) X(111) \
    X(112) X(113) X(114) X(115) X(116) X(117) X(118) X(119) \
    X(120) X(121) X(122) X(123) X(124) X(125) X(126) X(127) \
    X(128) X(129) X(130) X(131) X(132) X(133) X(134) X(135) \
    X(136) X(137) X(138) X(139) X(140) X(141) X(142) X(143) \
    X(144) X(145) X(146) X(147) X(148) X(149) X(150) X(151) \
    X(152) X(153) X(154) X(155) X(156) X(157) X(158) X(159) \
    X(160) X(161) X(162) X(163) X(164) X(165) X(166) X(167) \
    X(168) X(169) X(170) X(171) X(172) X(173) X(174) X(175) \
    X(176) X(177) X(178) X(179) X(180) X(181) X(182) X(183) \
    X(184) X(185) X(186) X(187) X(188) X(189) X(190) X(191) \
    X(192) X(193) X(194) X(195) X(196) X(197) X(198) X(199) \
    X(200) X(201) X(202) X(203) X(204) X(205) X(206) X(207) \
    X(208) X(209) X(210) X(211) X(212) X(213) X(214) X(215) \
    X(216) X(217) X(218) X(219) X(220) X(221) X(222) X(223) \
    X(224) X(225) X(226) X(227) X(228) X(229) X(230) X(231) \
    X(232) X(233) X(234) X(235) X(236) X(237) X(238) X(239) \
    X(240) X(241) X(242) X(243) X(244) X(245) X(246) X(247) \
    X(248) X(249) X(250) X(251) X(252) X(253) X(254) X(255)

namespace detail {

// The untraced automatic run of RunCycles (below), compiled once for each first mover, so that
// the order costs nothing in the loop: the names ending in 1 are the first mover's (warrior
// `first`), those ending in 2 the other warrior's. Nothing `stop` may run looks at the battle, so
// the queues' `current` fields are written back only at the end; and the task counts are looked
// at only after a step that ended the last task, the one way a count reaches 0.
//
// The dispatch is threaded: every instruction byte has a handler for each warrior, the same Step
// the table of ExecuteStep runs, and each handler ends by fetching the other warrior's next
// instruction and jumping to its handler. So every handler has a jump of its own for the
// processor to predict (after an SPL of this replicator comes its MOV...), instead of one jump
// for all the steps of a warrior. The address of the task that runs next is carried from step to
// step in pc1 and pc2, so that the chain from one step of a warrior to its next is the cell's
// load and the jump alone: the successor's address is read while the step runs (nothing the step
// does changes it, unless the successor is this very task, a lone one, whose new address the step
// has in hand). When a step ends the warrior's last task (only DAT lowers a task count), `end`
// becomes `cycle` + 1, so the run stops after the cycle under way and tests nothing else for it.
// The bytes of no instruction have handlers too, which record the fault and set `end` to 0, which
// stops the run after the cycle under way just as well (and keeps the registers of the other
// handlers as they are), so that a valid step pays nothing for the check.
template <int first, class Stop>
int32_t RunCyclesFrom(Battle& battle, int32_t cycles, Stop& stop) {
    const Word size = static_cast<uint16_t>(battle.coreSize);
    const int limit = battle.taskLimit;
    CoreCell* const core = battle.core;
    AccessMarks& unusedMarks = battle.marks;
    TaskQueue& queue1 = battle.queues[first];
    TaskQueue& queue2 = battle.queues[first ^ 1];
    if (queue1.count <= 0 || queue2.count <= 0 || Faulted(battle)) return 0;
    Word current1 = static_cast<uint16_t>(queue1.current);
    Word current2 = static_cast<uint16_t>(queue2.current);
    Word pc1 = static_cast<uint16_t>(queue1.entries[current1].address);
    Word pc2 = static_cast<uint16_t>(queue2.entries[current2].address);
    Word t1 = 0, successor1 = 0, successorPc1 = 0, t2 = 0, successor2 = 0, successorPc2 = 0;
    detail::CellWord ir1 = 0, ir2 = 0;
    Word address = 0;
    int32_t end = cycles;
    int32_t cycle = 0;
#define KORVEX_LABEL1(c) &&step1_##c,
#define KORVEX_LABEL2(c) &&step2_##c,
    static const void* const steps1[256] = {KORVEX_EACH_BYTE(KORVEX_LABEL1)};
    static const void* const steps2[256] = {KORVEX_EACH_BYTE(KORVEX_LABEL2)};
#undef KORVEX_LABEL1
#undef KORVEX_LABEL2
#define KORVEX_FETCH(w)                                                          \
    t##w = current##w;                                                           \
    successor##w = static_cast<uint16_t>(queue##w.entries[t##w].next);           \
    successorPc##w = static_cast<uint16_t>(queue##w.entries[successor##w].address); \
    ir##w = detail::Load(core, pc##w);                                           \
    goto* steps##w[static_cast<uint8_t>(ir##w)];
#define KORVEX_STEP(w, c)                                                                     \
    if constexpr (redcode::CodeOpcode(c) >= redcode::OpcodeCount) {                          \
        detail::RecordFault(battle, first ^ ((w) - 1), pc##w);                                \
        address = pc##w;                                                                      \
        end = 0;                                                                              \
    } else {                                                                                  \
        address = detail::Step<(c), false>(core, unusedMarks, queue##w, t##w, pc##w, ir##w,  \
                                           successor##w, size, limit);                       \
        if constexpr (redcode::CodeOpcode(c) == redcode::DAT) {                               \
            if (queue##w.count == 0) end = cycle + 1;                                         \
        }                                                                                     \
    }                                                                                         \
    current##w = successor##w;                                                                \
    pc##w = successor##w == t##w ? address : successorPc##w;
#define KORVEX_HANDLER1(c) \
    step1_##c : {          \
        KORVEX_STEP(1, c)  \
        KORVEX_FETCH(2)    \
    }
#define KORVEX_HANDLER2(c)                   \
    step2_##c : {                            \
        KORVEX_STEP(2, c)                    \
        ++cycle;                             \
        if (cycle >= end || stop()) goto done; \
        KORVEX_FETCH(1)                      \
    }
    if (cycle >= end || stop()) goto done;
    KORVEX_FETCH(1)
    KORVEX_EACH_BYTE(KORVEX_HANDLER1)
    KORVEX_EACH_BYTE(KORVEX_HANDLER2)
#undef KORVEX_HANDLER1
#undef KORVEX_HANDLER2
#undef KORVEX_STEP
#undef KORVEX_FETCH
done:
    queue1.current = static_cast<int16_t>(current1);
    queue2.current = static_cast<int16_t>(current2);
    return cycle;
}

}  // namespace detail
#undef KORVEX_EACH_BYTE

// The untraced automatic run: up to `cycles` cycles, each as ExecuteCycle<NoTrace> (the battle's
// first mover steps first), while both warriors have a task, no step has met a fault and `stop()`
// says no (asked before every cycle). Returns the cycles it ran.
template <class Stop>
inline int32_t RunCycles(Battle& battle, int32_t cycles, Stop&& stop) {
    return battle.firstMover == 0 ? detail::RunCyclesFrom<0>(battle, cycles, stop)
                                  : detail::RunCyclesFrom<1>(battle, cycles, stop);
}

// Up to `cycles` cycles of the started battle, counted off its budget; false when the battle
// ended, a step met a fault or `stop()` said yes before they were all run. The runs below are
// made of stretches, and so are the match runner's battles (2^20 cycles each, so that a stopped
// run can leave a long battle between two of them).
template <class Stop>
inline bool RunStretch(Battle& battle, int32_t cycles, Stop&& stop) {
    const int32_t ran = RunCycles(battle, cycles, stop);
    battle.cyclesExecuted += ran;
    battle.cyclesLeft -= ran;
    return ran == cycles && !Faulted(battle);
}

// The counters of the display-off run change only where cyclesLeft reaches a multiple of this.
constexpr int32_t CountersEvery = 1000;

// The display-off automatic run of the started battle until it is over or `stop()` says yes: the
// cycles run in stretches that end where cyclesLeft reaches the next multiple of CountersEvery,
// after each of which `everyThousand()` runs, so the hook costs nothing per cycle. A stretch that
// met a fault has no hook after it.
template <class Stop, class Hook>
inline void RunDisplayOff(Battle& battle, Stop&& stop, Hook&& everyThousand) {
    while (battle.cyclesLeft > 0) {
        const int32_t stretchEnd = (battle.cyclesLeft - 1) / CountersEvery * CountersEvery;
        if (!RunStretch(battle, battle.cyclesLeft - stretchEnd, stop)) return;
        everyThousand();
    }
}

// The same run when nothing needs a call every 1000 cycles (a battle without a screen): one
// stretch to the end.
template <class Stop>
inline void RunToTheEnd(Battle& battle, Stop&& stop) {
    RunStretch(battle, battle.cyclesLeft, stop);
}

}  // namespace sim
