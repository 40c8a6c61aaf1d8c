#!/usr/bin/env python3
"""The explorer's own runs (darvix_e2e/explorer.py): seeded random walks of darvix.exe under Wine,
each on a slot of its own, for as long as asked. Run inside the Wine session that
scripts/wine-explore.sh (and `make explore`) makes.

  explore.py BIN_DIR --minutes M [--slots S] [--first SEED] [--steps N]
        walks seeds FIRST, FIRST+1, ... on S slots at once until M minutes have passed (the walks
        under way then finish); prints each walk's result as it ends, then what was found
  explore.py BIN_DIR --replay SEED [--times K] [--steps N]
        the walk of one seed again, with its steps; when it finds nothing where it found a fault
        before (Wine's timing is not exact), it is run again, up to K times in all (3 unless given)
  explore.py BIN_DIR --walk SEED --out FILE.json [--steps N]
        one walk on the first free slot, its result written to FILE (what the first form runs)

A walk stops at its first finding, after N steps (80 unless given) or after its time budget
(darvix_e2e/explorer.py: WALK_BUDGET_S); the exit status is 1 when anything was found.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from darvix_e2e import slot  # noqa: E402
from darvix_e2e.explorer import WALK_BUDGET_S, Explorer, WalkResult  # noqa: E402
from darvix_e2e.session import Case  # noqa: E402


def walk_here(bin_dir, seed, steps):
    """One walk in this process (its slot already taken): the WalkResult."""
    Case.bin = Path(bin_dir).resolve()
    e = Explorer("walk")
    e.setUp()
    try:
        return e.walk(seed, max_steps=steps)
    finally:
        e.tearDown()
        if os.environ.get("DARVIX_E2E_KEEP"):
            print(f"-- the walk's folder is kept: {e.work}", file=sys.stderr)
        else:
            shutil.rmtree(e.work, ignore_errors=True)


def take_slot(bin_dir, count):
    place = slot.take(Path(bin_dir).resolve().parent / "e2e-slots", count)
    os.environ.update(place.prepare(os.environ))
    return place


def as_dict(r):
    return {
        "seed": r.seed, "unit": r.unit, "scenario": r.scenario, "mode": r.mode, "profile": r.profile,
        "steps": r.steps, "seconds": r.seconds, "ended": r.ended,
        "findings": [{"invariant": f.invariant, "what": f.what, "step": f.step} for f in r.findings],
    }


def from_dict(d):
    from darvix_e2e.explorer import Finding

    r = WalkResult(d["seed"], d["unit"], d["scenario"], d["mode"], d["profile"], d["steps"], [], d["seconds"], d["ended"])
    r.findings = [Finding(f["invariant"], f["what"], f["step"]) for f in d["findings"]]
    return r


def explore(bin_dir, minutes, slots, first, steps):
    """Walks in parallel child processes, one a slot, until the time is up."""
    out_dir = Path(bin_dir).resolve().parent / "explore"
    out_dir.mkdir(exist_ok=True)
    end = time.monotonic() + minutes * 60
    begin = time.monotonic()
    running, done = {}, []
    seed = first
    env = dict(os.environ, DARVIX_E2E_SLOTS=str(slots))
    while running or time.monotonic() < end:
        while len(running) < slots and time.monotonic() < end:
            out = out_dir / f"walk-{seed}.json"
            out.unlink(missing_ok=True)
            log = open(out_dir / f"walk-{seed}.log", "wb")
            p = subprocess.Popen([sys.executable, __file__, bin_dir, "--walk", str(seed), "--out", str(out),
                                  "--steps", str(steps), "--slots", str(slots)], env=env, stdout=log, stderr=subprocess.STDOUT)
            running[p] = (seed, out, log)
            seed += 1
        for p in list(running):
            if p.poll() is None:
                continue
            s, out, log = running.pop(p)
            log.close()
            if out.exists():
                r = from_dict(json.loads(out.read_text()))
            else:
                r = WalkResult(s, ended=f"the walk's process ended with status {p.returncode} and no result (see {out.with_suffix('.log')})")
            done.append(r)
            mark = "FOUND" if r.findings else "clean"
            print(f"[{(time.monotonic() - begin) / 60:5.1f} min] seed {s}: {mark}, {len(r.steps)} steps, {r.seconds:.0f} s; {r.ended}", flush=True)
            if r.findings:
                print(r.describe(), flush=True)
        time.sleep(1)
    total = time.monotonic() - begin
    steps_run = sum(len(r.steps) for r in done)
    found = [r for r in done if r.findings]
    print(f"\n{len(done)} walks, {steps_run} steps in {total / 60:.1f} minutes on {slots} slots; "
          f"{(sum(r.seconds for r in done) / len(done)) if done else 0:.0f} s a walk on average")
    if not found:
        print("nothing found")
        return 0
    print(f"{len(found)} walks found something:")
    for r in found:
        print(r.describe())
        print(f"  replay: make explore-replay SEED={r.seed}")
    return 1


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("bin_dir")
    ap.add_argument("--minutes", type=float)
    ap.add_argument("--slots", type=int, default=int(os.environ.get(slot.ENV_COUNT, "0") or 2))
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--steps", type=int, default=80)
    ap.add_argument("--replay", type=int)
    ap.add_argument("--times", type=int, default=3)
    ap.add_argument("--walk", type=int)
    ap.add_argument("--out")
    a = ap.parse_args(argv[1:])
    if a.walk is not None:
        place = take_slot(a.bin_dir, max(1, a.slots))
        try:
            r = walk_here(a.bin_dir, a.walk, a.steps)
        finally:
            place.release()
        Path(a.out).write_text(json.dumps(as_dict(r)))
        return 0
    if a.replay is not None:
        place = take_slot(a.bin_dir, max(1, a.slots))
        try:
            for n in range(1, a.times + 1):
                r = walk_here(a.bin_dir, a.replay, a.steps)
                print(f"-- run {n} of seed {a.replay}:")
                print(r.describe(), flush=True)
                if r.findings:
                    return 1
                if n < a.times:
                    print(f"-- seed {a.replay} found nothing this time (Wine's timing is not exact): run {n + 1} of {a.times}")
            print(f"-- seed {a.replay} found nothing in {a.times} runs")
            return 0
        finally:
            place.release()
    if a.minutes is None:
        ap.error("--minutes, --replay or --walk")
    return explore(a.bin_dir, a.minutes, max(1, a.slots), a.first, a.steps)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
