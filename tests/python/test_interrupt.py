"""Ctrl+C during a long run: the battles stop, KeyboardInterrupt comes out, and the module
works on."""
import time

import pytest

import korvex
from conftest import sigint_after


# (threads, rounds, cycles): many battles on battle threads and on the calling thread, and
# battles of the largest budget, each far longer than the wait, stopped inside the battle.
RUNS = [
    (2, 10**9, 80000),
    (1, 10**9, 80000),
    (1, 1, 2**31 - 1),
    (2, 2, 2**31 - 1),
]


def cpu_seconds_per_cycle(imp):
    """The processor time one cycle of imp against imp takes (each cycle a step of each)."""
    cycles = 2**24
    started = time.process_time()
    korvex.battle(imp, imp, cycles=cycles, threads=1)
    return (time.process_time() - started) / cycles


@pytest.mark.parametrize("threads, rounds, cycles", RUNS)
def test_sigint_stops_a_long_battle_and_raises_keyboard_interrupt(example, threads, rounds, cycles):
    imp = korvex.assemble(example("imp"))  # imp against imp: every battle runs its full budget
    per_cycle = cpu_seconds_per_cycle(imp)

    started = time.process_time()
    with sigint_after(0.2), pytest.raises(KeyboardInterrupt):
        korvex.battle(imp, imp, rounds=rounds, cycles=cycles, threads=threads)
    used = time.process_time() - started
    # It stopped before the last battle was over: the battles asked would have taken far more
    # processor time than the run used. Processor time, not the clock's, so that a busy machine,
    # which slows the battles and the signal alike, changes nothing.
    assert used < rounds * cycles * per_cycle / 2

    after = korvex.battle(imp, imp, rounds=3, cycles=100, seed=1)
    assert (after.wins_a, after.wins_b, after.ties) == (0, 0, 3)
