"""assemble(): a path or the text itself, the Warrior's fields, the listing and the errors as the
command line shows them, defines as -D, and nothing written to disk."""
import concurrent.futures
import pathlib
import threading

import pytest

import korvex
from conftest import EXAMPLES, command_line_results, run_korvex

# Every mode character, an EQU and a start that is not the first instruction.
SOURCE = """; every mode
gap     EQU  3
top     DAT  #0, <-1
start   MOV  top, @top
        SPL  $gap
        JMP  start, <top
        END  start
"""


def test_fields_of_a_warrior():
    w = korvex.assemble(SOURCE)
    assert w.name == "warrior"
    assert w.start == 1
    assert len(w) == 4
    assert w.instructions == [("DAT", "#", 0, "<", -1), ("MOV", "$", -1, "@", -1),
                              ("SPL", "$", 3, "#", 0), ("JMP", "$", -2, "<", -3)]


def test_path_str_path_object_and_text_give_one_warrior(tmp_path):
    source = tmp_path / "pick.red"
    source.write_text(SOURCE)
    warriors = [korvex.assemble(source), korvex.assemble(str(source)), korvex.assemble(SOURCE)]
    assert [w.name for w in warriors] == ["pick", "pick", "warrior"]
    assert len({(w.start, tuple(w.instructions), str(w)) for w in warriors}) == 1
    assert sorted(p.name for p in tmp_path.iterdir()) == ["pick.red"]  # no pick.rec


def test_str_is_the_command_lines_listing_of_the_instructions(tmp_path):
    # A bad last line makes the command line print the listing of everything before it.
    broken = tmp_path / "broken.red"
    broken.write_text(SOURCE.replace("        END  start\n", "        DAT  #oops\n"))
    status, listing, _ = run_korvex(broken, EXAMPLES / "imp.red")
    assert status == 1
    second_pass = listing.split("<==pass2\n\n")[1].splitlines()
    assert str(korvex.assemble(SOURCE)).splitlines() == second_pass[:4]


def test_assembly_error_names_the_source_line_and_keeps_the_listing(tmp_path):
    # Line 6 of the file is instruction 3: comments, a blank line and an EQU come first.
    source = tmp_path / "bad.red"
    source.write_text("; bad\n\nstep EQU 4\n  MOV 0, 1\n  ADD #step, 1\n  JMP 1, <bad+\n")
    status, listing, _ = run_korvex(source, EXAMPLES / "imp.red")
    assert status == 1
    for given, where in ((source, str(source)), (source.read_text(), "<source>")):
        with pytest.raises(korvex.AssemblyError) as raised:
            korvex.assemble(given)
        error = raised.value
        assert (error.line, error.column, error.message) == (6, 11, "bad expression")
        assert error.listing == listing
        assert str(error) == f"{where}:6:11: bad expression"


@pytest.mark.parametrize("defines, expected", [
    ({"step": 12}, ("ADD", "#", 12, "$", 3)),        # replaces the source's EQU
    ({"step": -7, "unused": 1}, ("ADD", "#", -7, "$", 3)),
    ({}, ("ADD", "#", 4, "$", 3)),                   # and none is left over for the next one
])
def test_defines_replace_an_equ(defines, expected):
    w = korvex.assemble(EXAMPLES / "pebble.red", defines=defines)
    assert w.instructions[0] == expected


def test_define_of_a_name_the_source_lacks_and_of_a_label():
    text = "        ADD  #step, 3\n        JMP  -1\n"
    with pytest.raises(korvex.AssemblyError):
        korvex.assemble(text)
    assert korvex.assemble(text, defines={"step": 9}).instructions[0] == ("ADD", "#", 9, "$", 3)
    with pytest.raises(ValueError, match="bomb is an instruction label"):
        korvex.assemble(EXAMPLES / "pebble.red", defines={"bomb": 2})
    with pytest.raises(TypeError):
        korvex.assemble(text, defines={"step": "9"})


def test_a_define_changes_the_battle_as_an_edited_source_does(tmp_path):
    edited = tmp_path / "pebble.red"
    edited.write_text((EXAMPLES / "pebble.red").read_text().replace("EQU  4", "EQU  5"))
    defined = korvex.assemble(EXAMPLES / "pebble.red", defines={"step": 5})
    lookout = korvex.assemble(EXAMPLES / "lookout.red")
    result = korvex.battle(defined, lookout, rounds=50, seed=8)
    assert (result.wins_a, result.wins_b, result.ties) == command_line_results(
        "-r", 50, "--seed", 8, edited, EXAMPLES / "lookout.red")
    plain = korvex.battle(korvex.assemble(EXAMPLES / "pebble.red"), lookout, rounds=50, seed=8)
    assert (plain.wins_a, plain.wins_b) != (result.wins_a, result.wins_b)


def test_labels_name_their_instructions_by_index():
    assert korvex.assemble(EXAMPLES / "pebble.red").labels == {"start": 0, "bomb": 3}
    w = korvex.assemble(SOURCE)
    assert w.labels == {"top": 0, "start": 1}  # an EQU name is no label
    assert w.labels["start"] == w.start


def test_an_assembled_file_is_read_as_the_command_line_reads_it(tmp_path):
    source = tmp_path / "pick.red"
    source.write_text(SOURCE)
    status, out, err = run_korvex("-A", source)
    assert status == 0, err
    assembled = tmp_path / "pick.rec"
    from_source = korvex.assemble(source)
    for given in (assembled, str(assembled)):
        w = korvex.assemble(given)
        assert (w.name, w.start, w.instructions) == ("pick", 1, from_source.instructions)
        assert w.labels == {}
        assert str(w) == ""
    result = korvex.battle(korvex.assemble(assembled), korvex.assemble(EXAMPLES / "imp.red"),
                           rounds=20, seed=3)
    assert (result.wins_a, result.wins_b, result.ties) == command_line_results(
        "-r", 20, "--seed", 3, assembled, EXAMPLES / "imp.red")
    with pytest.raises(ValueError, match="defines apply to a source"):
        korvex.assemble(assembled, defines={"gap": 1})
    broken = tmp_path / "broken.rec"
    broken.write_text("16 0\n255 1 1\n")
    with pytest.raises(ValueError, match=f"{broken} line 1: expected three numbers, found 2"):
        korvex.assemble(broken)
    with pytest.raises(FileNotFoundError):
        korvex.assemble(tmp_path / "missing.rec")


def test_threads_assemble_at_once_as_one_after_the_other():
    """Threads assemble at once, each with its own defines, and get what each gets alone."""
    sources = sorted(EXAMPLES.glob("*.red")) + [SOURCE]
    bad = "MOV 0, 1\nJMP 1, <bad+\n"

    def assemble_all(n):
        warriors = [korvex.assemble(s, defines={"gap": n} if s is SOURCE else {}) for s in sources]
        fields = [(w.name, w.start, w.instructions, str(w), w.labels) for w in warriors]
        with pytest.raises(korvex.AssemblyError) as raised:
            korvex.assemble(bad)
        error = raised.value
        return fields + [(error.line, error.column, error.message, error.listing)]

    expected = [assemble_all(n) for n in range(8)]
    barrier = threading.Barrier(8)

    def work(n):
        barrier.wait()
        return [assemble_all(n) for _ in range(10)]

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(work, range(8)))
    for n, rounds in enumerate(results):
        assert rounds == [expected[n]] * 10
