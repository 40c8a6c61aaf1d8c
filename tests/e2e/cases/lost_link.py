"""A unit whose line stalls just before File > Update Firmware, and a firmware update asked for as
the link was being lost: the lost link brings one question, whatever the user answers nothing
that needs the poll thread opens once the program is offline, and a window that takes input
remains. The clicks are a user's (real input at the screen point)."""

import time

from darvix_e2e import files, layout
from darvix_e2e.layout import Firmware, Scan
from darvix_e2e.names import cmd, msg
from darvix_e2e.session import FIRMWARE_NOT_DONE, LOST, NOT_FOUND, Case
from darvix_e2e.trace import sent
from darvix_e2e.win32 import VK_ESCAPE

# The unit takes nothing more once the read-back's request has come in: the program, idle on its
# tuning page, writes nothing until the user asks for something, and finds the line stalled then.
STALLED_AFTER_READ_BACK = ("[device]", "write = stall", "write_from_command = 0x92")


class LostLink(Case):
    def questions(self):
        return [w for w in self.top_windows("#32770") if w["text"] == LOST]

    def assert_no_second_question(self, what, seconds=5):
        """For a few seconds no question about the lost link comes up."""
        box = self.wait_window("#32770", LOST, seconds * 1000)
        if box is not None:
            self.fail(f"{what}: a second question about the same lost link")

    def assert_usable_alone(self, main, what):
        """The main window shown and taking input, with no dialog or box of the program over it."""
        if not self.usable(main):
            self.fail(f"{what}: the main window is not shown and enabled ({self.flags(main)})")
        dialogs = self.top_windows("MYFRAMEWND")
        if dialogs:
            self.fail(f"{what}: a dialog is open: {[d['text'] for d in dialogs]}")
        boxes = self.top_windows("#32770")
        if boxes:
            self.fail(f"{what}: a box is open: {[b['text'] for b in boxes]}")

    def stalled_before_update(self, answer):
        main = self.target(*STALLED_AFTER_READ_BACK)
        files.make_image(self.work / "update.bin", 20000)
        self.choose_image(main, self.work / "update.bin")
        self.answer_box("", 0, real=True)  # the update's question: OK
        # The begin message does not go out: the update ends at once, with the link's own bound
        # for a write (2 s without progress), where the image was tried for a minute more.
        dlg = self.need_dialog(FIRMWARE_NOT_DONE, "no not-completed text within 30 s", 30000)
        if self.box_shown():
            self.fail("a question over the firmware dialog")
        self.assert_not_sent(sent(cmd.FirmwareBlock, 0x02, 0, 0, 0), "a block of the image went out over the lost link")
        self.assert_not_sent(sent(cmd.FirmwareEnd, whole=True), "the end message went out over the lost link")
        self.press(dlg, Firmware.OK, real=True)
        self.answer_box(LOST, answer, real=True)
        if answer == 0:
            # OK: the main window gives way to the scan, which the poll thread serves (the program
            # is online); on the stalled line it finds no unit, and its Cancel takes the program
            # offline with its window.
            if self.questions():
                self.fail("a second question over the hidden main window")
            scan = self.need_dialog(NOT_FOUND, "the scan did not end without a unit", 120000)
            self.press(scan, Scan.CANCEL, real=True)
        main = self.main_window(60000)
        self.idle(main)
        self.assert_no_second_question("offline")
        self.assert_usable_alone(main, "offline")
        self.shot(main, f"e2e-stalled-before-update-{'ok' if answer == 0 else 'cancel'}.bmp")
        # Offline, File > Update Firmware is greyed: a user's click on the File button opens the
        # menu (the main window takes input) and nothing else opens.
        tabs = self.tab_bar(main)
        self.real_click(self.menu_button(tabs, layout.TabBar.FILE), settle=False)
        popup = self.wait_window("#32768", "", 10000)
        if popup is None:
            self.fail("a user's click on the File button opened no menu")
        self.drv.attempt("key", popup, VK_ESCAPE)
        self.until(lambda: self.state(popup) is None or not self.shown(popup), 5, "the menu closed", fail=False)
        self.close_main(main)
        self.expect_exit(0)

    def test_stalled_before_update_ok(self):
        self.stalled_before_update(0)

    def test_stalled_before_update_cancel(self):
        self.stalled_before_update(1)

    def test_firmware_held_offline(self):
        # The line stalls; the levels page's clip poll finds it, and while the question about the
        # lost link is open File > Update Firmware arrives (asked for as the link was lost), and
        # waits for the question. Cancel takes the program offline: the update has no poll thread
        # to send its image, and comes back to nothing: no file dialog, no firmware dialog waiting
        # for good over a disabled main window.
        main = self.online(*STALLED_AFTER_READ_BACK)
        self.real_click(self.tabs, *layout.TabBar.LEVELS_TAB)
        box = self.wait_window("#32770", LOST, 30000)
        if box is None:
            self.fail("no question about the stalled line")
        self.post(main, msg.MsgUpdateFirmware, 1, 0, settle=False)
        time.sleep(1)
        if len(self.top_windows("#32770")) != 1:
            self.fail(f"the update did not wait for the question: {[w['text'] for w in self.top_windows('#32770')]}")
        self.answer_box(LOST, 1, real=True)  # Cancel: offline
        # Whatever opens comes within a few seconds of the release.
        opened = self.wait_window("#32770", "*", 5000)
        if opened is not None:
            self.fail(f'a box opened offline: "{self.text(opened)}"')
        self.idle(main)
        self.assert_no_second_question("offline")
        self.assert_usable_alone(main, "offline")
        self.assertEqual(self.firmware_frames(), 0, "firmware frames went out")
        self.close_main(main)
        self.expect_exit(0)
