"""The three ways of a front position joined in Standard mode, edited on the crossover panel against a
unit read back from the factory: every way that an edit moves reaches the unit and the chart in the
same step."""

import struct
import time

from darvix_e2e import layout
from darvix_e2e.layout import Crossover, Tuning
from darvix_e2e.names import cmd, xo, xo_item
from darvix_e2e.session import Case
from darvix_e2e.trace import sent
from darvix_e2e.win32 import VK_ESCAPE, WM_COMMAND

FULL, LOW, HIGH = 0, 1, 2  # filter types as the crossover message carries them


def row_point(row):
    """A point of a channel-map row away from its mute zone: a plain click selects the row."""
    return 100, 35 + 28 * row + 14


class CrossoverChain(Case):
    def tuning_start(self):
        """A started unit, read back, with its tuning page and crossover panel."""
        self.main = self.target()
        self.page = self.need_child(self.main, "MYFRAMEWND", layout.Main.PAGE, "tuning page")
        self.panel = self.need_child(self.page, "MYFRAMEWND", Tuning.CROSSOVER, "crossover panel")

    def choose_field(self, place, command, what):
        """A choice from a crossover field's popup as the user makes it: the field's button opens
        the popup, which is closed unchosen (Escape in its loop), and the item's WM_COMMAND follows."""
        self.press(self.panel, place, what=what, settle=False)
        popup = self.wait_window("#32768", "", 10000)
        if popup is None:
            self.fail(f"no popup from the {what}")
        if not self.drv.succeeds("key", popup, VK_ESCAPE) and self.state(popup) is not None:
            self.fail(f"could not close the popup of the {what}")
        self.settle(self.panel)
        if not self.wait_gone(popup):
            self.fail(f"the popup of the {what} stayed open")
        self.post(self.panel, WM_COMMAND, command, 0)

    def crossovers_since(self, mark):
        """Each crossover the program sent since the mark: output -> (type, low-pass Hz, high-pass
        Hz, high-pass slope), the last one of each output."""
        out = {}
        for e in self.trace.frames(mark):
            if not sent(cmd.Crossover).matches(e) or len(e.data) < 23:
                continue
            b = e.data
            at = 8 + 20 * b[7]
            lp, hp = struct.unpack_from("<ff", bytes(b), at + 2)
            out[b[6]] = (b[at], lp, hp, b[at + 11])
        return out

    def expect_crossovers(self, mark, expected, what):
        """Until the crossovers sent since the mark are exactly `expected` (output -> the values
        crossovers_since gives, None for any)."""

        def matches():
            got = self.crossovers_since(mark)
            if set(got) != set(expected):
                return False
            return all(e is None or got[o] == e for o, e in expected.items())

        if not self.until(matches, 15, what, fail=False):
            self.fail(f"{what}: sent {self.crossovers_since(mark)}, expected {expected}")
        time.sleep(1)  # nothing more comes
        got = self.crossovers_since(mark)
        self.assertEqual(set(got), set(expected), f"{what}: other outputs sent")

    def test_page_three_way_chain(self):
        # The factory's tuning read back: the front's woofers, midranges and tweeters all Full
        # Range, cut-offs 50 and 100 Hz, in Standard mode.
        self.tuning_start()
        channel_map = self.need_child(self.page, "MYFRAMEWND", Tuning.CHANNEL_MAP, "channel map")
        # The front left tweeter: High Pass at 3000 Hz, 24 dB; its mirror follows through the link.
        self.click(channel_map, *row_point(2))
        mark = self.trace.mark()
        self.choose_field(Crossover.TYPE, xo.kIdHighPass, "type field")
        self.choose_field(Crossover.HP_FREQ, xo_item["3000"], "high-pass field")
        self.choose_field(Crossover.HF_SLOPE, xo_item["24 dB"], "high-pass slope field")
        tweeter = (HIGH, 50.0, 3000.0, 24)
        self.expect_crossovers(mark, {2: tweeter, 5: tweeter}, "the tweeters")
        # The front left woofer made a Low Pass: the three ways are joined from the woofer, and the
        # tweeters take the midrange's upper cut-off, 100 Hz, in the same step as the woofers.
        self.click(channel_map, *row_point(0))
        mark = self.trace.mark()
        self.choose_field(Crossover.TYPE, xo.kIdLowPass, "type field")
        joined = (HIGH, 50.0, 100.0, 24)
        self.expect_crossovers(mark, {0: None, 3: None, 2: joined, 5: joined}, "the woofers' edit")
        woofer = self.crossovers_since(mark)[0]
        self.assertEqual(woofer[:2], (LOW, 50.0), "the woofer's type and cut-off")
        # The tweeter's panel shows what the unit plays, and the chart draws it.
        self.click(channel_map, *row_point(2))
        time.sleep(0.5)
        fields = self.text(self.panel).split("\n")
        self.assertEqual((fields[0], fields[3], fields[4]), ("High Pass", "100", "24 dB"), "the tweeter's panel")
        self.shot(self.main, "e2e-three-way-chain.bmp")
        self.close_changed(self.main)
