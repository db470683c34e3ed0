"""korvex.Hill: the hill of korvex --hill from a script: the same database and the same rules, so
that a hill pushed from Python shows the same table, events and history on the command line."""
import json
import os
import pickle

import pytest

import korvex
from conftest import EXAMPLES, run_korvex, sigint_after

# Five pushes into a hill of three: two of them push a warrior off (or do not stay).
PUSHED = ["imp", "drip", "fence", "keeper", "leech"]
SETTINGS = {"rounds": 20, "size": 3, "seed": 7}
OPTIONS = ["-r", "20", "--size", "3", "--seed", "7"]


def path(name):
    return str(EXAMPLES / f"{name}.red")


def rows(hill):
    return [(m.rank, m.name, m.score, m.wins, m.losses, m.ties, m.nobody, m.age)
            for m in hill.members()]


def command_line(hill_file, *args):
    """korvex --hill FILE ARGS --format json, read."""
    status, out, err = run_korvex("--hill", hill_file, *args, "--format", "json")
    assert status == 0, err
    return json.loads(out)


def command_line_rows(hill_file):
    return [(r["rank"], r["warrior"], r["score"], r["wins"], r["losses"], r["ties"], r["nobody"],
             r["age"]) for r in command_line(hill_file)["hill"]]


def test_a_hill_pushed_from_python_is_the_command_lines(tmp_path):
    hill = korvex.Hill(tmp_path / "py.hill", **SETTINGS)
    events = [event for name in PUSHED for event in hill.push(path(name))]
    status, out, err = run_korvex("--hill", tmp_path / "cli.hill", *OPTIONS,
                                  "--push", *map(path, PUSHED))
    assert status == 0, err
    lines = out.splitlines()
    assert lines[1:1 + len(events)] == events  # after the settings line, before the table
    assert len(hill.members()) == 3 and hill.pushes == 5
    assert sum("pushed off" in e or "does not stay" in e for e in events) == 2

    table = rows(hill)
    assert table == command_line_rows(tmp_path / "py.hill")
    assert table == command_line_rows(tmp_path / "cli.hill")
    history = [(h.name, h.entered, h.left, h.best_rank, h.age) for h in hill.history()]
    assert history == [(h["warrior"], h["entered"], h["left"], h["best"], h["age"])
                       for h in command_line(tmp_path / "py.hill", "--history")["history"]]
    # rank() of the stored pairs is the hill's table.
    assert [(s.rank, s.warrior, s.score, s.wins, s.losses, s.ties, s.nobody)
            for s in korvex.rank(hill.pairs())] == [row[:7] for row in table]


def test_the_command_line_and_python_push_onto_one_hill(tmp_path):
    file = tmp_path / "one.hill"
    hill = korvex.Hill(file, **SETTINGS)
    hill.push(path("imp"))
    status, _, err = run_korvex("--hill", file, "--push", path("drip"))
    assert status == 0, err
    assert [m.name for m in hill.members()] == [r[1] for r in command_line_rows(file)]
    assert {m.name for m in hill.members()} == {"imp.red", "drip.red"}
    assert hill.pushes == 2


def test_the_threads_do_not_change_the_hill(tmp_path):
    tables = []
    for threads in (1, 8):
        hill = korvex.Hill(tmp_path / f"{threads}.hill", **SETTINGS)
        for name in PUSHED:
            hill.push(path(name), threads=threads)
        tables.append(rows(hill))
    assert tables[0] == tables[1]


def test_a_new_hill_takes_the_defaults_and_keeps_its_drawn_seed(tmp_path):
    hill = korvex.Hill(tmp_path / "new.hill")
    assert (hill.core_size, hill.cycles, hill.max_tasks, hill.rounds, hill.size, hill.dialect,
            hill.pushes, hill.read_only) == (8000, 80000, 800, 100, 20, "korvex", 0, False)
    assert hill.members() == [] and hill.pairs() == [] and hill.history() == []
    again = korvex.Hill(os.fspath(tmp_path / "new.hill"), size=20, seed=hill.seed)
    assert again.seed == hill.seed


# (keyword, a value other than the hill's, the command line's option)
DIFFERING = [
    ("core_size", 4000, "-s"),
    ("cycles", 1000, "-c"),
    ("max_tasks", 8, "-p"),
    ("rounds", 10, "-r"),
    ("size", 5, "--size"),
    ("dialect", "pmars", "--dialect"),
    ("seed", 8, "--seed"),
]


@pytest.mark.parametrize("keyword, value, flag", DIFFERING)
def test_a_setting_that_differs_from_the_hills_is_refused(tmp_path, keyword, value, flag):
    file = tmp_path / "set.hill"
    korvex.Hill(file, **SETTINGS).push(path("imp"))
    with pytest.raises(korvex.HillError) as raised:
        korvex.Hill(file, **{keyword: value})
    assert (raised.value.kind, raised.value.option) == ("setting_differs", keyword)
    status, _, err = run_korvex("--hill", file, flag, value)
    assert status == 2
    assert str(raised.value) == f"{keyword}: " + err.removeprefix(f"korvex: {file}: ").rstrip()
    assert rows(korvex.Hill(file)) == command_line_rows(file)


@pytest.mark.parametrize("keyword, value", [
    ("core_size", 0), ("cycles", 2**31), ("max_tasks", 9002), ("rounds", 0), ("size", -1),
    ("dialect", "icws"), ("seed", -1), ("seed", 2**64),
])
def test_a_setting_out_of_range_is_a_value_error_and_makes_no_file(tmp_path, keyword, value):
    with pytest.raises(ValueError, match=f"^{keyword}: "):
        korvex.Hill(tmp_path / "bad.hill", **{keyword: value})
    assert os.listdir(tmp_path) == []


def test_refused_challengers_leave_the_hill_as_it_was(tmp_path):
    hill = korvex.Hill(tmp_path / "refused.hill", **SETTINGS)
    hill.push(path("imp"))
    before = rows(hill)

    renamed = korvex.assemble(path("imp"))
    renamed.name = "other"
    with pytest.raises(korvex.HillError, match="^other: the same code and start as member "
                                               "imp.red$") as raised:
        hill.push(renamed)
    assert raised.value.kind == "refused"

    impostor = korvex.assemble(path("drip"))
    impostor.name = "imp.red"
    with pytest.raises(korvex.HillError, match="imp.red") as raised:
        hill.push(impostor)
    assert raised.value.kind == "refused"

    bad = tmp_path / "bad.red"
    bad.write_text("MOV 0, 1\nJMP nowhere\n")
    with pytest.raises(korvex.AssemblyError):
        hill.push(bad)
    with pytest.raises(FileNotFoundError):
        hill.push(tmp_path / "missing.red")
    with pytest.raises(TypeError):
        hill.push(5)
    nameless = korvex.assemble(path("drip"))
    nameless.name = ""
    with pytest.raises(korvex.HillError, match="^a warrior on a hill needs a name$"):
        hill.push(nameless)
    with pytest.raises(ValueError, match="^threads: "):
        hill.push(path("drip"), threads=-1)
    assert rows(hill) == before and hill.pushes == 1

    assert hill.push(impostor, replace=True) == ["imp.red enters at rank 1 of 1"]
    assert hill.members()[0].source == (EXAMPLES / "drip.red").read_text()


def test_remove_takes_a_member_off(tmp_path):
    hill = korvex.Hill(tmp_path / "remove.hill", **SETTINGS)
    hill.push(path("imp"))
    hill.push(path("drip"))
    hill.remove("imp.red")
    assert [m.name for m in hill.members()] == ["drip.red"]
    assert hill.pushes == 2
    with pytest.raises(korvex.HillError, match="has no member imp.red") as raised:
        hill.remove("imp.red")
    assert raised.value.kind == "unknown_member"


def test_a_file_that_is_not_a_hill_is_refused_and_left_alone(tmp_path):
    file = tmp_path / "notes.txt"
    file.write_text("not a database\n")
    with pytest.raises(korvex.HillError, match="is not a hill") as raised:
        korvex.Hill(file)
    assert raised.value.kind == "not_a_hill"
    assert file.read_text() == "not a database\n"
    with pytest.raises(IsADirectoryError):
        korvex.Hill(tmp_path)


@pytest.mark.skipif(os.geteuid() == 0, reason="root may write any file")
def test_a_read_only_hill_is_shown_but_not_pushed_to(tmp_path):
    file = tmp_path / "shown.hill"
    korvex.Hill(file, **SETTINGS).push(path("imp"))
    file.chmod(0o444)
    tmp_path.chmod(0o555)
    try:
        hill = korvex.Hill(file)
        assert hill.read_only and [m.name for m in hill.members()] == ["imp.red"]
        with pytest.raises(korvex.HillError) as raised:
            hill.push(path("drip"))
        assert raised.value.kind == "read_only"
    finally:
        tmp_path.chmod(0o755)


TEXT = "; a text warrior\nMOV 0, 1\n"


def test_the_hill_keeps_each_members_source(tmp_path):
    hill = korvex.Hill(tmp_path / "sources.hill", size=0, rounds=2)
    hill.push(korvex.assemble(TEXT))
    hill.push(pickle.loads(pickle.dumps(korvex.assemble(path("drip")))))
    hill.push(path("fence"))
    hill.push(korvex.Warrior.from_instructions([("DAT", "#", 0, "#", 0)], name="tuple"))
    sources = {m.name: m.source for m in hill.members()}
    assert sources == {"warrior": TEXT, "drip": (EXAMPLES / "drip.red").read_text(),
                       "fence.red": (EXAMPLES / "fence.red").read_text(), "tuple": ""}


def test_sigint_stops_a_push_and_leaves_the_hill_as_it_was(tmp_path):
    # imp against an imp of other code: every battle runs its full budget, far beyond the wait.
    # The signal comes only while the push has the GIL released.
    file = tmp_path / "stopped.hill"
    hill = korvex.Hill(file, rounds=10**9, size=0)
    hill.push(korvex.Warrior.from_instructions([("MOV", "$", 0, "$", 1)], name="imp"))
    before = (rows(hill), hill.pushes)
    other = korvex.Warrior.from_instructions([("DAT", "#", 0, "#", 0), ("MOV", "$", 0, "$", 1)],
                                             start=1, name="other")
    with sigint_after(0.2), pytest.raises(KeyboardInterrupt):
        hill.push(other, threads=2)
    assert (rows(hill), hill.pushes) == before
    assert rows(hill) == command_line_rows(file)
