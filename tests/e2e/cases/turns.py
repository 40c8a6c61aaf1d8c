"""One dialog at a time, and no dialog that takes no input: "Rescue Mode" gone offline after its scan
was cancelled (the menus offer only what works there), a blank unit found by a scan in "Rescue
Mode" (the main window, not the wizard created disabled), and a unit pulled out while the exit
dialog, the Credits box or the restart box is open. The clicks here that matter are a user's
(real input at the screen point), which reach only what a user can reach."""

import time

from darvix_e2e import images, layout
from darvix_e2e.layout import Exit, Scan
from darvix_e2e.names import cmd, menu, msg
from darvix_e2e.session import EXIT_OFFLINE, EXIT_ONLINE, LOST, NOT_FOUND, RESET_QUESTION, RESTART_BOX, Case
from darvix_e2e.trace import GONE, sent
from darvix_e2e.win32 import VK_ESCAPE, VK_RETURN

# The windows of the program that stand on their own: the main window, its dialogs, the boxes.
PROGRAM_CLASSES = ("DIALOGUIMODULE", "MYFRAMEWND", "#32770")


class OneAtATime(Case):
    def shown_windows(self):
        """The program's top-level windows on the screen: (handle, class, enabled)."""
        return [(w["hwnd"], w["class"], w["enabled"]) for w in self.top_windows() if w["class"] in PROGRAM_CLASSES]

    def dialogs_and_boxes(self):
        return [w for w in self.shown_windows() if w[1] != "DIALOGUIMODULE"]

    def assert_all_take_input(self, what):
        shown = self.shown_windows()
        if not shown:
            self.fail(f"{what}: no window of the program on the screen")
        off = [w for w in shown if not w[2]]
        if off:
            self.fail(f"{what}: shown but disabled (no input reaches them): {off}")

    def hand_popup(self, tabs, left, name):
        """A menu opened by the user's own click on its button (so the main window takes input),
        saved as a screenshot: the popup and its items (top, bottom, greyed)."""
        button = self.menu_button(tabs, left)
        self.real_click(button, settle=False)
        popup = self.wait_window("#32768", "", 10000)
        if popup is None:
            self.fail(f"a click on the menu button at {left} opened no menu")
        time.sleep(0.5)
        return popup, images.menu_items(self.shot(popup, name))

    def close_popup(self, tabs, popup):
        if not self.drv.succeeds("key", popup, VK_ESCAPE) and self.state(popup) is not None:
            self.fail("could not close the popup menu")
        self.settle(tabs)
        if not self.wait_gone(popup):
            self.fail("the popup menu stayed open")

    @staticmethod
    def greyed(items):
        return [i for i, (_, _, grey) in enumerate(items) if grey]

    def test_rescue_scan_cancelled(self):
        # "Rescue Mode" with no unit that answers: the scan finds nothing and is cancelled, the
        # program goes offline with its window. The tuning pages and the two wizards' dialogs were
        # created disabled: the Config menu offers none of what would open or change them.
        self.launch(2, "[device]", "open = fail")
        dlg = self.need_dialog(NOT_FOUND, "the scan did not end without a unit", 120000)
        self.press(dlg, Scan.CANCEL, real=True)
        main = self.main_window(60000)
        self.idle(main)
        self.assert_all_take_input("offline after the rescue scan")
        tabs = self.tab_bar(main)
        config, items = self.hand_popup(tabs, layout.TabBar.CONFIG, "e2e-rescue-offline-config.bmp")
        # I/O Configuration Wizard, External Source, Dynamic Equalization Wizard, Dynamic
        # Equalization, Com Setup (offline), Working Mode.
        self.assertEqual(len(items), 6, f"the Config menu's items: {items}")
        self.assertEqual(self.greyed(items), [0, 1, 2, 3, 4, 5], "Config items not greyed offline after rescue")
        # A user's click on either wizard does nothing.
        for item in (0, 2):
            top, bottom, _ = items[item]
            self.real_click(config, 40, (top + bottom) // 2, settle=False)
            time.sleep(0.5)
        self.close_popup(tabs, config)
        time.sleep(1)
        self.assertEqual(self.dialogs_and_boxes(), [], "a dialog opened from a greyed item")
        self.assertTrue(self.usable(main), "the main window is not shown and enabled")
        # The File menu greys rescue mode's items and offline's, and keeps the rest.
        file, items = self.hand_popup(tabs, layout.TabBar.FILE, "e2e-rescue-offline-file.bmp")
        self.close_popup(tabs, file)
        # Load, Save, FINALIZE, Synchronize, Check for Updates, Update Firmware, Reset Default
        # Answer, Reset Settings, Credits, Exit.
        self.assertEqual(len(items), 10, f"the File menu's items: {items}")
        self.assertEqual(self.greyed(items), [0, 1, 2, 3, 5, 6], "File items offline after rescue")
        self.assert_all_take_input("after the menus")
        self.close_main(main)  # rescue: closes at once
        self.expect_exit(0)

    def test_rescue_blank_found(self):
        # "Rescue Mode": Restore Factory Defaults leaves the unit blank; a new scan finds it so.
        # The main window comes back (the installer is there for the firmware), not the wizard,
        # which this mode created disabled.
        self.launch(2, "[device]", "firmware = 1.7")
        main = self.main_window()
        self.idle(main)
        tabs = self.tab_bar(main)
        self.choose(tabs, layout.TabBar.FILE, menu.kCmdResetSettings)  # File > Restore Factory Defaults
        self.answer_box(RESET_QUESTION, 0, real=True)  # YES
        self.wait_frame(sent(cmd.ResetSettings, whole=True))
        self.answer_box(RESTART_BOX, 0, real=True)
        # The unit reconnected by a scan (Config > Com Setup > Scan Port).
        self.choose(tabs, layout.TabBar.CONFIG, menu.kCmdScanPort)
        dlg = self.scan_found("Darvix")
        if dlg is None:
            self.fail("the scan did not find the blank unit")
        self.press(dlg, Scan.OK, real=True)
        self.idle(main, 30)
        time.sleep(1)
        self.assertEqual(self.dialogs_and_boxes(), [], "a dialog over the main window after the scan")
        self.assert_all_take_input("after the scan found the blank unit")
        self.shot(main, "e2e-rescue-blank-found.bmp")
        popup, _ = self.hand_popup(tabs, layout.TabBar.FILE, "e2e-rescue-blank-file.bmp")
        self.close_popup(tabs, popup)
        self.close_main(main)
        self.expect_exit(0)

    def test_exit_dialog_unplug(self):
        # The exit dialog asks about FINALIZE; the unit is pulled out meanwhile. The dialog turns
        # into its offline question (save to a setup file) instead of a second question about
        # reconnecting over it; its answer ends the program.
        main = self.online("[device]", "unplug_after_command = 0xCF 8")
        self.real_click(self.tabs, *layout.TabBar.LEVELS_TAB)  # the output levels: their clip poll runs
        self.expert(main)  # a change; eight frames later (the clip polls, 500 ms apart) the unit goes
        self.close_main(main)
        d = self.need_dialog(EXIT_ONLINE, "no exit dialog")
        self.assertFalse(self.trace.events(GONE), "the unit went before the exit dialog showed")
        self.wait_event(GONE, 30, note="unplugged")
        d = self.need_dialog(EXIT_OFFLINE, "the exit dialog did not turn to its offline question", 30000)
        # Long enough for a question about the link to have come.
        time.sleep(3)
        self.shot(main, "e2e-exit-dialog-unplug.bmp")
        self.assertEqual(
            [w[0] for w in self.dialogs_and_boxes()], [d], "not the exit dialog alone over the main window"
        )
        self.assertFalse(self.usable(main), "the main window takes input under the exit dialog")
        self.press(d, Exit.NO, real=True)
        self.expect_exit(0)

    def test_credits_unplug(self):
        # The unit is pulled out while the Credits box is open: the question about reconnecting
        # waits until the box is closed, then comes alone.
        main = self.online("[device]", "unplug_after_command = 0x7F 12")
        self.real_click(self.tabs, *layout.TabBar.LEVELS_TAB)  # the clip poll: the unit goes 6 s on
        self.post(main, msg.MsgCredits, 0, 0, settle=False)  # File > Credits
        credits = self.wait_window("#32770", "*", 20000)
        if credits is None:
            self.fail("no Credits box")
        self.wait_event(GONE, 30, note="unplugged")
        time.sleep(3)
        self.shot(credits, "e2e-credits-unplug.bmp")
        self.assertEqual([w[0] for w in self.dialogs_and_boxes()], [credits], "another box over the Credits")
        self.drv("key", credits, VK_RETURN)  # Enter closes the Credits
        box = self.wait_window("#32770", LOST, 20000)
        if box is None:
            self.fail("no question about the lost unit after the Credits closed")
        self.assertEqual([w[0] for w in self.dialogs_and_boxes()], [box], "the question not alone")
        self.answer_box(LOST, 1, real=True)  # Cancel: offline
        self.idle(main)
        self.assert_all_take_input("offline after the question")
        self.close_main(main)
        self.expect_exit(0)

    def test_restart_box_unplug(self):
        # Reset Settings online: the unit is told, and the box asking to restart it comes; the unit
        # is pulled out while it is open. The question about reconnecting waits for the box.
        main = self.online("[device]", "unplug_after_command = 0xD6 6")
        self.real_click(self.tabs, *layout.TabBar.LEVELS_TAB)  # the clip poll: the unit goes 3 s on
        self.choose(self.tabs, layout.TabBar.FILE, menu.kCmdResetSettings)
        self.answer_box(RESET_QUESTION, 0, real=True)  # YES
        self.wait_frame(sent(cmd.ResetSettings, whole=True))
        restart = self.wait_window("#32770", RESTART_BOX, 20000)
        if restart is None:
            self.fail("no restart box")
        self.wait_event(GONE, 30, note="unplugged")
        time.sleep(3)
        self.assertEqual([w[0] for w in self.dialogs_and_boxes()], [restart], "another box over the restart box")
        self.answer_box(RESTART_BOX, 0, real=True)
        box = self.wait_window("#32770", LOST, 20000)
        if box is None:
            self.fail("no question about the lost unit after the restart box")
        self.assertEqual([w[0] for w in self.dialogs_and_boxes()], [box], "the question not alone")
        self.answer_box(LOST, 1, real=True)  # Cancel: offline
        self.idle(main)
        self.assert_all_take_input("offline after the question")
        self.close_main(main)  # after the restart box it closes at once
        self.expect_exit(0)
