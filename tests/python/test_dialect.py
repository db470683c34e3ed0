"""assemble(dialect="pmars"): the hills' '88 dialect as korvex --dialect pmars reads it: the
predefined names from core_size, max_tasks and cycles, warnings as korvex.AssemblyWarning, the
;name as the warrior's name (in bench and tournament results too), and errors as AssemblyError.
The default dialect is untouched."""
import re
import warnings

import pytest

import korvex
from conftest import EXAMPLES, run_korvex

# A FOR block of three, a ;name and the values of the run.
HILLS = """;redcode
;name Triple Imp
;author someone
i   for 3
    mov 0, 1
    rof
    dat #MAXPROCESSES, #MAXCYCLES
"""


def test_a_for_block_and_the_run_values():
    w = korvex.assemble(HILLS, dialect="pmars")
    assert w.instructions == [("MOV", "$", 0, "$", 1)] * 3 + [("DAT", "#", 800, "#", 0)]
    assert len(str(w).splitlines()) == 4  # the listing's line of each instruction
    tuned = korvex.assemble(HILLS, dialect="pmars", core_size=8000, max_tasks=77, cycles=1234)
    assert tuned.instructions[3] == ("DAT", "#", 77, "#", 1234)
    # Values are reduced modulo the core size.
    small = korvex.assemble(HILLS, dialect="pmars", core_size=100, max_tasks=250, cycles=1234)
    assert small.instructions[3] == ("DAT", "#", 50, "#", 34)
    # The same source in the default dialect is not this warrior.
    for dialect in ({}, {"dialect": "korvex"}):
        with pytest.raises(korvex.AssemblyError):
            korvex.assemble(HILLS, **dialect)


def test_the_name_is_the_sources_name_when_it_has_one(tmp_path):
    named = tmp_path / "triple.red"
    named.write_text(HILLS)
    plain = tmp_path / "plain.red"
    plain.write_text("mov 0, 1\n")
    assert korvex.assemble(HILLS, dialect="pmars").name == "Triple Imp"
    assert korvex.assemble(named, dialect="pmars").name == "Triple Imp"
    assert korvex.assemble(plain, dialect="pmars").name == "plain"
    assert korvex.assemble("mov 0, 1\n", dialect="pmars").name == "warrior"
    # Under the default dialect ;name is a comment like any other.
    assert korvex.assemble(";name Imp\nMOV 0, 1\n").name == "warrior"
    imp = korvex.assemble(EXAMPLES / "imp.red")
    triple = korvex.assemble(named, dialect="pmars")
    assert [(p.warrior, p.opponent) for p in korvex.bench(triple, [imp], rounds=2, seed=1)] == [
        ("Triple Imp", "imp")]
    assert [(p.warrior, p.opponent) for p in korvex.tournament([imp, triple], rounds=2, seed=1)] == [
        ("imp", "Triple Imp")]


# (source, the warning's text as a pattern): each assembles, with the warning.
WARNED = [
    ("dat #0\nlast\n", re.escape("labels left pending at the end: last")),
    ("i for 2\ndat #i\n", re.escape("FOR without ROF")),
    ("y dat #0\nend 40\n", r"start \d+ is outside the program of 1 instructions?"),
]


@pytest.mark.parametrize("source, text", WARNED)
def test_warnings_are_assembly_warnings_naming_the_place(tmp_path, source, text):
    path = tmp_path / "warned.red"
    path.write_text(source)
    for given, where in ((source, "<source>"), (path, str(path))):
        with pytest.warns(korvex.AssemblyWarning) as caught:
            korvex.assemble(given, dialect="pmars")
        messages = [str(w.message) for w in caught if w.category is korvex.AssemblyWarning]
        assert len(messages) == 1, messages
        assert re.fullmatch(re.escape(where) + r"(:\d+(:\d+)?)?: " + text, messages[0])
    assert issubclass(korvex.AssemblyWarning, UserWarning)
    # A filter that makes warnings errors raises it.
    with warnings.catch_warnings():
        warnings.simplefilter("error", korvex.AssemblyWarning)
        with pytest.raises(korvex.AssemblyWarning):
            korvex.assemble(source, dialect="pmars")


def test_the_default_dialect_gives_no_warnings():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for path in sorted(EXAMPLES.glob("*.red")):
            korvex.assemble(path)


# (source, line, reason): the dialect's failures with their place.
FAILURES = [
    ("start jmp bmb\n", 1, "undefined name 'bmb'"),
    ("mov 0, 1\n;assert CORESIZE==55\n", 2, ";assert CORESIZE==55 is false"),
    ("mov 0, 1\nrof\n", 2, "ROF without FOR"),
    ("mov.i 0, 1\n", 1, "'.i' is a '94 modifier"),
]


@pytest.mark.parametrize("source, line, reason", FAILURES)
def test_failures_are_assembly_errors_with_line_column_and_reason(source, line, reason):
    with pytest.raises(korvex.AssemblyError) as raised:
        korvex.assemble(source, dialect="pmars")
    error = raised.value
    assert (error.line, error.message) == (line, reason)
    assert error.column > 0
    assert str(error) == f"<source>:{line}:{error.column}: {reason}"


# (keyword, value, the command line's option): just outside each limit, or no dialect.
BAD_OPTIONS = [
    ("dialect", "PMARS", "--dialect"),
    ("dialect", "", "--dialect"),
    ("core_size", 0, "-s"),
    ("core_size", 10001, "-s"),
    ("max_tasks", 9002, "-p"),
    ("cycles", 2**31, "-c"),
]


@pytest.mark.parametrize("keyword, value, flag", BAD_OPTIONS)
def test_bad_option_raises_the_command_lines_message(tmp_path, keyword, value, flag):
    source = tmp_path / "imp.red"
    source.write_text("mov 0, 1\n")
    dialect = [] if keyword == "dialect" else ["--dialect", "pmars"]
    status, _, err = run_korvex("-A", *dialect, flag, value, source)
    assert status == 2
    assert sorted(p.name for p in tmp_path.iterdir()) == ["imp.red"]
    message = err.removeprefix("korvex: ").removesuffix(" (korvex --help shows the usage)\n")
    options = {"dialect": "pmars", keyword: value}
    with pytest.raises(ValueError) as raised:
        korvex.assemble(source, **options)
    assert str(raised.value) == f"{keyword}: {message}"
    with pytest.raises(TypeError):
        korvex.assemble(source, dialect=None)
