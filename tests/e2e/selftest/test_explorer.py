"""The explorer's checks on screens and traces made by hand, without Wine: a second question about
the lost unit with no open of it between the two, a scan dialog that waits with no link open and
nothing on the line, and the comparison of the unit's stores before and after the PC's write."""

import tempfile
import time
import unittest
from pathlib import Path
from unittest import mock

from darvix_e2e import layout
from darvix_e2e.explorer import UNSERVED_S, Explorer, WalkResult, _dump_difference, _read_dump
from darvix_e2e.session import LOST
from darvix_e2e.trace import Trace

OPENED = "  1000 ms  unit 1  OPEN    opened\n"
CLOSED = "  2000 ms  unit 1  CLOSE   closed\n"
FRAME = "  1500 ms  unit 1  PC>DEV  46 5A 00 06 CC 72\n"


def button(x, y, enabled=True):
    return {"hwnd": f"b{x}{y}", "class": "MYBTNWND", "visible": 1, "enabled": int(enabled), "x": x, "y": y,
            "w": 78, "h": 39, "text": ""}


class Checks(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp())
        self.trace_path = self.dir / "trace.txt"
        self.trace_path.write_text("")
        self.e = Explorer("walk")
        self.e.trace = Trace(self.trace_path)
        self.e.result = WalkResult(1)
        self.e.lost_boxes, self.e.dialog_faces = [], {}
        self.e.drv = mock.Mock()
        self.e.drv.attempt.return_value = []

    def write(self, text):
        with open(self.trace_path, "a") as f:
            f.write(text)

    def lost_box(self, hwnd):
        return [("box", {"hwnd": hwnd, "text": LOST, "enabled": 1})]

    def test_a_second_question_for_one_lost_link(self):
        self.write(OPENED)
        self.e._watch(self.lost_box("q1"), 1)
        self.e._watch(self.lost_box("q1"), 2)  # the same box seen again is no second question
        self.assertEqual(self.e.result.findings, [])
        self.e._watch(self.lost_box("q2"), 3)
        self.assertEqual([(f.invariant, f.step) for f in self.e.result.findings], [(3, 3)])

    def test_a_question_after_the_unit_was_opened_again(self):
        self.write(OPENED)
        self.e._watch(self.lost_box("q1"), 1)
        self.write(CLOSED + OPENED)
        self.e._watch(self.lost_box("q2"), 2)
        self.assertEqual(self.e.result.findings, [])

    def scan(self, link_open, quiet):
        """A scan dialog on its searching face (no text, Cancel alone enabled), first seen longer ago
        than a served scan would keep that face; the link open or not, the line quiet or not."""
        self.write(OPENED if link_open else OPENED + CLOSED)
        kids = [button(layout.Scan.OK.x, layout.Scan.OK.y, False), button(layout.Scan.NEXT.x, layout.Scan.NEXT.y, False),
                button(layout.Scan.CANCEL.x, layout.Scan.CANCEL.y)]
        self.e.drv.attempt.side_effect = lambda cmd, *a, **k: kids if cmd == "children" else [1, 0]
        self.e.main = "main"
        self.e.state = lambda h: (0, 0, 0, 0, 0, 0)
        screen = [("dialog", {"hwnd": "scan", "text": "", "enabled": 1})]
        self.e._watch(screen, 1)  # its face first seen
        face, _, mark = self.e.dialog_faces["scan"]
        self.e.dialog_faces["scan"] = (face, time.monotonic() - UNSERVED_S - 1, mark)
        if not quiet:
            self.write(FRAME)
        self.e._watch(screen, 2)
        return [(f.invariant, f.step) for f in self.e.result.findings]

    def test_a_scan_that_no_poll_thread_serves(self):
        self.assertEqual(self.scan(link_open=False, quiet=True), [(2, 2)])

    def test_a_scan_at_work(self):
        self.assertEqual(self.scan(link_open=True, quiet=True), [], "the link is open")
        self.setUp()
        self.assertEqual(self.scan(link_open=False, quiet=False), [], "the line is busy")


class Records(unittest.TestCase):
    # As the simulated driver writes them (sim/control.cpp): a unit, its state, its frames.
    BEFORE = "unit 1\npreset 0\nmode 1\nmutes 0\nframe 5A 46 00 07 7D 00 2A\nframe 5A 46 00 08 99 01 00 28\n"

    def dump(self, text):
        path = Path(tempfile.mkdtemp()) / "dump.txt"
        path.write_text(text)
        return _read_dump(path)

    def test_the_same_stores(self):
        a = self.dump(self.BEFORE)
        self.assertEqual(a, self.dump(self.BEFORE))
        self.assertEqual(a[1]["mode"], "1")
        self.assertEqual(len(a[1]["frames"]), 2)

    def test_a_coefficient_of_minus_zero_is_the_same_filter(self):
        # A crossover of preset A, output 2, one section: b0 = 1.0, the rest 0.0; the PC's own
        # computation gives -0.0 for a1 (bytes 15..18, sign in the last), checksum changed to match.
        section = "00 00 80 3F " + "00 00 00 00 " * 4
        minus = "00 00 80 3F 00 00 00 00 00 00 00 80 00 00 00 00 00 00 00 00 "
        tail = "00 " * 14
        unit = self.dump(f"unit 1\nframe 5A 46 00 2B 74 00 01 01 {section}{tail}C1\n")
        pc = self.dump(f"unit 1\nframe 5A 46 00 2B 74 00 01 01 {minus}{tail}41\n")
        self.assertEqual(unit, pc)
        # A coefficient that differs in earnest still does.
        other = self.dump(f"unit 1\nframe 5A 46 00 2B 74 00 01 01 {minus.replace('00 00 00 80', '00 00 80 BF', 1)}{tail}00\n")
        self.assertNotEqual(unit, other)

    def test_what_changed_is_named(self):
        after = self.BEFORE.replace("mutes 0", "mutes 4").replace("99 01 00 28", "99 01 01 29")
        a, b = self.dump(self.BEFORE), self.dump(after)
        self.assertNotEqual(a, b)
        text = _dump_difference(a[1], b[1])
        self.assertIn("mutes 0 -> 4", text)
        self.assertIn("frame 5A 46 00 08 99 01 00.. changed", text)


if __name__ == "__main__":
    unittest.main()
