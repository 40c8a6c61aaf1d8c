"""The explorer's fixed seeds (darvix_e2e/explorer.py): each a seeded random walk of the program
through an installer's actions and the unit's faults, with the checks that must hold after every
step. Each seed here once found a fault of the program, since mended; `make explore` walks new
seeds for as long as asked, and `make explore-replay SEED=N` walks one again with its steps."""

import sys

from darvix_e2e.explorer import Explorer

# seed: what it found before its mend (the walk's steps are printed when it fails).
SEEDS = {}


class Explore(Explorer):
    def explore_seed(self, seed):
        r = self.walk(seed)
        print(r.describe(), file=sys.stderr)
        if r.findings:
            self.fail(f"seed {seed} found: {'; '.join(str(f) for f in r.findings)} "
                      f"(replay: make explore-replay SEED={seed})")


def _case(seed):
    return lambda self: self.explore_seed(seed)


for _seed, _what in SEEDS.items():
    setattr(Explore, f"test_explore_seed_{_seed}", _case(_seed))
