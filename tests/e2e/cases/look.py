"""The program's texts at their widest values, as a user sees them: screenshots beside the program
of the tuning page with a large negative trim, two equaliser bands at their ends and the chart
zoomed out to its +-24 dB, and of the
dynamic-equalisation dialog with both readouts at their lowest. (The tour shows the other pages and
the wizard's steps.)"""

import time

from darvix_e2e import layout
from darvix_e2e.layout import Crossover, DynEq, Place, Tuning
from darvix_e2e.names import cmd
from darvix_e2e.session import DYN_EQ_OFF_QUESTION
from darvix_e2e.trace import SENT, sent
from darvix_e2e.win32 import MK_SHIFT

from .dyn_eq import DynEqCase, mode, start

CHART = Place(264, 311, 747, 159)
EQ_PANEL = Place(251, 485, 773, 219)
INCH_READOUT = (30, 220)  # inside the crossover panel's inch readout
TRIM_READOUT = (190, 220)
ROW_2 = (100, 78)  # the name zone of the channel map's second row
WHEEL_NOTCH = 120
FAR = 32760  # a wheel turn far past either end of a slider (with Shift, 8 pixels a notch)


class Look(DynEqCase):
    def turns(self, hwnd, at, delta, count):
        """`count` wheel notches over a place of a window, posted at once, then one settle."""
        for _ in range(count):
            self.drv("wheel", hwnd, at[0], at[1], delta, 0)
        self.settle(hwnd)

    def last_trim(self):
        """The trim of the last delay frame the program sent (samples), None before the first."""
        frames = [e.data for e in self.trace.frames(0) if e.kind == SENT and e.command == cmd.Delay and len(e.data) >= 15]
        return int.from_bytes(bytes(frames[-1][11:15]), "big", signed=True) if frames else None

    def test_texts_look(self):
        self.forget_setting("AskDelayRif")
        main = self.online()
        page = self.need_child(main, "MYFRAMEWND", layout.Main.PAGE, "tuning page")
        panel = self.need_child(page, "MYFRAMEWND", Tuning.CROSSOVER, "crossover panel")
        channel_map = self.need_child(page, "MYFRAMEWND", Tuning.CHANNEL_MAP, "channel map")
        # The front left woofer 520 samples farther away: the midrange beside it gets 10.83 ms of
        # delay, and a trim of -500 samples (-10.42 ms, wider than the trim's box).
        self.turns(panel, INCH_READOUT, WHEEL_NOTCH, 130)
        self.click(channel_map, *ROW_2)
        delay = sent(cmd.Delay, length=16)
        n = self.count(delay)
        self.turns(panel, TRIM_READOUT, -WHEEL_NOTCH, 500)
        self.until(lambda: self.last_trim() == -500, 30, "the trim at -500 samples")
        # Two equaliser bands at their ends: "-12.0" and "12.0", wider than their readouts.
        eq = self.need_child(page, "MYFRAMEWND", EQ_PANEL, "equaliser")
        for band, turn in ((0, -FAR), (1, FAR)):
            slider = self.need_child(eq, "SLIDERFX", Place(48 + 22 * band, 38), f"band {band}")
            self.drv("wheel", slider, 8, 40, turn, MK_SHIFT)
        chart = self.need_child(page, "MYFRAMEWND", CHART, "chart")
        zoom = self.need_child(chart, "SLIDERFX", None, "chart zoom")
        self.drv("wheel", zoom, 8, 40, FAR, MK_SHIFT)  # up to 2.0: +-24 dB
        self.settle(main)
        time.sleep(0.5)
        self.shot(main, "e2e-look-tuning.bmp")
        # The dynamic-EQ dialog in Easy, the volume at -60 dB, started, the EQ level at -6 dB.
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.wait_frame(start(0))
        self.press(d, DynEq.EASY)
        self.wait_frame(mode(0))
        if self.dialog("When volume level is set, press START button.", 10000) is None:
            self.fail("no ready text")
        volume = self.need_child(d, "SLIDERFX", Place(141, 54), "volume slider")
        self.drv("wheel", volume, 8, 40, -FAR, MK_SHIFT)
        self.settle(d)
        self.press(d, DynEq.START_SAVE, what="START")
        self.wait_frame(start(1))
        eq = self.need_child(d, "SLIDERFX", Place(191, 54), "EQ slider")
        self.drv("wheel", eq, 8, 40, -FAR, MK_SHIFT)
        self.settle(d)
        time.sleep(0.5)
        self.shot(d, "e2e-look-dyneq-lowest.bmp")
        self.press(d, DynEq.START_SAVE, what="SAVE")
        self.wait_frame(sent(cmd.DynEqStop, 1, length=7))
        self.press(d, DynEq.CLOSE, settle=False)
        self.answer_box(DYN_EQ_OFF_QUESTION, 0)
        self.idle(main)
        self.close_dropping(main)
