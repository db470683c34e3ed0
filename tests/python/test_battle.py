"""battle(), bench() and tournament() give the command line's tallies for the same settings, seed
and order of moves, on any number of threads."""
import pytest

import korvex
from conftest import command_line_results

FLAGS = {"rounds": "-r", "core_size": "-s", "cycles": "-c", "max_tasks": "-p",
         "position": "-F", "seed": "--seed", "threads": "-j"}

# (warrior A, warrior B, options; 40 rounds unless given): random and fixed placement, a small
# core, a position that wraps round the core, a seed beyond 63 bits, a budget that makes every
# battle a tie.
PAIRS = [
    ("pebble", "lookout", dict(seed=7)),
    ("imp", "sweeper", dict(seed=3, position=4000)),
    ("drip", "keeper", dict(seed=11, core_size=800, cycles=8000, max_tasks=64)),
    ("leech", "ring", dict(seed=12345678901234567890, position=9001)),
    ("stitch", "tripwire", dict(seed=0, cycles=0)),
    ("fence", "sprout", dict(seed=99, max_tasks=1, threads=3)),
    # Runs that one thread does (on the calling thread).
    ("sweeper", "drip", dict(seed=5, rounds=1)),
    ("keeper", "leech", dict(seed=6, threads=1, position=30)),
]


def cli_args(options):
    args = []
    for keyword, value in options.items():
        args += [FLAGS[keyword], value]
    return args


@pytest.mark.parametrize("alternate", [False, True])
@pytest.mark.parametrize("a, b, options", PAIRS)
def test_battle_equals_command_line(example, a, b, options, alternate):
    options = {"rounds": 40, **options}
    rounds = options["rounds"]
    result = korvex.battle(korvex.assemble(example(a)), korvex.assemble(example(b)),
                           alternate=alternate, **options)
    assert (result.wins_a, result.wins_b, result.ties) == command_line_results(
        *cli_args(options), *(["--alternate"] if alternate else []), example(a), example(b))
    assert result.seed == options["seed"]
    assert result.score_a == pytest.approx((3 * result.wins_a + result.ties) * 100 / rounds)
    assert result.score_b == pytest.approx((3 * result.wins_b + result.ties) * 100 / rounds)


def test_threads_do_not_change_the_tally(example):
    a, b = korvex.assemble(example("pebble")), korvex.assemble(example("sprout"))
    tallies = {(r.wins_a, r.wins_b, r.ties)
               for r in (korvex.battle(a, b, rounds=300, seed=5, threads=t) for t in (1, 2, 7, 0))}
    assert len(tallies) == 1


def test_drawn_seed_is_reported_and_repeats(example):
    a, b = korvex.assemble(example("pebble")), korvex.assemble(example("lookout"))
    first = korvex.battle(a, b, rounds=60)
    again = korvex.battle(a, b, rounds=60, seed=first.seed)
    assert (again.wins_a, again.wins_b, again.ties) == (first.wins_a, first.wins_b, first.ties)


def test_no_rounds_no_battles(example):
    w = korvex.assemble(example("imp"))
    result = korvex.battle(w, w, rounds=0, seed=1)
    assert (result.wins_a, result.wins_b, result.ties, result.score_a) == (0, 0, 0, 0.0)


def test_bench_pairs_in_the_order_given_each_as_its_pair_run(example):
    names = ["lookout", "imp", "pebble", "drip"]
    w = korvex.assemble(example("keeper"))
    opponents = [korvex.assemble(example(n)) for n in names]
    results = korvex.bench(w, opponents, rounds=30, seed=21, threads=4)
    assert [(r.warrior, r.opponent) for r in results] == [("keeper", n) for n in names]
    for r, opponent in zip(results, opponents):
        alone = korvex.battle(w, opponent, rounds=30, seed=21, threads=1, alternate=True)
        assert (r.wins, r.losses, r.ties) == (alone.wins_a, alone.wins_b, alone.ties)
        assert r.score == alone.score_a


def test_tournament_every_pair_once_in_pair_order(example):
    names = ["imp", "pebble", "lookout", "sweeper"]
    warriors = [korvex.assemble(example(n)) for n in names]
    results = korvex.tournament(warriors, rounds=20, seed=4, core_size=4000)
    order = [(names[i], names[j]) for i in range(4) for j in range(i + 1, 4)]
    assert [(r.warrior, r.opponent) for r in results] == order
    for r in results:
        assert (r.wins, r.losses, r.ties) == command_line_results(
            "--alternate", "-r", 20, "--seed", 4, "-s", 4000, example(r.warrior),
            example(r.opponent))


def test_the_first_mover_alternates_in_bench_and_tournament_and_with_alternate():
    # In a core of 3 cells with a at 0 and b at 1, each one's step copies the empty cell 2 onto
    # the other's: whoever moves first wins. b moves first in the odd battles (from 0).
    a, b = korvex.assemble("MOV 2, 1\n"), korvex.assemble("MOV 1, 2\n")
    options = dict(rounds=5, core_size=3, position=1, seed=1)
    first = korvex.battle(a, b, **options)
    assert (first.wins_a, first.wins_b, first.ties) == (5, 0, 0)
    alternating = korvex.battle(a, b, alternate=True, **options)
    assert (alternating.wins_a, alternating.wins_b, alternating.ties) == (3, 2, 0)
    for r in korvex.bench(a, [b], **options) + korvex.tournament([a, b], **options):
        assert (r.wins, r.losses, r.ties) == (3, 2, 0)


def test_bench_and_tournament_default_to_100_battles_per_pair(example):
    a, b = korvex.assemble(example("imp")), korvex.assemble(example("ring"))
    for r in korvex.bench(a, [b], seed=2) + korvex.tournament([a, b], seed=2):
        assert r.wins + r.losses + r.ties + r.nobody == 100


def test_battles_nobody_won_are_counted():
    # A warrior of one DAT dies in its first step, so two of them die in the same cycle.
    dat = korvex.assemble("DAT #0, #0\n")
    result = korvex.battle(dat, dat, rounds=7, seed=1)
    assert (result.wins_a, result.wins_b, result.ties, result.nobody) == (0, 0, 0, 7)
    assert (result.score_a, result.score_b) == (0.0, 0.0)
    assert "nobody=7" in repr(result)
    pairs = korvex.bench(dat, [dat], rounds=5, seed=1) + korvex.tournament([dat, dat], rounds=5,
                                                                           seed=1)
    assert len(pairs) == 2
    for r in pairs:
        assert (r.wins, r.losses, r.ties, r.nobody) == (0, 0, 0, 5)
        assert "nobody=5" in repr(r)
