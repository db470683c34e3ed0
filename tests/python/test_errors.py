"""Bad input: each bad option gives the command line's limit and words, a source that does not
assemble gives its line, column, reason and listing, a missing file the system's reason."""
import pytest

import korvex
from conftest import EXAMPLES, run_korvex

# (keyword, value, the command line's option): just outside each limit.
BAD_OPTIONS = [
    ("rounds", -1, "-r"),
    ("core_size", 0, "-s"),
    ("core_size", 10001, "-s"),
    ("cycles", 2**31, "-c"),
    ("cycles", -2**31 - 1, "-c"),
    ("max_tasks", -1, "-p"),
    ("max_tasks", 9002, "-p"),
    ("position", -1, "-F"),
    ("position", 2**31, "-F"),
    ("seed", -1, "--seed"),
    ("seed", 2**64, "--seed"),
    ("threads", -1, "-j"),
    ("threads", 4097, "-j"),
]


@pytest.mark.parametrize("keyword, value, flag", BAD_OPTIONS)
def test_bad_option_raises_the_command_lines_message(keyword, value, flag):
    imp = korvex.assemble(EXAMPLES / "imp.red")
    status, _, err = run_korvex(flag, value, EXAMPLES / "imp.red", EXAMPLES / "imp.red")
    assert status == 2
    message = err.removeprefix("korvex: ").removesuffix(" (korvex --help shows the usage)\n")
    for run in (lambda **o: korvex.battle(imp, imp, **o), lambda **o: korvex.bench(imp, [imp], **o),
                lambda **o: korvex.tournament([imp, imp], **o)):
        with pytest.raises(ValueError) as raised:
            run(**{keyword: value})
        assert str(raised.value) == f"{keyword}: {message}"


def test_option_of_the_wrong_type_is_a_type_error():
    imp = korvex.assemble(EXAMPLES / "imp.red")
    with pytest.raises(TypeError):
        korvex.battle(imp, imp, rounds="5")
    with pytest.raises(TypeError):
        korvex.bench(imp, [imp, None])


@pytest.mark.parametrize("path, error", [("missing.red", FileNotFoundError),
                                         (".", IsADirectoryError)])
def test_unreadable_source_is_an_os_error(tmp_path, path, error):
    folder = tmp_path / "warriors.red"
    folder.mkdir()
    target = tmp_path / path if path != "." else folder
    with pytest.raises(error) as raised:
        korvex.assemble(target)
    assert raised.value.filename == str(target)
