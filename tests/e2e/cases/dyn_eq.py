"""The dynamic-equalisation dialog against the unit: an Easy calibration of both curves, Advanced,
the question before closing uncalibrated, the unit's curves read back into a setup, and the unit
pulled out while the dialog is open."""

import fnmatch
import math
import time
from statistics import median

from darvix_e2e import files, images
from darvix_e2e.layout import DynEq, Exit, Scan, TabBar, Update
from darvix_e2e.names import cmd, command_name, menu, msg, node
from darvix_e2e.session import (
    DYN_EQ_OFF_QUESTION,
    EXIT_OFFLINE,
    EXIT_ONLINE,
    LOST,
    NOT_FOUND,
    STORE_END,
    UPDATED,
    Case,
    on_request,
    winpath,
)
from darvix_e2e.trace import GONE, SENT, sent

DIALOG_COMMANDS = (cmd.DynEqStart, cmd.DynEqStop, cmd.DynEqCurve, cmd.DynEqMode, cmd.DynEqLevel)


def start(curve):
    return sent(cmd.DynEqStart, curve, length=7)


def stop(curve):
    return sent(cmd.DynEqStop, curve, length=7)


def mode(value):
    return sent(cmd.DynEqMode, value, length=8)


def p95(values):
    """The nearest-rank 95th percentile: the smallest value that at least 95 % of them do not exceed."""
    v = sorted(values)
    return v[max(0, math.ceil(0.95 * len(v)) - 1)]


class DynEqCase(Case):
    def dyn_eq_open(self, main, failure):
        """Config > Dynamic Equalization Wizard, as the main window takes it."""
        self.post(main, msg.MsgDynamicEqDialog, 1, 0)
        return self.dyn_eq_dialog(failure)

    def dyn_eq_dialog(self, failure):
        """The dialog once it shows (the only one of its width)."""

        def find():
            for w in self.top_windows("MYFRAMEWND"):
                if w["w"] == DynEq.WIDTH:
                    return w["hwnd"]
            return None

        d = self.until(find, 10, "the dynamic-equalisation dialog", fail=False)
        if d is None:
            self.fail(failure)
        return d

    def dyn_trace(self, since):
        """The dialog's messages from place `since` on: (command, first byte) each."""
        return [
            (e.command, e.data[5])
            for e in self.trace.frames(since)
            if e.kind == SENT and e.node == node.kNodeDsp and e.command in DIALOG_COMMANDS and e.data[2] == 0
        ]

    @staticmethod
    def named(messages):
        return ",".join(f"{command_name(c)} {b:02X}" for c, b in messages)


class DynamicEq(DynEqCase):
    def test_dyn_eq(self):
        main = self.target()
        since = self.trace.mark()
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.wait_frame(start(0))
        self.assertEqual(self.text(d), "Select mode (Easy or Advanced)", "another status")
        self.shot(d, "e2e-dyneq-off.bmp")
        # Easy, then each curve: its volume, START, the EQ slider, SAVE.
        self.press(d, DynEq.EASY)
        self.wait_frame(mode(0))
        self.calibrate_both(d, shot_first="e2e-dyneq-easy.bmp")
        # Both curves calibrated: the close button closes at once and dynamic equalisation stays on.
        self.press(d, DynEq.CLOSE)
        self.wait_frame(stop(0))
        self.idle(main)
        c = cmd
        want = [
            (c.DynEqStart, 0), (c.DynEqCurve, 1), (c.DynEqMode, 0), (c.DynEqLevel, 1), (c.DynEqLevel, 1),
            (c.DynEqLevel, 1), (c.DynEqStart, 1), (c.DynEqCurve, 1), (c.DynEqStop, 1), (c.DynEqCurve, 2),
            (c.DynEqLevel, 2), (c.DynEqLevel, 2), (c.DynEqStart, 2), (c.DynEqCurve, 2), (c.DynEqStop, 2),
            (c.DynEqCurve, 1), (c.DynEqLevel, 1), (c.DynEqStop, 0),
        ]  # fmt: skip
        self.until(lambda: self.dyn_trace(since) == want, 5, "the dialog's messages", fail=False)
        time.sleep(self.TRACE_LAG)
        got = self.dyn_trace(since)
        if got != want:
            self.fail(f"dynamic-EQ messages: {self.named(got)}\nexpected: {self.named(want)}")
        # Opened again: Advanced shows the graphic equaliser below (the full height).
        d = self.dyn_eq_open(main, "no dialog the second time")
        self.press(d, DynEq.ADVANCED)
        self.until(lambda: (self.state(d) or [0] * 6)[5] == DynEq.ADVANCED_HEIGHT, 5, "the full height", fail=False)
        if (self.state(d) or [0] * 6)[5] != DynEq.ADVANCED_HEIGHT:
            self.fail(f"Advanced is not {DynEq.ADVANCED_HEIGHT} pixels high")
        self.shot(d, "e2e-dyneq-advanced.bmp")
        # Both curves count as calibrated for this run: closing keeps the mode without a question.
        self.press(d, DynEq.CLOSE)
        self.idle(main)
        # Dynamic Equalization Off and On from the Config menu.
        tabs = self.tab_bar(main)
        self.show_menu(tabs, TabBar.CONFIG)
        self.menu_command(tabs, menu.kCmdDynEqOff)
        self.wait_frame(sent(cmd.DynEqSwitch, 0x00, length=7))
        self.menu_command(tabs, menu.kCmdDynEqOn)
        self.wait_frame(sent(cmd.DynEqSwitch, 0x01, length=7))
        self.close_answering(main, EXIT_ONLINE, Exit.NO)

    # About one run in ten on a machine loaded past its cores paints for longer than 100 ms.
    @on_request
    def test_dyn_eq_repaint(self):
        # When the dialog closes, the main window comes back whole: 100 ms after it shows, its
        # caption and what lay under the dialog (the device and chart panels, the equaliser's
        # buttons) have their pixels, with no region black that was not before the dialog opened. Closed at once
        # while off; after the question that switches Advanced off (the dialog at its full height,
        # the waits for the unit before the main window shows); and with both curves calibrated.
        def shoot(main, after):
            # The program's queue kept full meanwhile: no window waits for its WM_PAINT.
            at = self.drv("shot-shown", main, winpath(after), 100, 20000, 1)
            self.assertLess(at, 150, "the shot came late")
            return f"{at} ms after the main window showed"

        self.each_close_whole(shoot)

    def test_dyn_eq_whole_when_shown(self):
        # When the dialog closes, the main window comes back painted whole by the time the
        # program has handled what showed it: with its queue kept full (so that no window's own
        # WM_PAINT could come yet), its caption and what lay under the dialog (the device and chart
        # panels, the equaliser's buttons) have their pixels, with no region black that was not
        # before the dialog opened. No time counts: the timed figure is the repaint bench's.
        def shoot(main, after):
            self.drv("shot-settled", main, winpath(after), 20000)
            return "once the program had handled the show"

        self.each_close_whole(shoot)

    def each_close_whole(self, shoot):
        """Closes the dialog each way; after each, `shoot(main, after)` takes the main window's shot
        into `after` and says when it was taken: no pixel of it may be black that was not before
        the dialog opened."""
        main = self.target()
        before = self.shot(main, self.work / "main-before.bmp")
        for way in self.CLOSE_WAYS:
            with self.subTest(way):
                self.open_and_close(main, way)
                after = self.work / f"main-after-{way}.bmp"
                self.assert_not_black(before, after, shoot(main, after), main)
                self.idle(main)
        self.close_dropping(main)

    # The dialog closed at once while off; after the question that switches Advanced off; with both
    # curves calibrated.
    CLOSE_WAYS = ("off", "advanced", "calibrated")

    def ready_to_close(self, d, way):
        """Once the opened dialog has asked the unit to start, readies it to be closed the given way."""
        self.wait_frame(start(0))
        if way == "advanced":
            self.press(d, DynEq.ADVANCED)
            self.wait_frame(mode(1))
            self.until(lambda: (self.state(d) or [0] * 6)[5] == DynEq.ADVANCED_HEIGHT, 5, "the full height")
        if way == "calibrated":
            self.press(d, DynEq.EASY)
            self.wait_frame(mode(0))
            self.calibrate_both(d)

    def open_and_close(self, main, way):
        """Opens the dynamic-equalisation dialog, readies it the given way and closes it; returns
        before the main window shows again."""
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.ready_to_close(d, way)
        self.press(d, DynEq.CLOSE, settle=False)
        if way == "advanced":
            self.answer_box(DYN_EQ_OFF_QUESTION, 0)

    def bench_dyn_eq_repaint(self):
        """The time from the main window showing again after the dialog closes until it is whole
        (no pixel black that was not before the dialog opened), each way of closing several rounds,
        with the program's queue kept full meanwhile."""
        main = self.target()
        before = self.shot(main, self.work / "main-before.bmp")
        times = {}
        for way in self.CLOSE_WAYS:
            for _ in range(self.rounds):
                self.open_and_close(main, way)
                times.setdefault(way, []).append(self.drv("whole-shown", main, winpath(before), 20000, 1))
                self.idle(main)
        self.close_dropping(main)
        times["all"] = [t for way in self.CLOSE_WAYS for t in times[way]]
        print("main window shown again -> whole, after the dynamic-EQ dialog closes (ms)")
        for way, got in times.items():
            print(
                f"  {way:<11} {len(got):3} rounds  median {median(got):6.1f}  p95 {p95(got):6.1f}  "
                f"max {max(got):5}  target <= 100 ms"
            )

    def bench_dyn_eq_open_close(self):
        """Opening and closing the dialog as the user sees them: from the menu command (opening) or
        the click that closes it (the close button; after Advanced, the question's OK) until the
        dialog, or the main window, is on the screen whole (no pixel black that was not before).
        Closing includes what TurnOff waits for, with the dialog still on the screen: the poll
        thread taking the mode message (after Advanced) and then the close message; the time until
        the dialog has gone is given beside each figure, and the rest, from there until the main
        window is whole, against the target."""
        main = self.target()
        before_main = self.shot(main, self.work / "main-before.bmp")
        # A first opening, for the dialog's handle and its whole face.
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.wait_frame(start(0))
        time.sleep(0.5)
        before_dialog = self.shot(d, self.work / "dialog-before.bmp")
        self.press(d, DynEq.CLOSE)
        self.idle(main)
        opened, closed, waited = [], {}, {}
        close_message = sent(cmd.DynEqStop, 0, length=7)
        for way in self.CLOSE_WAYS:
            for _ in range(self.rounds):
                # The menu's command as the main window takes it from the tab bar.
                took, _ = self.drv(
                    "input-whole", "post", main, msg.MsgDynamicEqDialog, 1, 0, d, winpath(before_dialog), 20000
                )
                opened.append(took)
                self.ready_to_close(d, way)
                if way == "advanced":
                    self.press(d, DynEq.CLOSE, settle=False)
                    box = self.wait_window("#32770", DYN_EQ_OFF_QUESTION, 20000)
                    if box is None:
                        self.fail("no question before closing")
                    button = self.until(lambda: self.box_button(box, 0), 5, "its OK")
                    click = ("click", button, 5, 5, 0)
                else:
                    click = ("click", self.child(d, "MYBTNWND", DynEq.CLOSE), 5, 5, 0)
                took, gone = self.drv("input-whole", *click, main, winpath(before_main), 20000, d)
                closed.setdefault(way, []).append(took)
                waited.setdefault(way, []).append(gone if gone >= 0 else took)
                self.wait_frame(close_message)
                self.idle(main)
        self.close_dropping(main)
        print("dynamic-EQ dialog, from the user's input until the window is whole on the screen (ms)")
        print(f"  open        {len(opened):3} rounds  median {median(opened):6.1f}  p95 {p95(opened):6.1f}  "
              f"max {max(opened):5}  target <= 100 ms (TurnOn waits for nothing)")
        for way in self.CLOSE_WAYS:
            got, up_to = closed[way], waited[way]
            rest = [t - w for t, w in zip(got, up_to)]
            print(f"  close {way:<11} {len(got):3} rounds  median {median(got):6.1f}  p95 {p95(got):6.1f}  "
                  f"max {max(got):5}\n"
                  f"        of which until the dialog has gone (TurnOff waiting for the poll thread to take "
                  f"{'the mode message, then ' if way == 'advanced' else ''}the close message) "
                  f"median {median(up_to):6.1f}  p95 {p95(up_to):6.1f}\n"
                  f"        the rest, until the main window is whole: median {median(rest):6.1f}  "
                  f"p95 {p95(rest):6.1f}  max {max(rest):5}  target <= 100 ms")

    def calibrate_both(self, d, shot_first=None):
        """Easy: each curve's volume, START, the EQ slider, SAVE; `shot_first` names a screenshot of
        the dialog once the first curve has started."""
        if self.dialog("When volume level is set, press START button.", 10000) is None:
            self.fail("no ready text")
        level = sent(cmd.DynEqLevel, length=9)
        for curve in (1, 2):
            n = self.count(level)
            self.send(d, msg.MsgSliderMoved, 0, 0)
            self.until(lambda: self.count(level) > n, 5, "a volume level", fail=False)
            self.press(d, DynEq.START_SAVE, what="START")
            self.wait_frame(start(curve))
            if curve == 1 and shot_first:
                self.shot(d, shot_first)
            edit = sent(cmd.DynEqCurve, curve, length=131)
            n = self.count(edit)
            self.send(d, msg.MsgSliderMoved, 1, 0)
            self.until(lambda: self.count(edit) > n, 5, "a curve", fail=False)
            self.press(d, DynEq.START_SAVE, what="SAVE")
            self.wait_frame(stop(curve))
            time.sleep(0.3)

    def assert_not_black(self, before, after, when, main):
        """No pixel of the main window's shot `after` black that was not black in `before`: what
        lay under the dialog and the rest of the window (its caption above it) alike. A failure
        says how long the window took to come whole."""

        def black(shot):
            a, b = images.Bitmap(before), images.Bitmap(shot)
            self.assertEqual((a.width, a.height), (b.width, b.height), "the main window changed its size")
            return [
                (x, y)
                for y in range(b.height)
                for x in range(b.width)
                if max(b.pixel(x, y)) < 8 and max(a.pixel(x, y)) >= 8
            ]

        found = black(after)
        if found:
            rows = sorted({y for _, y in found})
            columns = sorted({x for x, _ in found})
            began = time.monotonic()
            later = self.until(
                lambda: not black(self.shot(main, self.work / "main-later.bmp")), 5, "the window whole", fail=False
            )
            whole = f"whole {time.monotonic() - began:.1f} s later" if later else "not whole 5 s later"
            self.fail(
                f"{len(found)} pixels black {when}, rows {rows[0]}..{rows[-1]}, "
                f"columns {columns[0]}..{columns[-1]}; {whole}"
            )

    def test_dyn_eq_ask(self):
        main = self.target()
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.press(d, DynEq.EASY)
        self.wait_frame(mode(0))
        # Closing uncalibrated would switch dynamic equalisation off: asked; Cancel keeps the dialog.
        self.press(d, DynEq.CLOSE)
        box = self.wait_window("#32770", DYN_EQ_OFF_QUESTION, 20000)
        if box is None:
            self.fail("no question")
        self.shot(box, "e2e-dyneq-question.bmp")
        self.answer_box(DYN_EQ_OFF_QUESTION, 1)
        time.sleep(0.5)
        if not self.shown(d):
            self.fail("Cancel closed the dialog")
        self.assert_not_sent(mode(2), "Cancel switched it off")
        self.press(d, DynEq.CLOSE)
        self.answer_box(DYN_EQ_OFF_QUESTION, 0)
        self.wait_frame(mode(2))
        self.wait_frame(stop(0))
        self.idle(main)
        self.close_answering(main, EXIT_ONLINE, Exit.NO)

    def test_dyn_eq_readback(self):
        # The unit's dynamic equalisation reads back into the dialog; a NaN gain changes nothing.
        main = self.target(
            "[device]", "dyn_eq = mode 0", "dyn_eq = switches 0 1 0 0", "dyn_eq = curve 1 29 0.5", "dyn_eq = curve 2 40 nan"
        )
        setup = self.work / "dyn.bit"
        self.save_setup(main, setup)
        data = setup.read_bytes()
        at = len(data) - files.LAST_SECTIONS
        head = tuple(int.from_bytes(data[at + 4 * k : at + 4 * k + 4], "little") for k in range(3))
        self.assertEqual(head, (4976, 0, 0), "the section's head")
        self.assertEqual(str(files.f32(setup, at + 12 + 8)), "-45.5", "Low reference not read back")
        self.assertEqual(str(files.f32(setup, at + 12 + 4976 + 8)), "0.0", "a NaN curve was taken")
        # Load it: the write carries the mode and both curves with their levels between 0xA5 and 0xA6.
        since = self.trace.mark()
        self.load_setup(main, setup)
        self.wait_frame(STORE_END)
        d = self.need_dialog(UPDATED, "no write result")
        self.press(d, Update.OK)
        self.idle(main)
        words = []
        for block in self.trace.store_blocks(since):
            for e in block:
                if e.kind == SENT and e.node == node.kNodeDsp and e.data[2] == 0 and len(e.data) >= 8:
                    # A curve by its number; the mode and the levels by their first three bytes.
                    if e.command == cmd.DynEqCurve:
                        words.append(f"DynEqCurve {e.data[5]:02X}")
                    elif e.command in (cmd.DynEqMode, cmd.DynEqLevel):
                        words.append(command_name(e.command) + "".join(f" {b:02X}" for b in e.data[5:8]))
        got = ",".join(words)
        # The mode (its last byte as it may be), then each curve followed by its level message.
        want = "DynEqMode 00 01 *,DynEqCurve 01,DynEqLevel 01 1D 00,DynEqCurve 02,DynEqLevel 02 78 00"
        if not fnmatch.fnmatchcase(got, want):
            self.fail(f"write: {got}\nexpected: {want}")
        self.close_answering(main, EXIT_ONLINE, Exit.NO)

    def test_dyn_eq_unplug(self):
        # The unit vanishes while the dynamic-equalisation dialog is open. The question about the
        # link waits until the dialog has closed (over the dialog, the scan it may start would never
        # run); asked then, OK starts a scan that runs and finds nothing; Cancel there leaves the
        # program offline and usable.
        main = self.online("[device]", "unplug_on_command = 0x87")
        d = self.dyn_eq_open(main, "no dynamic-equalisation dialog")
        self.wait_event(GONE, note="unplugged")
        # Advanced: the mode message meets no unit.
        self.press(d, DynEq.ADVANCED, real=True)
        if self.wait_window("#32770", LOST, 3000) is not None:
            self.fail("the link question came over the dialog")
        if self.flags(d) != (1, 1):
            self.fail(f"the dialog is not usable: {self.state(d)}")
        # Closing would switch dynamic equalisation off: asked first (OK); then the link question.
        self.press(d, DynEq.CLOSE, real=True)
        self.answer_box(DYN_EQ_OFF_QUESTION, 0, real=True)
        self.answer_box(LOST, 0, real=True)  # OK: scan
        if self.flags(d)[0] != 0:
            self.fail("the dialog stayed open")
        dlg = self.need_dialog(NOT_FOUND, "the scan never ran", 60000)
        self.press(dlg, Scan.CANCEL)  # Cancel: offline
        self.idle(main)
        self.close_answering(main, EXIT_OFFLINE, Exit.NO, failure="not offline after the scan")
