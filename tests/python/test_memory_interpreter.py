"""Memory exhaustion is MemoryError, never the end of the interpreter: in a child whose address
space is held to about what it uses already, so that no battle fits."""
import subprocess
import sys

from conftest import EXAMPLES

CHILD = r"""
import resource, sys, korvex
imp = korvex.assemble(sys.argv[1])
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
def used():
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) for l in status if l.startswith("VmSize:")) * 1024
for run in (lambda: korvex.battle(imp, imp, rounds=5, cycles=10, threads=1),
            lambda: korvex.tournament([imp] * 100000, rounds=1)):
    resource.setrlimit(resource.RLIMIT_AS, (used() + (1 << 16), hard))
    try:
        run()
        print("no error")
    except MemoryError as e:
        print("MemoryError", e)
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
r = korvex.battle(imp, imp, rounds=3, cycles=10, seed=1, threads=1)
print(r.wins_a, r.wins_b, r.ties)
"""


def test_no_memory_for_a_battle_is_memory_error_and_the_interpreter_lives_on():
    done = subprocess.run([sys.executable, "-c", CHILD, EXAMPLES / "imp.red"],
                          capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stderr) == (0, "")
    battle, pairs, after = done.stdout.splitlines()
    assert battle in ("MemoryError not enough memory for a battle", "MemoryError std::bad_alloc")
    assert pairs.startswith("MemoryError")  # the list of pairs, Python's or the module's
    assert after == "0 0 3"
