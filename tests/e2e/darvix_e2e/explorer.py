"""The explorer: seeded random walks of the real program through what an installer can do at each
moment, against a simulated unit chosen by the same seed, with the checks that must hold after
every step. A walk is one run of the program on a slot; its seed decides the unit, the start-up
mode, the kind of session and, step by step, the action among those the screen offers then. Under
Wine the timing is not exact: a replay of a seed takes the same choices only while the program
offers the same ones.

What a step may be (drawn from what is on the screen once the program is idle):
  - a menu command of the tab bar (File, Config, Preset and their submenus, each unit of Com
    Setup), opened and chosen by the user's own clicks; a greyed item is never chosen (the menu is
    read from its picture, as the user reads it);
  - a page tab or a preset tab; an edit on the page shown (a crossover field, a phase, a distance,
    a trim, a channel's mute, an equaliser band's switch, an output's mute, a source switch);
  - the close box;
  - an answer to the box or dialog that is open: each of its enabled buttons by a real click; a
    file dialog answered with a prepared file or cancelled; a popup answered by an enabled item;
  - a pause (the program left to itself for a few seconds);
  - a fault of the unit now, through the simulated driver's control file: its line stalls, or it
    is pulled out.

After every step, once the program is idle (nothing on the screen changes its ability to take
input, within the longest bound the program states for a step), the walk checks:
  (1) the program has ended, or a visible, enabled window of it takes input;
  (2) no dialog that needs the poll thread stays on its waiting face while the unit's trace shows no
      link open and nothing on the line;
  (3) one lost link brings at most one question (the questions counted between two opens of the
      unit, read from its trace);
  (4) the step ended within the longest bound the program states for it (a read-back's 180 s and
      a little more);
  (5) at the end of a walk that ends online and idle: what the unit holds is what the PC holds. The
      unit's stores are written out (the driver's "dump"), the PC writes its records to the unit
      (File > Synchronize > Pc -> Darvix), and the stores are written out again: a record the
      write changed was one the two sides did not share. The working mode the unit keeps is
      compared with the one the Config menu ticks.
"""

import os
import random
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path

from . import files, images, layout
from .driver import DriverError
from .session import LOST, OVERWRITE, UPDATED, Case, winpath
from .trace import CLOSE, GONE, OPEN
from .win32 import IDCANCEL, IDOK, VK_ESCAPE, WM_CLOSE, WM_COMMAND, cmb13

# The longest a step may take before the program is idle again: a read-back that never reports
# ends after 180 s, the longest bound the program states for one step; a little more for Wine.
STEP_BOUND_S = 200
# A walk's time budget: its steps end after this long (the last step, the records' check and the
# program's end may add a few minutes at most when a step waits out its bound).
WALK_BUDGET_S = 240
# A program that shows no window taking input this long after a step has left the user nothing to do.
NO_INPUT_S = 30
# A dialog that needs the poll thread and keeps its waiting face this long with no link open and
# nothing on the line is served by no one.
UNSERVED_S = 12
# The remembered answers of the program's questions: asked again at every walk's start, so that
# one walk on a slot does not decide the questions of the next.
ANSWERS = ("AskEqLink", "AskXoLink", "AskStdSwtLink", "AskReset", "AskFineDelay", "AskMinFDS", "AskDelayRif")
ASK = 0xFFFFFFFF

MODES = ("Offline", "Target", "Rescue Mode")

# The menus' items as the user sees them (separators left out); a tuple is a submenu with its
# items (None: its items are the units the driver lists now).
MENUS = {
    "File": [
        "Load Setup", "Save Setup", "FINALIZE to Darvix", ("Synchronize", ["Pc -> Darvix", "Pc <- Darvix"]),
        "Check for Updates", "Update Firmware", "Reset Default Answer", "Reset Settings", "Credits", "Exit",
    ],
    "Config": [
        "I/O Configuration Wizard", ("External Source", ["Aux 1", "Aux 2", "SPDIF", "Optical", "Phone"]),
        "Dynamic Equalization Wizard", ("Dynamic Equalization", ["On", "Off"]), ("Com Setup", None),
        ("Working Mode", ["Standard", "Expert"]),
    ],
    "Preset": [
        "Load All Presets", "Save All Presets", "Load Current Preset", "Save Current Preset",
        ("Copy Preset From", ["A", "B", "C", "D"]), "Current Preset Default",
    ],
}
MENU_LEFT = {"File": layout.TabBar.FILE, "Config": layout.TabBar.CONFIG, "Preset": layout.TabBar.PRESET}
# What a file dialog opened by a command is answered with: the kind of file it reads or writes.
FILE_KIND = {
    "Load Setup": "setup", "Save Setup": "setup", "Load All Presets": "all", "Save All Presets": "all",
    "Load Current Preset": "one", "Save Current Preset": "one", "Update Firmware": "image",
}

# Points of the main window's client area a user clicks to edit, by page (the page's top is 65).
_CROSSOVER = (1, 67)  # the crossover panel's place
_MAP = (250, 68)  # the channel map's


def _map_row(row, x):
    return _MAP[0] + x, _MAP[1] + 35 + 28 * row + 14


EDITS = {
    "tuning": [
        ("crossover type", (_CROSSOVER[0] + 106, _CROSSOVER[1] + 67)),
        ("low-pass cut-off", (_CROSSOVER[0] + 106, _CROSSOVER[1] + 117)),
        ("phase", (_CROSSOVER[0] + 16, _CROSSOVER[1] + 276)),
        ("distance up", (_CROSSOVER[0] + 106, _CROSSOVER[1] + 216)),
        ("trim up", (_CROSSOVER[0] + 216, _CROSSOVER[1] + 216)),
    ]
    + [(f"channel {r + 1} chosen", _map_row(r, 100)) for r in range(0, 8, 2)]
    + [(f"channel {r + 1} mute", _map_row(r, 30)) for r in (0, 3, 6)]
    + [(f"equaliser band {b} switch", (layout.eq_band_switch(b).x + 9, layout.eq_band_switch(b).y + 6)) for b in (3, 12, 20)],
    "levels": [(f"output {o + 1} mute", (layout.level_icon(o).x + 35, layout.level_icon(o).y + 18)) for o in (0, 2, 5, 7)],
    "sources": [(f"source switch {k + 1}", (layout.Sources.SWITCH_X + 6, y + 6)) for k, y in enumerate(layout.Sources.SWITCH_Y)],
}
PAGE_TABS = {"tuning": layout.TabBar.TUNING_TAB, "levels": layout.TabBar.LEVELS_TAB, "sources": layout.TabBar.SOURCES_TAB}
PRESET_TABS = {
    "A": layout.TabBar.PRESET_A_TAB, "B": layout.TabBar.PRESET_B_TAB,
    "C": layout.TabBar.PRESET_C_TAB, "D": layout.TabBar.PRESET_D_TAB,
}

# Commands a line that stalls mid-session may stall from (the frames an installer's actions send).
STALL_FROM = (0x7D, 0xCF, 0x74, 0x79, 0xA5, 0x92, 0x7F, 0x95)


def draw_unit(rng):
    """The simulated unit of a walk: (name, scenario lines)."""
    kinds = [
        (6, "healthy", lambda: ["[device]"]),
        (2, "blank", lambda: ["[device]", "blank = yes"]),
        (2, "in rescue", lambda: ["[device]", "rescue = yes"]),
        (1, "old firmware", lambda: ["[device]", "firmware = 0.9"]),
        (1, "none", lambda: []),
        (2, "two units", lambda: ["[device]", "[device]", "description = Darvix B", "serial = DX000002"]),
        (2, "plugged in later", lambda: ["[device]", f"arrive_after = {rng.choice((2000, 6000, 15000))}"]),
        (1, "second plugged in later", lambda: [
            "[device]", "[device]", "description = Darvix B", "serial = DX000002",
            f"arrive_after = {rng.choice((4000, 12000))}"]),
        (3, "stalls from a command", lambda: ["[device]", "write = stall", f"write_from_command = {rng.choice(STALL_FROM):#04x}"]),
        (2, "unplugged after frames", lambda: ["[device]", f"unplug_after_frames = {rng.randrange(20, 400)}"]),
        (1, "unplugged during a write", lambda: ["[device]", f"unplug_after_command = 0xA5 {rng.randrange(2, 200)}"]),
        (1, "unplugged during an image", lambda: ["[device]", f"unplug_after_block = {rng.randrange(1, 5)}",
                                                  *(["back_after = 2000"] if rng.random() < 0.5 else [])]),
        (1, "unplugged during the wizard", lambda: ["[device]", f"wizard_unplug_after_status = {rng.randrange(0, 6)}"]),
        (1, "bad checksums", lambda: ["[device]", "bad_checksum = yes"]),
        (2, "read-back fails", lambda: ["[device]", f"readback_failures = {rng.choice((1, 2, 5))}"]),
    ]
    weights = [k[0] for k in kinds]
    _, name, lines = rng.choices(kinds, weights)[0]
    return name, lines()


# The kinds of session a walk may be: the same actions, weighted as such a user would use them.
PROFILES = {
    # An installer tuning the car: edits, tabs, presets, the odd menu command.
    "tuning": {"menu": 3, "page": 2, "preset": 2, "edit": 8, "close": 0.3, "pause": 1, "fault": 0.6},
    # An installer looking after the unit: the maintenance commands, little editing.
    "maintenance": {"menu": 8, "page": 1, "preset": 1, "edit": 1.5, "close": 0.3, "pause": 1.5, "fault": 1.5},
    # Setting the car up: the Config menu's wizards and modes, the sources.
    "setup": {"menu": 6, "page": 2, "preset": 1, "edit": 3, "close": 0.3, "pause": 1, "fault": 0.8},
}
# How often each kind of session comes: the maintenance commands are where the unit's link and the
# program's dialogs meet most.
PROFILE_SHARE = {"maintenance": 2, "tuning": 1, "setup": 1}
# An installer whose unit has just hung or gone turns to the maintenance commands (a hung unit is a
# usual reason to reflash it or to read it back): for this many steps after a fault of the unit, the
# menus and those commands weigh this much more.
REACTION_STEPS = 3
REACTION = 3
MAINTENANCE = ("Update Firmware", "Synchronize", "FINALIZE to Darvix")
# The commands a kind of session reaches for more often than the rest (1 unless named).
ITEM_WEIGHTS = {
    "tuning": {"Copy Preset From": 2, "Load Setup": 2, "Save Setup": 2},
    "maintenance": {"Update Firmware": 3, "Synchronize": 3, "FINALIZE to Darvix": 2},
    "setup": {"I/O Configuration Wizard": 2, "Dynamic Equalization Wizard": 2, "Working Mode": 2},
}
MENU_WEIGHTS = {
    "tuning": {"File": 1, "Config": 1, "Preset": 2},
    "maintenance": {"File": 5, "Config": 2, "Preset": 1},
    "setup": {"File": 1, "Config": 4, "Preset": 1},
}


@dataclass
class Finding:
    invariant: int
    what: str
    step: int

    def __str__(self):
        return f"invariant ({self.invariant}) after step {self.step}: {self.what}"


@dataclass
class WalkResult:
    seed: int
    unit: str = ""
    scenario: list = field(default_factory=list)
    mode: str = ""
    profile: str = ""
    steps: list = field(default_factory=list)
    findings: list = field(default_factory=list)
    seconds: float = 0.0
    ended: str = ""

    def describe(self):
        out = [
            f"seed {self.seed}: unit {self.unit!r} ({'; '.join(self.scenario) or 'no unit'}), start-up mode "
            f"{self.mode}, {self.profile} session; {len(self.steps)} steps in {self.seconds:.0f} s; {self.ended}"
        ]
        out += [f"  step {i + 1}: {s}" for i, s in enumerate(self.steps)]
        out += [f"  FOUND {f}" for f in self.findings]
        return "\n".join(out)


class WalkEnded(Exception):
    pass


class Explorer(Case):
    """A Case whose method walk(seed) runs one walk and returns its WalkResult."""

    # The program's windows that stand on their own.
    CLASSES = ("DIALOGUIMODULE", "MYFRAMEWND", "#32770", "#32768")

    def walk(self, seed, max_steps=80, budget_s=WALK_BUDGET_S):
        rng = random.Random(seed)
        self.rng = rng
        r = self.result = WalkResult(seed)
        r.unit, r.scenario = draw_unit(rng)
        mode = rng.choices((0, 1, 2), (2, 6, 2))[0]
        r.mode = MODES[mode]
        r.profile = rng.choices(sorted(PROFILES), [PROFILE_SHARE[p] for p in sorted(PROFILES)])[0]
        self.weights = PROFILES[r.profile]
        self.menu_weights = MENU_WEIGHTS[r.profile]
        self.item_weights = ITEM_WEIGHTS[r.profile]
        self.chosen = {}  # menu command -> times chosen in this walk
        self.saved = {"setup": [], "all": [], "one": []}
        self.last_command = None
        self.page = "tuning"
        self.faulted = False
        self.reacting = 0  # steps left of the installer's reaction to a fault of the unit
        self.lost_boxes = []  # (hwnd, trace mark when first seen)
        self.dialog_faces = {}  # hwnd -> (face, first seen, trace mark)
        self.control = self.work / "control.txt"
        files.make_image(self.work / "update.bin", 3000)
        files.make_image(self.work / "broken.bin", 1000, bad=True)
        begin = time.monotonic()
        try:
            self._start_walk(mode)
            step = 0
            while step < max_steps and time.monotonic() - begin < budget_s:
                if not self.still_running():
                    r.ended = f"the program ended (exit code {self.program.poll()})"
                    break
                step += 1
                action = self._step()
                r.steps.append(action)
                self._settled(step)
                # A program that takes no input or does not end its step cannot be walked on; the
                # other findings are recorded and the walk goes on (one fault may lead to another).
                if any(f.invariant in (1, 4) for f in r.findings):
                    r.ended = "the walk stopped at its finding"
                    break
            else:
                r.ended = "the walk's steps or time ran out"
            if not any(f.invariant in (1, 4) for f in r.findings) and self.still_running():
                self._check_records(len(r.steps))
        except WalkEnded as e:
            r.ended = str(e)
        except DriverError as e:
            if self.still_running():
                r.ended = f"the driver failed: {e}"
            else:
                r.ended = f"the program ended (exit code {self.program.poll()})"
        except AssertionError as e:
            # A step that could not be taken as the program showed itself: not a finding, the
            # walk ends there.
            r.ended = f"the walk stopped: {str(e).splitlines()[0]}"
        r.seconds = time.monotonic() - begin
        return r

    # ---- the program's process -------------------------------------------------------------------

    @staticmethod
    def _programs(key, value):
        """The pids of darvix.exe processes whose environment holds key=value."""
        found = []
        for d in Path("/proc").iterdir():
            if not d.name.isdigit():
                continue
            try:
                if b"darvix.exe" not in (d / "cmdline").read_bytes():
                    continue
                env = (d / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if f"{key}={value}".encode() in env:
                found.append(int(d.name))
        return found

    def _end_programs(self, key, value):
        import signal

        for pid in self._programs(key, value):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def tearDown(self):
        # Killing the `wine` process the walk started does not always end the Windows process
        # under it: the program of this walk (known by its scenario) is ended by its own pid, so
        # that its windows do not stand on the slot's screen into the next walk.
        super().tearDown()
        if getattr(self, "work", None) is not None:
            self._end_programs("DARVIX_SIM_SCENARIO", winpath(self.work / "scenario.txt"))

    # ---- the start -----------------------------------------------------------------------------

    def _start_walk(self, mode):
        # A program an earlier walk on this slot left behind (the slot is this walk's alone while it
        # runs) would show its windows among this one's.
        if os.environ.get("WINEPREFIX"):
            self._end_programs("WINEPREFIX", os.environ["WINEPREFIX"])
        self.prepare()
        self.set_com(1)
        for name in ANSWERS:
            self.set_setting(name, ASK)
        self.scenario(f"control = {winpath(self.control)}", *self.result.scenario)
        # Started as Case.start starts it, but a walk without a unit keeps none.
        env = dict(os.environ, DARVIX_SIM_SCENARIO=winpath(self.work / "scenario.txt"))
        self._out = open(self.work / "out.txt", "ab")
        self.program = subprocess.Popen(
            ["wine", "darvix.exe"], cwd=self.work, env=env, stdin=subprocess.DEVNULL, stdout=self._out,
            stderr=subprocess.STDOUT,
        )
        self.splash(mode)
        self.main = None

        def up():
            if not self.still_running():
                return True
            wins = self._windows()
            mains = [w["hwnd"] for w in wins if w["class"] == "DIALOGUIMODULE"]
            if mains:
                self.main = mains[0]
            return bool(mains) or any(w["class"] in ("MYFRAMEWND", "#32770") for w in wins)

        self.until(up, 60, "the program's first window", fail=False)

    # ---- looking at the screen -----------------------------------------------------------------

    def _windows(self):
        """The program's shown top-level windows: dicts as the driver's list gives them."""
        try:
            return [w for w in self.drv("list") if w["visible"] and w["class"] in self.CLASSES]
        except DriverError:
            return []

    def _buttons(self, hwnd, cls="MYBTNWND"):
        """The shown, enabled buttons of a window (its own skinned ones, or the system's)."""
        kids = self.drv.attempt("children", hwnd) or []
        return [c for c in kids if c["class"] == cls and c["visible"] and c["enabled"]]

    def _screen(self):
        """What the screen offers now: (kind, window) pairs, the front one first: "popup",
        "file", "startup", "box", "sysbox", "dialog", then "main" when the main window takes input."""
        wins = self._windows()
        out = []
        popups = [w for w in wins if w["class"] == "#32768"]
        if popups:
            out.append(("popup", popups[-1]))
        for w in wins:
            if w["class"] == "#32770":
                if w["text"] in ("Open", "Save As"):
                    out.append(("file", w))
                    continue
                kids = self.drv.attempt("children", w["hwnd"]) or []
                classes = {c["class"] for c in kids}
                if "ComboBox" in classes:
                    out.append(("startup", w))
                elif "MYBTNWND" in classes:
                    out.append(("box", w))
                else:
                    out.append(("sysbox", w))
        for w in wins:
            if w["class"] == "MYFRAMEWND":
                out.append(("dialog", w))
        main = self.main
        if main is None:
            found = [w for w in wins if w["class"] == "DIALOGUIMODULE"]
            main = self.main = found[0]["hwnd"] if found else None
        if main is not None and self.usable(main) and not any(k in ("box", "dialog", "file", "sysbox", "startup") for k, _ in out):
            out.append(("main", {"hwnd": main}))
        return out

    def _answerable(self, screen):
        """Whether the program waits for the user: a popup, a file dialog, a box, or a dialog with
        a button that answers, or the main window free."""
        for kind, w in screen:
            if kind in ("popup", "file", "startup", "main"):
                return True
            if kind == "sysbox" and w["enabled"]:
                return True
            if kind in ("box", "dialog") and w["enabled"] and self._buttons(w["hwnd"]):
                return True
        return False

    # ---- after a step ---------------------------------------------------------------------------

    def _settled(self, step):
        """Waits until the program is idle (ended, or waiting for the user), watching the lost-link
        questions on the way; then checks what must hold."""
        start = time.monotonic()
        end = start + STEP_BOUND_S
        screen = []
        while True:
            if not self.still_running():
                return
            if self.main is not None:
                self.drv.attempt("settle", self.main, 3, 3000, record=False)
            screen = self._screen()
            self._watch(screen, step)
            # Waiting for the user, and (1) a window of the program on the screen takes input (a
            # dialog on its way out may leave the main window disabled for a moment: looked at again).
            if self._answerable(screen) and any(w["enabled"] for w in self._windows()):
                break
            if time.monotonic() - start > NO_INPUT_S and not any(w["enabled"] for w in self._windows()):
                shown = [(k, w.get("text", "")) for k, w in screen]
                self._found(1, f"for {NO_INPUT_S} s no shown window of the program takes input: {shown or 'none shown'}", step)
                return
            if time.monotonic() > end:
                shown = [(k, w.get("text", ""), w.get("enabled")) for k, w in screen]
                usable = [w for w in self._windows() if w["enabled"]]
                if not usable:
                    self._found(1, f"no shown window of the program takes input: {shown or 'none shown'}", step)
                else:
                    self._found(4, f"the step did not end within {STEP_BOUND_S} s: on the screen {shown}", step)
                return
            time.sleep(0.3)
    
    def _watch(self, screen, step):
        mark = self.trace.mark()
        # (3) One question per lost link: a question about the lost unit that follows another with
        # no open of the unit between them.
        for kind, w in screen:
            if kind == "box" and w["text"] == LOST and all(h != w["hwnd"] for h, _ in self.lost_boxes):
                if self.lost_boxes:
                    _, before = self.lost_boxes[-1]
                    opened = [e for e in self.trace.entries(before) if e.kind == OPEN]
                    if not opened:
                        self._found(3, f'a second question "{LOST}" for the same lost link (no open of the unit since the first)', step)
                self.lost_boxes.append((w["hwnd"], mark))
        # (2) A dialog that needs the poll thread, on its waiting face (no text, no answer but
        # Cancel), left alone by the line: no link open and nothing on the trace since it came.
        now = time.monotonic()
        seen = set()
        for kind, w in screen:
            if kind != "dialog":
                continue
            h = w["hwnd"]
            seen.add(h)
            face = (w["text"], tuple(sorted((b["x"], b["y"]) for b in self._buttons(h))))
            known = self.dialog_faces.get(h)
            if known is None or known[0] != face:
                self.dialog_faces[h] = (face, now, mark)
                continue
            _, since, at = known
            if w["text"] or now - since < UNSERVED_S:
                continue
            if self._poll_dialog(h) and not self._link_open() and not self.trace.entries(at):
                self._found(
                    2,
                    f"a dialog that needs the poll thread ({self._dialog_name(h)}) waits {now - since:.0f} s "
                    f"with no link open and nothing on the line (main window {'shown' if self.shown(self.main) else 'hidden'})",
                    step,
                )
        for h in list(self.dialog_faces):
            if h not in seen:
                del self.dialog_faces[h]

    def _poll_dialog(self, hwnd):
        """The scan, the read-back, the write and FINALIZE, the firmware update: their dialogs wait
        on the poll thread (the wizard and the dynamic equaliser take input of their own)."""
        return self._dialog_name(hwnd) in ("scan", "read-back/write/firmware")

    def _dialog_name(self, hwnd):
        kids = self.drv.attempt("children", hwnd) or []
        places = {(c["x"], c["y"]) for c in kids if c["class"] == "MYBTNWND"}
        if {(layout.Scan.OK.x, layout.Scan.OK.y), (layout.Scan.CANCEL.x, layout.Scan.CANCEL.y)} <= places:
            return "scan"
        if (layout.Update.OK.x, layout.Update.OK.y) in places:
            return "read-back/write/firmware"
        if (layout.Wizard.NEXT.x, layout.Wizard.NEXT.y) in places:
            return "wizard"
        return "dialog"

    def _link_open(self):
        """Whether the unit's trace shows a link open now (an open not yet closed or pulled out)."""
        return self._open_unit() is not None

    def _open_unit(self):
        """The unit (1-based) the trace shows a link open on now, or None."""
        state = {}
        for e in self.trace.entries():
            if e.kind == OPEN:
                state[e.unit] = True
            elif e.kind in (CLOSE, GONE):
                state[e.unit] = False
        return next((u for u, is_open in sorted(state.items()) if is_open), None)

    def _found(self, invariant, what, step):
        # Each check reports once a walk: what follows from a fault is not another finding.
        if all(f.invariant != invariant for f in self.result.findings):
            self.result.findings.append(Finding(invariant, what, step))

    # ---- the steps -------------------------------------------------------------------------------

    def _step(self):
        screen = self._screen()
        if not screen:
            return self._pause(2, 5)
        kind, w = screen[0]
        if kind == "popup":
            return self._popup(w["hwnd"], "popup")
        if kind == "file":
            return self._file(w)
        if kind == "startup":
            self.click(w["hwnd"], *layout.Startup.CONFIRM_AT, how="dblclick")
            return "the Credits closed by a double click"
        if kind in ("box", "sysbox", "dialog"):
            return self._answer(kind, w)
        return self._main_step(w["hwnd"])

    def _popup(self, popup, name):
        """A popup the program opened (a crossover field's choices): an enabled item by a click, or
        Escape."""
        items = self._menu_items(popup, name)
        enabled = [k for k, (_, _, grey) in enumerate(items) if not grey]
        if not enabled or self.rng.random() < 0.15:
            self.drv.attempt("key", popup, VK_ESCAPE)
            self.wait_gone(popup, 5000)
            return "the popup closed by Escape"
        k = self.rng.choice(enabled)
        top, bottom, _ = items[k]
        self.real_click(popup, 40, (top + bottom) // 2, settle=False)
        self.wait_gone(popup, 5000)
        return f"item {k + 1} of the popup's {len(items)}"

    def _pause(self, low, high):
        s = self.rng.uniform(low, high)
        time.sleep(s)
        return f"a pause of {s:.0f} s"

    def _answer(self, kind, w):
        h = w["hwnd"]
        cls = "Button" if kind == "sysbox" else "MYBTNWND"
        buttons = sorted(self._buttons(h, cls), key=lambda b: (b["y"], b["x"]))
        name = {"box": "box", "sysbox": "system box", "dialog": self._dialog_name(h)}[kind]
        text = w["text"] or "(no text)"
        # A dialog on its waiting face is mostly left to work; then its Cancel (or any) answers.
        waiting = kind == "dialog" and not w["text"]
        if not buttons or (waiting and self.rng.random() < 0.75) or self.rng.random() < 0.08:
            return f"{self._pause(3, 20)} over the {name} \"{text}\""
        if kind == "box":
            # A box's first button (OK, YES) is the one most users press; its "ask no more" check
            # box stands apart from the row.
            row = sorted(buttons, key=lambda c: (layout.Box.CHECK.holds(c), c["x"]))
            b = self.rng.choices(row, [2] + [1] * (len(row) - 1))[0]
        else:
            b = self.rng.choice(buttons)
        if kind == "box":
            # A box's row, left to right: OK or YES first, then NO, then Cancel.
            label = "the check box" if layout.Box.CHECK.holds(b) else f"button {row.index(b) + 1} of {len(row)}"
        else:
            label = b["text"] or self._button_name(name, b)
        under = self.real_click(b["hwnd"], b["w"] // 2, b["h"] // 2)
        return f"{name} \"{text}\": {label} (a real click; it landed on {under})"

    @staticmethod
    def _button_name(name, b):
        places = {
            "scan": {(31, 168): "OK", (110, 168): "Next/Retry", (189, 168): "Cancel"},
            "read-back/write/firmware": {(110, 160): "OK", (50, 160): "YES", (170, 160): "NO"},
            "dialog": {(993, 4): "Close", (11, 59): "Easy", (11, 79): "Advanced", (47, 185): "START/SAVE"},
            "wizard": {(31, 330): "Back", (110, 330): "Next/Finish", (189, 330): "Cancel",
                       (106, 460): "Back", (185, 460): "Next", (264, 460): "Cancel"},
        }.get(name, {})
        return places.get((b["x"], b["y"]), f"the button at ({b['x']}, {b['y']})")

    def _file(self, w):
        h, title = w["hwnd"], w["text"]
        kind = FILE_KIND.get(self.last_command or "", None)
        choices = [None]
        if kind == "image":
            choices += [self.work / "update.bin"] * 4 + [self.work / "broken.bin"]
        elif title == "Save As" and kind:
            n = len(self.saved[kind]) + 1
            choices += [self.work / f"saved-{kind}-{n}.bit"] * 3
        elif kind:
            choices += self.saved[kind] * 3
        path = self.rng.choice(choices)
        if path is None:
            self.post(h, WM_COMMAND, IDCANCEL, 0)
            return f'the "{title}" dialog cancelled'
        self.drv("item", h, cmb13, winpath(path))
        self.post(h, WM_COMMAND, IDOK, 0)
        if title == "Save As":
            self.saved[kind].append(path)
        self.until(lambda: not (self.state(h) or [False])[0], 5, "the file dialog closed", fail=False)
        return f'the "{title}" dialog answered with {path.name}'

    def _main_step(self, main):
        wts = dict(self.weights)
        if self.reacting:
            self.reacting -= 1
            wts["menu"] *= REACTION
        # A fault of the unit once a walk, and only once the program has used the simulated driver
        # (it reads the orders from then on; its trace says so).
        if self.faulted or not self.result.scenario or not self.trace.entries():
            wts["fault"] = 0
        if self.page not in EDITS:
            wts["edit"] = 0
        what = self.rng.choices(list(wts), list(wts.values()))[0]
        if what == "menu":
            return self._menu(main)
        if what == "page":
            page = self.rng.choice([p for p in PAGE_TABS if p != self.page])
            self.real_click(self.tab_bar(main), *PAGE_TABS[page])
            self.page = page
            return f"the {page} page tab"
        if what == "preset":
            p = self.rng.choice(sorted(PRESET_TABS))
            self.real_click(self.tab_bar(main), *PRESET_TABS[p])
            return f"preset tab {p}"
        if what == "edit":
            name, at = self.rng.choice(EDITS[self.page])
            self.real_click(main, *at)
            return f"{name} on the {self.page} page"
        if what == "close":
            self.post(main, WM_CLOSE, settle=False)
            return "the close box"
        if what == "fault":
            order = self.rng.choices(("stall", "unplug"), (2, 1))[0]
            # The unit the program talks to, when it talks to one.
            units = sum(1 for line in self.result.scenario if line == "[device]")
            unit = self._open_unit() or self.rng.randrange(1, units + 1)
            self.faulted = True
            self.reacting = REACTION_STEPS
            if not self._order(f"{order} {unit}"):
                return f"unit {unit}: the order '{order}' was not taken by the simulated driver"
            return {"stall": f"unit {unit}'s line stalls now", "unplug": f"unit {unit} is pulled out now"}[order]
        return self._pause(1, 6)

    def _order(self, text):
        """An order to the simulated units through the control file; until it has been taken."""
        part = self.control.with_suffix(".part")
        part.write_text(text + "\n")
        part.rename(self.control)
        if self.until(lambda: not self.control.exists(), 10, "the order taken", fail=False):
            return True
        self.control.unlink(missing_ok=True)
        return False

    # ---- menus -----------------------------------------------------------------------------------

    def _menu(self, main, forced=None):
        """A menu of the tab bar opened by the user's click, an enabled item chosen by the user's
        click (a submenu's too). `forced`: (menu, item, subitem) instead of a random one."""
        menus = dict(self.menu_weights)
        if self.reacting:
            menus["File"] *= REACTION
        name = forced[0] if forced else self.rng.choices(list(menus), list(menus.values()))[0]
        tabs = self.tab_bar(main)
        self.real_click(self.menu_button(tabs, MENU_LEFT[name]), settle=False)
        popup = self.wait_window("#32768", "", 5000)
        if popup is None:
            return f"the {name} button (no menu opened)"
        items = self._menu_items(popup, f"menu-{name}")
        names = [i if isinstance(i, str) else i[0] for i in MENUS[name]]
        if len(items) != len(names):
            self._close_menus()
            return f"the {name} menu ({len(items)} items seen, not {len(names)}: closed)"
        enabled = [k for k, (_, _, grey) in enumerate(items) if not grey]
        if forced:
            k = names.index(forced[1])
            if k not in enabled:
                self._close_menus()
                raise WalkEnded(f"{name} > {forced[1]} is greyed")
        else:
            if not enabled:
                self._close_menus()
                return f"the {name} menu (every item greyed: closed)"
            # Commands not yet chosen in this walk come first, as a curious user's would; Exit, which
            # ends the walk, comes seldom.
            def weight(e):
                if names[e] == "Exit":
                    return 0.3
                w = self.item_weights.get(names[e], 1) * (1 if self.chosen.get(names[e]) else 4)
                return w * REACTION if self.reacting and names[e] in MAINTENANCE else w

            k = self.rng.choices(enabled, [weight(e) for e in enabled])[0]
        top, bottom, _ = items[k]
        entry = MENUS[name][k]
        self.real_click(popup, 40, (top + bottom) // 2, settle=False)
        if isinstance(entry, str):
            self.chosen[entry] = self.chosen.get(entry, 0) + 1
            self.last_command = entry
            self._after_menu(popup)
            return f"{name} > {entry}"
        sub = self.until(lambda: self._other_popup(popup), 5, "the submenu", fail=False)
        if sub is None:
            self._close_menus()
            return f"{name} > {entry[0]} (no submenu opened)"
        subitems = self._menu_items(sub, f"menu-{name}-sub")
        labels = entry[1] if entry[1] is not None else [f"unit {i + 1}" for i in range(len(subitems))]
        enabled = [k for k, (_, _, grey) in enumerate(subitems) if not grey]
        if forced:
            j = labels.index(forced[2]) if forced[2] in labels else -1
            if j not in enabled:
                self._close_menus()
                raise WalkEnded(f"{name} > {entry[0]} > {forced[2]} is greyed")
        elif not enabled or len(subitems) != len(labels):
            self._close_menus()
            return f"{name} > {entry[0]} (nothing to choose: closed)"
        else:
            j = self.rng.choice(enabled)
        top, bottom, _ = subitems[j]
        self.real_click(sub, 40, (top + bottom) // 2, settle=False)
        command = f"{entry[0]} > {labels[j]}"
        self.chosen[entry[0]] = self.chosen.get(entry[0], 0) + 1
        self.last_command = labels[j]
        self._after_menu(popup)
        return f"{name} > {command}"

    def _menu_items(self, popup, name):
        time.sleep(0.3)
        path = self.shot(popup, self.work / f"{name}.bmp")
        return images.menu_items(path)

    def _other_popup(self, popup):
        for w in self.top_windows("#32768"):
            if w["hwnd"] != popup:
                return w["hwnd"]
        return None

    def _after_menu(self, popup):
        self.wait_gone(popup, 5000)
        if self.main is not None:
            self.settle(self.main)

    def _close_menus(self):
        for _ in range(3):
            popups = self.top_windows("#32768")
            if not popups:
                return
            self.drv.attempt("key", popups[-1]["hwnd"], VK_ESCAPE)
            time.sleep(0.3)

    # ---- (5) the unit holds what the PC holds ------------------------------------------------------

    def _check_records(self, step):
        screen = self._screen()
        if not self._link_open() or [k for k, _ in screen] != ["main"]:
            self.result.ended += "; not online and idle at the end: records not compared"
            return
        time.sleep(2)  # the idle cycle sends what is pending
        before, after = self.work / "unit-before.txt", self.work / "unit-after.txt"
        if not self._order(f"dump {winpath(before)}"):
            raise WalkEnded("the simulated driver did not take the order to write the unit's stores")
        mode_pc = self.mode_ticks(self.tab_bar(self.main), self.work / "mode-ticks.bmp")
        self.result.steps.append(self._menu(self.main, forced=("File", "Synchronize", "Pc -> Darvix")))
        d = self.dialog(OVERWRITE, 20000)
        if d is None:
            self.result.ended += "; the write was not offered: records not compared"
            return
        self.press(d, layout.Update.YES, real=True)
        self.result.steps.append("write question: YES (a real click)")
        d = self.dialog(UPDATED, STEP_BOUND_S * 1000)
        if d is None:
            self.result.ended += "; the write did not succeed: records not compared"
            return
        self.press(d, layout.Update.OK, real=True)
        self.result.steps.append("write result: OK (a real click)")
        if not self._order(f"dump {winpath(after)}"):
            raise WalkEnded("the simulated driver did not take the order to write the unit's stores")
        a, b = _read_dump(before), _read_dump(after)
        unit_mode = a.get(1, {}).get("mode")
        for unit in sorted(set(a) | set(b)):
            if a.get(unit) != b.get(unit):
                self._found(5, f"unit {unit}: the PC's records changed the unit's: {_dump_difference(a.get(unit), b.get(unit))}", step)
        # The working mode: the unit's (1 Standard, 0 Expert) against the tick of the Config menu.
        if unit_mode is not None and mode_pc in ([0], [1]):
            pc = "Standard" if mode_pc == [0] else "Expert"
            unit = "Standard" if unit_mode == "1" else "Expert"
            if pc != unit:
                self._found(5, f"the unit works in {unit} mode, the PC's Config menu ticks {pc}", step)
        self.result.ended += "; records compared"


CROSSOVER = 0x74  # the crossover's frame: its sections' coefficients from byte 8, five floats each


def _as_held(frame):
    """A frame of a dump as the tuning it holds: a crossover section's coefficient of -0.0 is the
    +0.0 the unit keeps from the factory (the same filter; the PC computes some as -0.0), and the
    checksum, which follows from the rest, is left out."""
    b = bytearray.fromhex(frame)
    if len(b) > 8 and b[4] == CROSSOVER:
        end = min(len(b) - 1, 8 + 20 * b[7])
        for at in range(8, end - 3, 4):
            if b[at : at + 4] == b"\x00\x00\x00\x80":
                b[at + 3] = 0
    return b[:-1].hex(" ").upper()


def _read_dump(path):
    """A dump as {unit: {"preset": .., "mode": .., "mutes": .., "frames": [...]}}, each frame as
    the tuning it holds (_as_held)."""
    out, unit = {}, None
    for line in Path(path).read_text().splitlines():
        key, _, value = line.partition(" ")
        if key == "unit":
            unit = int(value)
            out[unit] = {"frames": []}
        elif key == "frame":
            out[unit]["frames"].append(_as_held(value))
        elif unit is not None:
            out[unit][key] = value
    return out


def _dump_difference(a, b):
    if a is None or b is None:
        return "a unit missing from one dump"
    diffs = [f"{k} {a.get(k)} -> {b.get(k)}" for k in ("preset", "mode", "mutes") if a.get(k) != b.get(k)]
    fa, fb = a["frames"], b["frames"]
    changed = [(x, y) for x, y in zip(fa, fb) if x != y]
    for x, y in changed[:3]:
        diffs.append(f"frame {x[:23]}.. changed")
    if len(fa) != len(fb):
        diffs.append(f"{len(fa)} frames -> {len(fb)}")
    if len(changed) > 3:
        diffs.append(f"{len(changed)} frames changed in all")
    return "; ".join(diffs)
