"""Shared helpers of the module's tests: the source tree, this build's programs, and the
command line's results to compare with."""
import os
import pathlib
import re
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("KORVEX_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
KORVEX = os.environ.get("KORVEX_BIN", str(SOURCE_DIR / "build" / "korvex"))
QUILLA = os.environ.get("QUILLA_BIN", str(SOURCE_DIR / "build" / "quilla"))
EXAMPLES = SOURCE_DIR / "examples"


def run_korvex(*args):
    """The command line's run: (exit status, standard output, standard error)."""
    done = subprocess.run([KORVEX, *map(str, args)], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def command_line_results(*args):
    """W1, W2 and T of the command line's 'Results: W1 W2 T' line."""
    status, out, err = run_korvex(*args)
    assert status == 0, err
    match = re.fullmatch(r"Results: (\d+) (\d+) (\d+)\n", out)
    assert match, out
    return tuple(int(n) for n in match.groups())


@pytest.fixture
def example():
    """An example warrior's path by its name."""
    return lambda name: EXAMPLES / f"{name}.red"
