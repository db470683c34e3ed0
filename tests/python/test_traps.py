"""What assemble() tells of mistakes that would otherwise pass in silence: a define the source has
no use for, a define of a reserved word, a warrior of no instructions, and the name a bad
expression leaves undefined."""
import warnings

import pytest

import korvex

STEP = "step EQU 3\nstart ADD #step, 1\nJMP start\n"


def warned(source, **options):
    """The AssemblyWarning texts of one assembly."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        korvex.assemble(source, **options)
    return [str(w.message) for w in caught if w.category is korvex.AssemblyWarning]


@pytest.mark.parametrize("dialect", ["korvex", "pmars"])
def test_a_define_the_source_has_no_use_for_is_warned_of(dialect):
    assert warned(STEP, defines={"spacng": 4, "step": 2}, dialect=dialect) == [
        "<source>: defines: spacng names nothing in the source"]
    assert warned(STEP, defines={"step": 2}, dialect=dialect) == []


@pytest.mark.parametrize("name, dialect, message", [
    ("DAT", "korvex", "DAT is an opcode"),
    ("equ", "korvex", "equ is a directive"),
    ("FOR", "pmars", "FOR is a directive"),
    ("mul", "pmars", "mul is an opcode"),
    ("", "korvex", "a name must not be empty"),
])
def test_a_define_of_a_reserved_word_is_refused(name, dialect, message):
    with pytest.raises(ValueError, match=f"defines: {message}"):
        korvex.assemble(STEP, defines={name: 1}, dialect=dialect)


def test_pmars_words_are_names_to_the_own_dialect():
    assert warned(STEP, defines={"FOR": 1}) == ["<source>: defines: FOR names nothing in the source"]


def test_a_warrior_of_no_instructions_is_warned_of(tmp_path):
    for dialect in ("korvex", "pmars"):
        assert warned("; nothing yet\n", dialect=dialect) == [
            "<source>: the warrior has no instructions"]
    assembled = tmp_path / "empty.rec"
    assembled.write_text("255 1 1\r\n")
    assert warned(assembled) == [f"{assembled}: the warrior has no instructions"]
    assert warned("DAT #0\n") == []


@pytest.mark.parametrize("source, undefined", [
    ("start ADD #4, bmb\n", "bmb"),
    ("k EQU bmb+1\nDAT #k\n", "bmb"),
    ("DAT #4+\n", None),
])
def test_a_bad_expression_names_what_is_undefined(source, undefined):
    with pytest.raises(korvex.AssemblyError) as raised:
        korvex.assemble(source)
    assert raised.value.undefined_name == undefined
    assert raised.value.message == "bad expression"
