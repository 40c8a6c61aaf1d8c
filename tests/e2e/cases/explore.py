"""The explorer's fixed seeds (darvix_e2e/explorer.py): each a seeded random walk of the program
through an installer's actions and the unit's faults, with the checks that must hold after every
step. Each seed here once found a fault of the program, since mended; `make explore` walks new
seeds for as long as asked, and `make explore-replay SEED=N` walks one again with its steps."""

import sys

from darvix_e2e.explorer import Explorer

# seed: what it found before its mend (the walk's steps are printed when it fails).
SEEDS = {
    # Target, maintenance: the line stalls, File > Update Firmware, the image, OK; "not completed";
    # the question about the lost unit twice for one lost link (OK on each); then a scan dialog
    # over the hidden main window that no poll thread serves, whose Cancel does not end it.
    10005: "two questions for one lost link (step 14), then a scan dialog offline (step 18)",
    # Target with two units, maintenance: the same two questions after a stalled update (step 11),
    # then a scan that finds the second unit.
    20020: "two questions for one lost link (step 11)",
    # Rescue Mode, an image broken off by an unplug, the question's OK, a scan that finds nothing,
    # Cancel: offline in rescue. Without Rescue Mode's greyed items kept offline (and its wizards'
    # messages dropped), Config > I/O Configuration Wizard opened the wizard created disabled over
    # the hidden main window (step 11).
    70011: "Rescue Mode offline: the wizard created disabled, over a hidden main window (step 11)",
}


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
