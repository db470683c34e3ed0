"""What assemble() takes for a path: a str without a line break or a path object, through
os.fsencode as open() takes it; a text with a line break is a source."""
import os
import pathlib

import pytest

import korvex
from conftest import EXAMPLES

SOURCE = "        MOV  0, 1\n"


# A one-line str is a path whatever its ending: one that does not exist is FileNotFoundError,
# never a warrior of no instructions.
@pytest.mark.parametrize("name", ["pebble.rec", "pebble.RED", "pebble.red ", "pebble.txt",
                                  "pebble", ""])
def test_one_line_str_is_a_path(tmp_path, name):
    path = str(tmp_path / name) if name else name
    with pytest.raises(FileNotFoundError) as raised:
        korvex.assemble(path)
    assert raised.value.filename == path


def test_one_line_str_not_ending_in_red_is_read_as_a_source(tmp_path):
    for name in ["imp.RED", "imp.txt", "imp"]:
        (tmp_path / name).write_text((EXAMPLES / "imp.red").read_text())
        warrior = korvex.assemble(str(tmp_path / name))
        assert warrior.instructions == korvex.assemble(EXAMPLES / "imp.red").instructions
        assert warrior.name == name.removesuffix(".red")


@pytest.mark.parametrize("source", ["a\0b.red", "examples/\0imp.red"])
def test_nul_in_a_path_is_a_value_error_as_open_raises(source):
    with pytest.raises(ValueError, match="embedded null byte"):
        open(source)
    for path in (source, pathlib.PurePath(source)):
        with pytest.raises(ValueError, match="embedded null byte"):
            korvex.assemble(path)


def test_name_of_bytes_that_are_not_utf8_is_read_as_pathlib_reads_it(tmp_path):
    raw = os.fsencode(tmp_path) + b"/caf\xe9.red"
    with open(raw, "w") as f:
        f.write(SOURCE)
    listed = os.fsdecode(raw)  # a str with a surrogate, as os.listdir gives it
    assert os.path.basename(listed) in os.listdir(tmp_path)
    for path in (listed, pathlib.Path(listed)):
        assert korvex.assemble(path).instructions == [("MOV", "$", 0, "$", 1)]


def test_surrogates_in_a_source_text():
    # An undecodable byte kept by surrogateescape is read as that byte (here in a comment).
    escaped = (b";caf\xe9\n" + SOURCE.encode()).decode("utf-8", "surrogateescape")
    assert korvex.assemble(escaped).instructions == [("MOV", "$", 0, "$", 1)]
    # Any other lone surrogate cannot be encoded, as str.encode() says.
    with pytest.raises(UnicodeEncodeError):
        korvex.assemble(";\ud800\n" + SOURCE)
    with pytest.raises(UnicodeEncodeError):
        korvex.assemble(SOURCE, defines={"\ud800": 1})
