#!/usr/bin/python3
"""Tunes the `EQU step` of a warrior: quilla proposes its best-scoring steps, each one is put into
the warrior as a define and benchmarked against a folder of warriors, and the best is printed.

    examples/tune_step.py examples/pebble.red [examples/bench] [--candidates 8] [--rounds 200]

Every candidate meets the same opponents with the same seed, so the scores differ by the step alone.
The korvex module must be importable (make install, or PYTHONPATH=build/python).
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import warnings

import korvex

here = pathlib.Path(__file__).resolve().parent
parser = argparse.ArgumentParser(description="Finds the best step constant for a warrior.")
parser.add_argument("warrior", type=pathlib.Path, help="a .red source with an EQU of the name")
parser.add_argument("bench", type=pathlib.Path, nargs="?", default=here / "bench",
                    help="folder of opponents (.red); default: examples/bench")
parser.add_argument("--name", default="step", help="the EQU name to tune (default: step)")
parser.add_argument("--modulo", type=int, default=4, help="quilla's modulo (default: 4)")
parser.add_argument("--core-size", type=int, default=8000)
parser.add_argument("--candidates", type=int, default=8, help="quilla's best N steps (default 8)")
parser.add_argument("--rounds", type=int, default=200, help="battles per opponent (default 200)")
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--quilla", default=shutil.which("quilla") or str(here.parent / "build/quilla"))
args = parser.parse_args()

# quilla's table: "step  score" lines, best first; "0 0.00000" fills it when too few steps exist.
table = subprocess.run([args.quilla, str(args.core_size), str(args.modulo)], check=True,
                       capture_output=True, text=True).stdout
steps = [int(m[1]) for m in re.finditer(r"^(\d+)\s+\d+\.\d+$", table, re.M) if m[1] != "0"]
if not steps:
    sys.exit(f"quilla found no step for core size {args.core_size}, modulo {args.modulo}")

paths = sorted(p for p in args.bench.glob("*.red") if p.resolve() != args.warrior.resolve())
if not paths:
    sys.exit(f"{args.bench}: no opponents (.red) in it")
opponents = [korvex.assemble(p) for p in paths]

# A name the warrior never uses would give every candidate the same score: the module warns of it.
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always", korvex.AssemblyWarning)
    try:
        korvex.assemble(args.warrior, defines={args.name: steps[0]})
    except (korvex.AssemblyError, OSError, ValueError) as error:
        sys.exit(str(error))
unused = f"defines: {args.name} names nothing in the source"
if any(str(w.message).endswith(unused) for w in caught):
    sys.exit(f"{args.warrior}: no {args.name} to tune: the warrior never uses that name "
             f"(--name gives another)")

best = None
for step in steps[:args.candidates]:
    warrior = korvex.assemble(args.warrior, defines={args.name: step})
    pairs = korvex.bench(warrior, opponents, rounds=args.rounds, core_size=args.core_size,
                         seed=args.seed)
    score = sum(p.score for p in pairs) / len(pairs)
    print(f"{args.name} {step:5d}: mean score {score:6.1f} against {len(pairs)} warriors")
    if best is None or score > best[1]:
        best = (step, score)
print(f"best: {args.name} EQU {best[0]} (mean score {best[1]:.1f})")
