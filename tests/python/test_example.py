"""examples/tune_step.py runs end to end on a small budget and picks the best of its candidates,
and refuses a name the warrior does not have."""
import re
import subprocess
import sys

import pytest

from conftest import EXAMPLES, QUILLA


def test_tune_step_prints_each_candidate_and_the_best():
    done = subprocess.run(
        [sys.executable, EXAMPLES / "tune_step.py", EXAMPLES / "pebble.red", EXAMPLES / "bench",
         "--candidates", "3", "--rounds", "5", "--quilla", QUILLA],
        capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    scores = {int(m[1]): float(m[2]) for m in
              (re.fullmatch(r"step +(\d+): mean score +([\d.]+) against \d+ warriors", l)
               for l in lines[:-1]) if m}
    assert len(scores) == 3 == len(lines) - 1
    best = max(scores, key=scores.get)
    assert lines[-1] == f"best: step EQU {best} (mean score {scores[best]:.1f})"


# A name the warrior does not have would score every candidate alike: refused, naming it.
@pytest.mark.parametrize("name, words", [
    ("stpe", "examples/pebble.red: no stpe to tune: the warrior never uses that name"),
    ("bomb", "defines: bomb is an instruction label of"),
])
def test_tune_step_refuses_a_name_the_warrior_does_not_have(name, words):
    done = subprocess.run(
        [sys.executable, EXAMPLES / "tune_step.py", "examples/pebble.red", EXAMPLES / "bench",
         "--name", name, "--candidates", "2", "--rounds", "2", "--quilla", QUILLA],
        capture_output=True, text=True, timeout=120, cwd=EXAMPLES.parent)
    assert (done.returncode, done.stdout) == (1, "")
    assert words in done.stderr
