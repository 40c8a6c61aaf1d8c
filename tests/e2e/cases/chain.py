"""The three ways of a front position in Standard mode, edited on the crossover panel against a unit
read back from the factory: each way keeps what the installer sets until the midrange is a band pass,
which takes its edges from its neighbours; what an edit moves reaches the unit and the chart in the
same step."""

import struct
import time

from darvix_e2e import images, layout
from darvix_e2e.layout import Crossover, Tuning
from darvix_e2e.names import cmd, xo, xo_item
from darvix_e2e.session import Case
from darvix_e2e.trace import sent
from darvix_e2e.win32 import VK_ESCAPE, WM_COMMAND

FULL, LOW, HIGH, BAND = 0, 1, 2, 3  # filter types as the crossover message carries them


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

    def expect_panel(self, fields, what):
        """Until the crossover panel's fields (index -> the text it shows; the window's text holds
        them one to a line) read as expected."""

        def shown():
            lines = self.text(self.panel).split("\n")
            return {i: lines[i] if i < len(lines) else None for i in fields}

        self.until(lambda: shown() == fields, 5, what, fail=False)
        self.assertEqual(shown(), fields, what)

    def expect_chart(self, shot, levels, what):
        """The chart in a screenshot draws the selected way's crossover at these levels (frequency
        -> dB, None where it lies below the chart's -12 dB), each within 2.5 dB: the pixels' reach."""
        for hz, level in levels.items():
            drawn = images.chart_levels(shot, hz)
            if level is None:
                self.assertEqual(drawn, [], f"{what}: the curve at {hz} Hz")
            else:
                near = [d for d in drawn if abs(d - level) <= 2.5]
                self.assertTrue(near, f"{what}: the curve at {hz} Hz lies at {drawn} dB, not {level} dB")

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
        # The front left woofer made a Low Pass, then its cut-off 2000 Hz from its menu. The
        # midranges are no band pass, so nothing joins the ways: the woofers alone go to the unit,
        # with the cut-off chosen, and the tweeters keep their 3000 Hz.
        self.click(channel_map, *row_point(0))
        mark = self.trace.mark()
        self.choose_field(Crossover.TYPE, xo.kIdLowPass, "type field")
        self.expect_crossovers(mark, {0: None, 3: None}, "the woofers made Low Pass")
        for output, frame in self.crossovers_since(mark).items():
            self.assertEqual(frame[:2], (LOW, 50.0), f"output {output}: the woofer made Low Pass")
        mark = self.trace.mark()
        self.choose_field(Crossover.LP_FREQ, xo_item["2000"], "low-pass field")
        self.expect_crossovers(mark, {0: None, 3: None}, "the woofers' cut-off")
        for output, frame in self.crossovers_since(mark).items():
            self.assertEqual(frame[:2], (LOW, 2000.0), f"output {output}: the woofer's type and cut-off")
        self.expect_panel({0: "Low Pass", 1: "2000"}, "the woofer's panel")
        # The tweeter's panel shows what the unit plays, and the chart draws it.
        self.click(channel_map, *row_point(2))
        self.expect_panel({0: "High Pass", 3: "3000", 4: "24 dB"}, "the tweeter's panel")
        # A 24 dB high pass at 3000 Hz: 6 dB down there, flat at 10 kHz and far below -12 dB at
        # 1 kHz, where one at 100 Hz would be flat.
        shot = self.shot(self.main, "e2e-three-way-chain-tweeter.bmp")
        self.expect_chart(shot, {1000: None, 3000: -6.0, 10000: 0.0}, "the tweeter's chart")
        # The front left midrange made a Band Pass: it takes the woofer's 2000 Hz as its lower edge
        # and the tweeter's 3000 Hz as its upper one, and the midranges alone go to the unit.
        self.click(channel_map, *row_point(1))
        mark = self.trace.mark()
        self.choose_field(Crossover.TYPE, xo.kIdBandPass, "type field")
        self.expect_crossovers(mark, {1: None, 4: None}, "the midranges made Band Pass")
        for output, frame in self.crossovers_since(mark).items():
            self.assertEqual(frame[:3], (BAND, 2000.0, 3000.0), f"output {output}: the midrange's band")
        self.expect_panel({0: "Band Pass", 1: "2000", 3: "3000"}, "the midrange's panel")
        # The band between its edges: 6 dB down at each, near 0 dB between them, below -12 dB an
        # octave beyond either.
        shot = self.shot(self.main, "e2e-three-way-chain.bmp")
        self.expect_chart(
            shot, {1000: None, 2000: -6.0, 2449: 0.0, 3000: -6.0, 6000: None}, "the midrange's chart"
        )
        self.close_changed(self.main)
