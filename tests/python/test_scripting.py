"""What scripts build on: pickled warriors (multiprocessing), equality, warriors from
instructions, the seed and battles of a pair, rank() as the command line ranks, the version and
the type stubs."""
import ast
import pickle
import re

import pytest

import korvex
from conftest import EXAMPLES, SOURCE_DIR, run_korvex


def warriors_to_pickle(tmp_path):
    rec = tmp_path / "eleven.rec"
    rec.write_text("176 0 0\n1 0 1\n255 2 2\n")
    named = korvex.assemble(";name Triple\n        MOV 0, 1\n", dialect="pmars")
    renamed = korvex.assemble(EXAMPLES / "imp.red")
    renamed.name = "caf\udce9"
    return [korvex.assemble(EXAMPLES / "pebble.red"), korvex.assemble(rec), named, renamed,
            korvex.Warrior.from_instructions([("SPL", "$", 0, "$", 0), ("JMP", "$", -1, "$", 0)],
                                             start=1, name="split")]


def test_pickled_warrior_is_equal_and_fights_as_the_original(tmp_path):
    lookout = korvex.assemble(EXAMPLES / "lookout.red")
    for warrior in warriors_to_pickle(tmp_path):
        copy = pickle.loads(pickle.dumps(warrior))
        assert copy == warrior and copy is not warrior
        assert (copy.name, copy.start, copy.instructions, copy.labels, str(copy)) == \
               (warrior.name, warrior.start, warrior.instructions, warrior.labels, str(warrior))
        if warrior.name != "eleven":  # an unknown opcode ends the run
            a = korvex.battle(warrior, lookout, rounds=8, seed=4, cycles=2000)
            b = korvex.battle(copy, lookout, rounds=8, seed=4, cycles=2000)
            assert (a.wins_a, a.wins_b, a.ties) == (b.wins_a, b.wins_b, b.ties)


def test_equality_is_by_instructions_start_and_name():
    pebble = korvex.assemble(EXAMPLES / "pebble.red")
    rebuilt = korvex.Warrior.from_instructions(pebble.instructions, name="pebble")
    assert rebuilt == pebble  # labels and listing do not count
    different = [
        korvex.Warrior.from_instructions(pebble.instructions, start=1, name="pebble"),
        korvex.Warrior.from_instructions(pebble.instructions),  # named "warrior"
        korvex.Warrior.from_instructions(pebble.instructions[:3], name="pebble"),
        korvex.assemble(EXAMPLES / "pebble.red", defines={"step": 5}),
    ]
    for other in different:
        assert other != pebble
    assert pebble != "pebble"
    with pytest.raises(TypeError):
        hash(pebble)  # the name may be set, so a warrior is no key


def test_from_instructions_fights_as_the_assembled_warrior():
    pebble, lookout = korvex.assemble(EXAMPLES / "pebble.red"), korvex.assemble(
        EXAMPLES / "lookout.red")
    rebuilt = korvex.Warrior.from_instructions(pebble.instructions, start=pebble.start)
    a = korvex.battle(pebble, lookout, rounds=20, seed=9)
    b = korvex.battle(rebuilt, lookout, rounds=20, seed=9)
    assert (a.wins_a, a.wins_b, a.ties) == (b.wins_a, b.wins_b, b.ties)
    assert len(rebuilt) == 4 and rebuilt.labels == {} and str(rebuilt) == ""


# (instructions, start, error, words)
BAD_INSTRUCTIONS = [
    ([("NOP", "$", 0, "$", 0)], 0, ValueError, r"instructions\[0\]: the opcode must be one of DAT"),
    ([("MOV", "$", 0, "$", 1), ("mov", "$", 0, "$", 1)], 0, ValueError, r"instructions\[1\]"),
    ([("MOV", "%", 0, "$", 1)], 0, ValueError, r"a_mode must be one of \$, #, @, <"),
    ([("MOV", "$", 0, "", 1)], 0, ValueError, r"b_mode must be one of"),
    ([("MOV", "$", 32768, "$", 1)], 0, ValueError, r"a_value 32768 is outside the 16-bit range"),
    ([("MOV", "$", 0, "$", -32769)], 0, ValueError, r"b_value -32769 is outside"),
    ([("MOV", "$", 0, "$", 1.0)], 0, TypeError, r"b_value must be an int, not float"),
    ([("MOV", "$", 0, "$")], 0, ValueError, r"needs 5 fields"),
    ([("MOV", "$", 0, "$", 1)], 1, ValueError, r"start: needs the index of an instruction, 0 .. 0"),
    ([("MOV", "$", 0, "$", 1)], -1, ValueError, r"start: "),
    ([("MOV", "$", 0, "$", 1)], "0", TypeError, r"start must be an int"),
]


@pytest.mark.parametrize("instructions, start, error, words", BAD_INSTRUCTIONS)
def test_from_instructions_refuses_what_no_assembled_file_holds(instructions, start, error, words):
    with pytest.raises(error, match=words):
        korvex.Warrior.from_instructions(instructions, start=start)


def test_pair_results_carry_seed_and_battles():
    imp, pebble = korvex.assemble(EXAMPLES / "imp.red"), korvex.assemble(EXAMPLES / "pebble.red")
    for results, seed in ((korvex.bench(imp, [pebble, imp], rounds=6, seed=77), 77),
                          (korvex.tournament([imp, pebble], rounds=6), None)):
        assert {r.battles for r in results} == {6}
        assert len({r.seed for r in results}) == 1
        if seed is not None:
            assert results[0].seed == seed
        # The drawn seed repeats the run.
        again = korvex.bench(imp, [pebble], rounds=6, seed=results[0].seed)
        assert (again[0].wins, again[0].losses) == (results[0].wins, results[0].losses)


def table_rows(text):
    """The command line's ranking rows: (rank, warrior, score, wins, losses, ties[, nobody])."""
    rows = [line.split() for line in text.splitlines()[2:]]
    return [(int(r[0]), r[1], float(r[2]), *map(int, r[3:])) for r in rows]


@pytest.mark.parametrize("names, options", [
    (["imp", "pebble", "lookout", "sweeper"], dict(rounds=10, seed=1)),
    (["imp", "imp", "drip"], dict(rounds=5, seed=2)),  # equal scores share a rank
    (["fence", "sprout", "stitch"], dict(rounds=8, seed=3, core_size=800, cycles=4000)),
])
def test_rank_gives_the_command_lines_ranking(tmp_path, names, options):
    paths = []
    for i, name in enumerate(names):  # distinct files, named as the module names them
        path = tmp_path / f"{name}{i}.red"
        path.write_text((EXAMPLES / f"{name}.red").read_text())
        paths.append(path)
    flags = {"rounds": "-r", "seed": "--seed", "core_size": "-s", "cycles": "-c"}
    args = [a for k, v in options.items() for a in (flags[k], v)]
    status, out, err = run_korvex(*args, "--tournament", *paths)
    assert status == 0, err
    expected = [(r[0], r[1].removesuffix(".red"), *r[2:]) for r in table_rows(out)]
    ranking = korvex.rank(korvex.tournament([korvex.assemble(p) for p in paths], **options))
    got = [(s.rank, s.warrior, round(s.score, 1), s.wins, s.losses, s.ties) +
           ((s.nobody,) if len(expected[0]) == 7 else ()) for s in ranking]
    assert got == expected
    assert {s.pairs for s in ranking} == {len(names) - 1}
    with pytest.raises(TypeError):
        korvex.rank([None])


def test_version_is_the_command_lines():
    status, out, _ = run_korvex("--version")
    assert status == 0
    assert out.split()[1] == korvex.__version__
    assert re.fullmatch(r"\d+\.\d+\.\d+", korvex.__version__)


def test_stub_names_every_public_name_of_the_module():
    tree = ast.parse((SOURCE_DIR / "python" / "korvex.pyi").read_text())
    stub = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            stub[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            stub[node.target.id] = node
    public = {name for name in dir(korvex) if not name.startswith("_")} | {"__version__"}
    assert public <= set(stub), public - set(stub)
    for name in public:
        value = getattr(korvex, name)
        if isinstance(stub[name], ast.ClassDef):
            members = {n.name if not isinstance(n, ast.AnnAssign) else n.target.id
                       for n in stub[name].body if isinstance(n, (ast.FunctionDef, ast.AnnAssign))}
            own = {m for m in vars(value) if not m.startswith("_")}
            assert own <= members, (name, own - members)
        elif isinstance(stub[name], ast.FunctionDef):
            # The keywords of the function as its docstring's signature gives them.
            signature = value.__doc__.splitlines()[0]
            keywords = set(re.findall(r"(\w+): ", signature.split("(", 1)[1]))
            args = stub[name].args
            stubbed = {a.arg for a in args.args + args.kwonlyargs}
            assert keywords == stubbed, (name, keywords, stubbed)
