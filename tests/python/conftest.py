"""Shared helpers of the module's tests: the source tree, this build's programs, and the
command line's results to compare with."""
import contextlib
import os
import pathlib
import re
import signal
import subprocess
import threading
import time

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


@contextlib.contextmanager
def sigint_after(seconds):
    """Ctrl+C for the main thread, from a helper thread, `seconds` into the block; the helper
    needs the GIL to send it, so a call that keeps the GIL would never see it."""
    def interrupt():
        time.sleep(seconds)
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    helper = threading.Thread(target=interrupt)
    helper.start()
    try:
        yield
    finally:
        helper.join()
