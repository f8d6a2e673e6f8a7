"""Drives the built saldimora binary in a private tmux server at 80 x 25.

    with Saldimora() as app:              # fresh temporary folder as drive C: and start dir
        app.wait_for("Bildschirmadaptertest")
        app.type("n")                     # literal characters
        app.press("F1", "Down", "Enter")  # tmux key names; Escape waits for the lone-Esc pause
        app.row(14)                       # one screen row as text, 80 characters
        app.colours(13, 20)               # Cell(fg=14, bg=1, blink=False) as DOS colours
        app.host_file("SALDI15.INF")      # bytes of a file in the drive folder
        app.wait_exit()                   # exit status once the program has ended

The binary is build/saldimora under the source tree unless SALDIMORA_BIN names another.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ROWS, COLS = 25, 80

# ANSI numbers its colours red-green-blue, DOS blue-green-red.
_DOS_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def binary() -> Path:
    path = Path(os.environ.get("SALDIMORA_BIN", ROOT / "build" / "saldimora")).resolve()
    if not path.is_file():
        raise FileNotFoundError(f"saldimora binary not found at {path} (set SALDIMORA_BIN)")
    return path


def tmux_path() -> str:
    path = shutil.which("tmux")
    if path is None:
        raise RuntimeError("tmux is needed for the terminal journeys (install the tmux package)")
    return path


@dataclass(frozen=True)
class Cell:
    fg: int  # DOS colour 0-15, -1 for the terminal's default
    bg: int
    blink: bool
    char: str = " "


def parse_styled_rows(lines: list) -> list:
    """Cells of a `capture-pane -e` screen: every character with the colours it is shown in.
    tmux sends only changes, so the colours carry over from one line to the next."""
    rows = []
    fg, bg, bold, blink = -1, -1, False, False
    for line in lines:
        cells = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
                if not m:
                    i += 1
                    continue
                fg, bg, bold, blink = _apply_sgr(m.group(1), fg, bg, bold, blink)
                i += m.end()
                continue
            shown_fg = fg + 8 if bold and 0 <= fg < 8 else fg
            cells.append(Cell(shown_fg, bg, blink, line[i]))
            i += 1
        while len(cells) < COLS:
            cells.append(Cell(fg, bg, blink, " "))
        rows.append(cells)
    return rows


def _apply_sgr(text, fg, bg, bold, blink):
    params = [int(p) if p else 0 for p in re.split("[;:]", text)]
    k = 0
    while k < len(params):
        p = params[k]
        if p == 0:
            fg, bg, bold, blink = -1, -1, False, False
        elif p == 1:
            bold = True
        elif p == 22:
            bold = False
        elif p in (5, 6):
            blink = True
        elif p == 25:
            blink = False
        elif 30 <= p <= 37:
            fg = _DOS_OF_ANSI[p - 30]
        elif p == 39:
            fg = -1
        elif 40 <= p <= 47:
            bg = _DOS_OF_ANSI[p - 40]
        elif p == 49:
            bg = -1
        elif 90 <= p <= 97:
            fg = _DOS_OF_ANSI[p - 90] + 8
        elif 100 <= p <= 107:
            bg = _DOS_OF_ANSI[p - 100] + 8
        elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
            n = params[k + 2]
            colour = (_DOS_OF_ANSI[n % 8] + (8 if n >= 8 else 0)) if n < 16 else n
            if p == 38:
                fg = colour
            else:
                bg = colour
            k += 2
        k += 1
    return fg, bg, bold, blink


def _wait_gone(pid: int, timeout=5.0):
    """Until the process has ended (or is a zombie nobody reaps), at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return
        if state in ("Z", "X"):
            return
        time.sleep(0.02)


def _clean_up(folder: tempfile.TemporaryDirectory, attempts=50):
    """Removes a temporary folder; a file a process that is ending still puts there is taken on
    the next attempt."""
    for attempt in range(attempts):
        try:
            folder.cleanup()
            return
        except OSError:
            if attempt == attempts - 1:
                raise
            time.sleep(0.02)


class Saldimora:
    """One run of the program in its own tmux server; use as a context manager."""

    def __init__(self, drive=None, args=(), env=None, cwd=None, width=COLS, height=ROWS,
                 files=None):
        self._owned = None
        if drive is None:
            self._owned = tempfile.TemporaryDirectory(prefix="saldimora-e2e-")
            drive = self._owned.name
        self.drive = Path(drive)
        self.cwd = Path(cwd) if cwd else self.drive
        self.args = list(args)
        self.env = dict(env or {})
        self.width, self.height = width, height
        self.socket = f"saldimora-{os.getpid()}-{uuid.uuid4().hex[:8]}"
        self._work = None
        for name, data in (files or {}).items():
            self.write_host_file(name, data)

    # --- running -----------------------------------------------------------------------

    def start(self):
        tmux_path()
        self._work = tempfile.TemporaryDirectory(prefix="saldimora-tmux-")
        work = Path(self._work.name)
        conf = work / "tmux.conf"
        conf.write_text(
            "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-terminal tmux-256color\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n"
        )
        self._status = work / "status"
        self._stty = work / "stty"
        command = [str(binary()), "--drive", f"C={self.drive}", *self.args]
        environment = " ".join(f"{k}={_quote(v)}" for k, v in self.env.items())
        # The shell outlives the program: it notes the exit status and the terminal modes the
        # program left behind, and keeps the pane open so the screen can still be read.
        shell = (f"cd {_quote(str(self.cwd))} && env {environment} "
                 + " ".join(_quote(c) for c in command)
                 + f"; echo $? > {_quote(str(self._status))}.part"
                 + f"; stty -a > {_quote(str(self._stty))}"
                 + f"; mv {_quote(str(self._status))}.part {_quote(str(self._status))}"
                 + "; exec sleep 3600")
        try:
            self._tmux("-f", str(conf), "new-session", "-d", "-x", str(self.width),
                       "-y", str(self.height), "-s", "main", shell)
        except BaseException:
            self.stop()
            self.close()
            raise
        return self

    def stop(self):
        # A program still running when its terminal goes gets the hang-up and may write a rescue
        # file on its way out: its folder is removed only once it has ended.
        try:
            running = self.pid()
        except (RuntimeError, ValueError, OSError):  # no server, or no pane: nothing runs
            running = None
        subprocess.run([tmux_path(), "-L", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if running:
            _wait_gone(running)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        self.close()

    def close(self):
        if self._work:
            self.stop()  # a run not stopped yet: its tmux server goes with it
        if self._owned:
            _clean_up(self._owned)
            self._owned = None
        if self._work:
            _clean_up(self._work)
            self._work = None

    def pid(self):
        """The program's process id while it runs, else None."""
        shell = int(self._tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip())
        try:
            children = Path(f"/proc/{shell}/task/{shell}/children").read_text().split()
        except OSError:
            return None
        for child in children:
            try:
                if Path(f"/proc/{child}/exe").resolve() == binary():
                    return int(child)
            except OSError:
                continue
        return None

    def exited(self):
        """The exit status once the program has ended, else None."""
        try:
            return int(self._status.read_text().strip())
        except (OSError, ValueError):
            return None

    def terminal_modes(self) -> str:
        """`stty -a` of the terminal as the program left it (after it has ended)."""
        return self._stty.read_text()

    def alternate_screen(self) -> bool:
        return self._tmux("display-message", "-p", "-t", "main",
                          "#{alternate_on}").strip() == "1"

    def wait_exit(self, timeout=5.0) -> int:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            status = self.exited()
            if status is not None:
                return status
            time.sleep(0.02)
        raise AssertionError(f"program still running after {timeout}s:\n{self.text()}")

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height  # rows are read at the new size

    # --- keys ----------------------------------------------------------------------------

    def type(self, text: str):
        """Types the characters literally, one key press each."""
        self._tmux("send-keys", "-t", "main", "-l", "--", text)  # "--": text may start with "-"

    def press(self, *keys: str):
        """Presses keys by their tmux names (Enter, Escape, F1, Up, PageDown, BSpace, ...)."""
        for key in keys:
            self._tmux("send-keys", "-t", "main", key)
            if key in ("Escape", "Esc", "C-["):
                time.sleep(0.1)  # a lone Esc is told from a sequence by the pause after it

    # --- screen --------------------------------------------------------------------------

    def lines(self) -> list:
        out = self._tmux("capture-pane", "-p", "-N", "-t", "main")
        rows = out.split("\n")[: self.height]
        rows += [""] * (self.height - len(rows))
        return [r.ljust(self.width)[: self.width] for r in rows]

    def text(self) -> str:
        return "\n".join(self.lines())

    def row(self, n: int) -> str:
        """Row n (1-based) as text."""
        return self.lines()[n - 1]

    def styled_rows(self) -> list:
        """All rows as lists of Cell (character and DOS colours)."""
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
        lines = out.split("\n")[: self.height]
        lines += [""] * (self.height - len(lines))
        return parse_styled_rows(lines)

    def styled_row(self, n: int) -> list:
        return self.styled_rows()[n - 1]

    def colours(self, row: int, col: int) -> Cell:
        """Colours and character of one cell (1-based), colours as DOS numbers."""
        return self.styled_row(row)[col - 1]

    def cursor(self):
        """(row, col, visible) of the terminal cursor, 1-based."""
        out = self._tmux("display-message", "-p", "-t", "main",
                         "#{cursor_y} #{cursor_x} #{cursor_flag}")
        y, x, flag = out.split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def wait_for(self, text: str, row=None, timeout=5.0) -> str:
        """Waits until text shows (on the given row, or anywhere); returns the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.lines()
            where = [screen[row - 1]] if row else screen
            if any(text in line for line in where):
                return "\n".join(screen)
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} did not appear within {timeout}s:\n" +
                                     "\n".join(screen))
            time.sleep(0.02)

    def wait_until(self, predicate, timeout=5.0, what="condition"):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} not reached within {timeout}s:\n{self.text()}")
            time.sleep(0.02)

    def settle(self, quiet=0.15, timeout=5.0) -> str:
        """Waits until the screen stops changing for `quiet` seconds; returns it."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            time.sleep(0.02)
        return self.text()

    # --- files ---------------------------------------------------------------------------

    def host_path(self, name: str) -> Path:
        """A file in the drive folder, found case-insensitively as DOS would."""
        path = self.drive
        for part in Path(name).parts:
            matches = [p for p in path.iterdir() if p.name.upper() == part.upper()] \
                if path.is_dir() else []
            path = matches[0] if matches else path / part
        return path

    def host_file(self, name: str) -> bytes:
        return self.host_path(name).read_bytes()

    def write_host_file(self, name: str, data: bytes):
        path = self.drive / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    # --- helpers -------------------------------------------------------------------------

    def _tmux(self, *args) -> str:
        result = subprocess.run([tmux_path(), "-L", self.socket, *args],
                                capture_output=True, text=True, encoding="utf-8",
                                errors="replace")
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args[:2])} failed: {result.stderr.strip()}")
        return result.stdout


def is_log_lock(path) -> bool:
    """Whether path is the hidden lock file the program keeps beside a log it appended to
    (.NAME.LOG.lock, .KASSE.KETTE.lock): it stays there on purpose, so the lists of what a run
    left pass over it."""
    name = Path(path).name
    return name == ".KASSE.KETTE.lock" or (name.startswith(".") and
                                          name.lower().endswith(".log.lock")
                                          and len(name) > len("..log.lock"))


def entries(folder) -> list:
    """The names in folder, sorted, hidden ones included, the logs' lock files passed over."""
    return sorted(p.name for p in Path(folder).iterdir() if not is_log_lock(p))


def run_command(drive, *args, **options) -> subprocess.CompletedProcess:
    """One run of the program without a screen: the folder is drive C: and the start
    directory, standard input empty, the output captured. options go to subprocess.run."""
    options = {"cwd": drive, "stdin": subprocess.DEVNULL, "capture_output": True, "timeout": 20,
               **options}
    return subprocess.run([str(binary()), "--drive", f"C={drive}", *args], **options)


def pdf_text(path) -> str:
    """The text of a PDF as pdftotext lays it out."""
    return subprocess.run(["pdftotext", "-layout", str(path), "-"], check=True,
                          capture_output=True, text=True).stdout


def pdf_info(path) -> dict:
    out = subprocess.run(["pdfinfo", str(path)], check=True, capture_output=True,
                         text=True).stdout
    return dict(re.findall(r"^([^:]+):\s*(.*)$", out, re.M))


def _quote(s: str) -> str:
    return "'" + s.replace("'", "'\\''") + "'"


# First run: the adapter test and the printer choice, answered with the given keys.
def answer_first_run(app: Saldimora, colour: bool = True, printer: str = "1"):
    app.wait_for("Bildschirmadaptertest")
    app.type("j" if colour else "n")
    app.wait_for("Druckereinstellung")
    app.type(printer)


# Menu key 2, then the month `downs` entries down the file dialog (the drive entry is first).
def open_month(app: Saldimora, downs: int = 1):
    app.wait_for("2 = Vorhandenen Monat bearbeiten", row=16)
    app.type("2")
    app.wait_for("Dateiauswahl")
    app.settle()
    app.press(*["Down"] * downs, "Enter")


def create_month(app: Saldimora, account="Kasse", page="1", month="05", year="1994",
                 opening="10000"):
    """Menu 1 from the main menu, no month before it: the header typed and a positive opening
    balance; the booking screen comes next."""
    app.wait_for("5 = Ende")
    app.type("1")
    app.wait_for("[J/N]")
    app.type("n")
    app.wait_for("Anfangsbestand")
    for field in (account, page, month):
        app.type(field)
        app.press("Enter")
    app.press("Escape")  # as the journeys have always left the field after the month
    app.type(year)
    app.press("Enter")
    app.wait_for("Plus oder die Minustaste", row=24)
    app.type("+")
    app.type(opening)
    app.press("Enter")


# Saving from the booking screen: Esc, then S at the leaving prompt, until the save dialog
# shows the given text and has settled.
def open_save_dialog(app: Saldimora, shown: str = "Dateiauswahl"):
    app.press("Escape")
    app.wait_for("S = Speichern", row=24)
    app.type("s")
    app.wait_for(shown)
    app.settle()


# From the booking screen: the month saved under the name typed into the save dialog.
def save_as(app: Saldimora, name: str):
    open_save_dialog(app)
    app.type(name)
    app.press("Enter")


# From the booking screen of an opened month: saved over its file, back at the menu.
def save_under_the_same_name(app: Saldimora):
    open_save_dialog(app, shown="Name:")
    app.press("Enter")
    app.wait_for("berschreiben")
    app.type("J")
    app.wait_for("2 = Vorhandenen Monat bearbeiten", row=16)


def book(app: Saldimora, sign: str, amount: str, day: str, text: str, end: str = "Enter"):
    """One booking on the cursor line: "+" or "-", the amount in cents, the day and the text,
    ended by `end`; returns at the editor's status line."""
    app.type(sign)
    app.type(amount)
    app.press("Enter")
    app.type(day)
    app.press("Enter")
    app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
    app.type(text)
    app.press(end)
    app.wait_for("Esc = Ende       F1 = Hilfe", row=24)


def configuration(colour: bool = True, printer: int = 1) -> bytes:
    """SALDI15.INF contents that skip the first run."""
    return f"\r\n {1 if colour else 0} \r\n {printer} \r\n\r\n".encode("ascii")


def number(value: int) -> str:
    """A number as a month file holds it: sign or blank, digits, a blank."""
    return ("-" if value < 0 else " ") + str(abs(value)) + " "


def month_file(name, page, month, year, opening, bookings) -> bytes:
    """A month file as the program writes it; bookings are (amount, day, text)."""
    lines = [name, number(page), month, year, number(opening)]
    balance = opening
    for amount, day, text in bookings:
        balance += amount
        lines += [number(amount), number(balance), number(day), text]
    return "".join(line + "\r\n" for line in lines).encode("cp437")
