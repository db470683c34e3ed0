"""Ctrl+C during a long run: the battles stop, KeyboardInterrupt comes out, and the module
works on."""
import signal
import threading
import time

import pytest

import korvex


@pytest.mark.parametrize("threads", [2, 1])  # on battle threads, and on the calling thread
def test_sigint_stops_a_long_battle_and_raises_keyboard_interrupt(example, threads):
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
            korvex.battle(imp, imp, rounds=10**9, threads=threads)
        stopped = time.monotonic()
    finally:
        helper.join()
    assert stopped - sent[0] < 0.1

    after = korvex.battle(imp, imp, rounds=3, cycles=100, seed=1)
    assert (after.wins_a, after.wins_b, after.ties) == (0, 0, 3)
