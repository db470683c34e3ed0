"""Bad input: each bad option gives the command line's limit and words, a source that does not
assemble gives its line, column, reason and listing, a missing file the system's reason, a battle
that meets an unknown opcode the command line's words."""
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


def test_unknown_opcode_raises_battle_error_and_the_interpreter_lives_on(tmp_path):
    # An assembled file with an opcode above 10, which the assembler never writes.
    path = tmp_path / "eleven.rec"
    path.write_text("176 0 0\n255 1 1\n")
    eleven = korvex.assemble(path)
    imp = korvex.assemble(EXAMPLES / "imp.red")
    status, out, err = run_korvex("-r", 5, EXAMPLES / "imp.red", path)
    assert (status, out) == (1, "")
    words = err.removeprefix(f"korvex: {path}")
    for run in (lambda: korvex.battle(imp, eleven, rounds=5, threads=2),
                lambda: korvex.bench(imp, [imp, eleven], rounds=5),
                lambda: korvex.tournament([eleven, imp], rounds=5, threads=1)):
        with pytest.raises(korvex.BattleError) as raised:
            run()
        assert str(raised.value) + "\n" == eleven.name + words
        assert raised.value.warrior == eleven.name
        assert raised.value.battle == 0
    result = korvex.battle(imp, imp, rounds=3, seed=1)
    assert (result.wins_a, result.wins_b, result.ties) == (0, 0, 3)
