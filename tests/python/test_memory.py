"""A run under a limit of memory: the threads whose battles fit run, and when not one battle
fits, MemoryError, never the end of the interpreter."""
import subprocess
import sys

import pytest

# Run in a child, which limits its own address space to what it has mapped plus `extra` KB.
CHILD = r"""
import resource, sys
import korvex
a = korvex.assemble(sys.argv[1])
b = korvex.assemble(sys.argv[2])
mapped = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()
limit = mapped + int(sys.argv[3]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    # A fixed seed: a drawn one now and then places the two warriors on or next to each other
    # (a placement drawn again may fall anywhere), and that battle is no win.
    r = korvex.battle(a, b, rounds=5000, cycles=100, threads=4096, seed=1)
    print("ok", r.wins_a, r.wins_b, r.ties)
except MemoryError as e:
    print("MemoryError", e)
"""


@pytest.mark.parametrize("extra, outcomes", [
    # No room at all: the battle, or what the run needs before it, does not fit.
    (0, {"MemoryError not enough memory for a battle", "MemoryError std::bad_alloc"}),
    (2000, {"ok 5000 0 0"}),
    (20000, {"ok 5000 0 0"}),
])
def test_battles_that_do_not_fit(example, tmp_path, extra, outcomes):
    dat = tmp_path / "dat.red"
    dat.write_text("DAT #0, #0\n")
    done = subprocess.run([sys.executable, "-c", CHILD, str(example("imp")), str(dat), str(extra)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() in outcomes, done.stdout + done.stderr
