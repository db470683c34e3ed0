"""Ctrl+C during a long run: the battles stop, KeyboardInterrupt comes out, and the module
works on."""
import signal
import threading
import time

import pytest

import korvex


# (threads, rounds, cycles, how soon): many battles on battle threads and on the calling thread,
# and battles of the largest budget, each far longer than the wait, stopped inside the battle.
RUNS = [
    (2, 10**9, 80000, 0.1),
    (1, 10**9, 80000, 0.1),
    (1, 1, 2**31 - 1, 0.2),
    (2, 2, 2**31 - 1, 0.2),
]


@pytest.mark.parametrize("threads, rounds, cycles, within", RUNS)
def test_sigint_stops_a_long_battle_and_raises_keyboard_interrupt(example, threads, rounds, cycles,
                                                                  within):
    imp = korvex.assemble(example("imp"))  # imp against imp: every battle runs its full budget
    sent = []

    def interrupt():
        time.sleep(0.2)
        sent.append(time.monotonic())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    helper = threading.Thread(target=interrupt)
    helper.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            korvex.battle(imp, imp, rounds=rounds, cycles=cycles, threads=threads)
        stopped = time.monotonic()
    finally:
        helper.join()
    assert stopped - sent[0] < within

    after = korvex.battle(imp, imp, rounds=3, cycles=100, seed=1)
    assert (after.wins_a, after.wins_b, after.ties) == (0, 0, 3)
