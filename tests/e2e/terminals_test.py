"""The program on the terminal types it meets: the same journey under each TERM shows the
same glyphs and colours and takes the same keys; 8-colour terminals get bold for bright;
a larger terminal shows the screen at the top left, a smaller one a notice, and growing
back brings the screen back exactly."""

import os
import pty
import re
import select
import signal
import struct
import termios
import fcntl
import time
import unittest

from harness import Saldimora, binary, configuration, month_file, save_as

TERMS = ["xterm-256color", "tmux-256color", "screen-256color", "linux", "xterm"]
YELLOW, BLUE, BRIGHT_WHITE = 14, 1, 15
STATUS = "Esc = Ende       F1 = Hilfe"


def giro_month(count: int) -> bytes:
    """Account Giro, May 1994 from 0.00, with count bookings of 1.00 on the day of their number."""
    return month_file("Giro", 1, "Mai", "1994", 0,
                      [(100, i, f"Buchung {i}") for i in range(1, count + 1)])


def marker_row(app) -> int:
    rows = [r for r in range(11, 16) if app.row(r)[1:6] == "[+/-]"]
    return rows[0] if len(rows) == 1 else 0


def styled(app) -> list:
    """The whole screen as (character, colours) cells, with the date row left out."""
    rows = app.styled_rows()
    return [[(c.char, c.fg, c.bg, c.blink) for c in row] for row in rows]


def create_month(app):
    """Menu key 1 from scratch up to the booking screen; the menu is chosen on the keypad."""
    app.wait_for("5 = Ende")
    app.press("KP1")
    app.wait_for("[J/N]")
    app.type("n")
    app.wait_for("Anfangsbestand")
    app.type("Bücher")
    app.press("Enter")
    app.type("2")
    app.press("Enter")
    app.type("03")
    app.press("Enter")
    app.type("1994")
    app.press("Enter")
    app.wait_for("Drücken Sie die Plus oder die Minustaste", row=24)
    app.type("+500")
    app.press("Enter")
    app.wait_for(STATUS, row=24)


class JourneyUnderEveryTerminal(unittest.TestCase):
    def journey(self, term):
        """Runs the journey; returns the styled screens seen on the way."""
        seen = {}
        with Saldimora(files={"SALDI15.INF": configuration()}, env={"TERM": term}) as app:
            app.wait_for("5 = Ende")
            app.settle()
            seen["menu"] = styled(app)
            self.assertEqual(app.row(3)[:15], "      ████████┐")
            self.assertEqual(app.row(11), "▄" * 80)
            self.assertEqual(app.row(12)[:6], "─┼─┼─┼")
            self.assertEqual(app.row(13)[19:22], "█▀▀")
            self.assertEqual(app.row(20)[23:40], "4 = Datei löschen")
            self.assertEqual(app.row(14)[59:61], "▒▒")
            self.assertEqual(app.colours(14, 20), app.colours(14, 20).__class__(
                YELLOW, BLUE, False, "█"))
            self.assertEqual(app.colours(14, 24).fg, BRIGHT_WHITE)

            create_month(app)
            self.assertEqual(app.row(4)[3:17], "Konto : Bücher")
            self.assertEqual(app.row(6)[15:26], "Monat: März")
            self.assertEqual(app.row(8)[:7], "╔═════╤")
            self.assertEqual(app.row(10)[:7], "╟─────┼")

            app.press("F1")
            app.wait_for("Die Tastenbelegung")
            self.assertIn("Eine Zeile aufwärts blättern", app.text())
            seen["help"] = styled(app)
            app.press("Escape")
            app.wait_until(lambda: "Die Tastenbelegung" not in app.text(), what="help closed")
            app.wait_for(STATUS, row=24)

            # One income booking, its amount on the keypad.
            app.press("KP+")
            app.wait_until(lambda: app.cursor()[2], what="the amount field")
            app.press("KP1", "KP2", "KP3", "KP4", "KPEnter")
            app.type("7")
            app.press("Enter")
            app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
            app.type("Kaffee")
            app.press("Enter")
            app.wait_for(STATUS, row=24)
            app.wait_until(lambda: marker_row(app) == 12, what="marker on the empty line")
            self.assertIn("12.34", app.row(11))
            self.assertIn("17.34", app.row(11))
            self.assertIn("Kaffee", app.row(11))
            app.settle()
            seen["booked"] = styled(app)

            app.press("Up")
            app.wait_until(lambda: marker_row(app) == 11, what="marker up")
            app.press("Down")
            app.wait_until(lambda: marker_row(app) == 12, what="marker down")

            save_as(app, "KASSE")
            app.wait_for("5 = Ende")
            self.assertEqual(app.host_file("KASSE.SAL"),
                             b"B\x81cher\r\n 2 \r\nM\x84rz\r\n1994\r\n 500 \r\n"
                             b" 1234 \r\n 1734 \r\n 7 \r\nKaffee\r\n")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertFalse(app.alternate_screen())
        return seen

    def test_same_screens_and_keys_under_every_terminal(self):
        reference = None
        for term in TERMS:
            with self.subTest(term=term):
                seen = self.journey(term)
                if reference is None:
                    reference = seen
                    continue
                for name, screen in seen.items():
                    for row, (want, got) in enumerate(zip(reference[name], screen), 1):
                        if row == 1:
                            continue  # the date may turn over between two runs
                        self.assertEqual(got, want, f"{name} screen, row {row}")

    def test_paging_keys_and_keypad_move_the_cursor(self):
        for term in TERMS:
            with self.subTest(term=term), Saldimora(
                    files={"SALDI15.INF": configuration(), "MAI.SAL": giro_month(12)},
                    env={"TERM": term}) as app:
                app.wait_for("5 = Ende")
                app.type("2")
                app.wait_for("MAI")
                app.press("Down", "Enter")
                app.wait_for(STATUS, row=24)
                steps = [("Up", 11, 12), ("PageUp", 11, 7), ("KP9", 11, 2), ("PageDown", 11, 7),
                         ("KP3", 11, 12), ("KP8", 11, 11), ("KP2", 12, 12), ("Down", 13, 13)]
                for key, row, booking in steps:
                    app.press(key)
                    app.wait_until(lambda: marker_row(app) == row, what=f"{key}: marker row {row}")
                    below = booking - 1
                    if below >= 1 and row > 11:
                        self.assertIn(f"Buchung {below}", app.row(row - 1), key)
                    if booking <= 12:
                        self.assertIn(f"Buchung {booking}", app.row(row), key)
                    else:
                        self.assertNotIn("Buchung", app.row(row), key)


class SizesTest(unittest.TestCase):
    def test_larger_terminal_shows_the_screen_at_top_left(self):
        files = {"SALDI15.INF": configuration()}
        with Saldimora(files=files) as small:
            create_month(small)
            small.settle()
            want = styled(small)
        with Saldimora(files=files, width=100, height=40) as big:
            create_month(big)
            big.settle()
            got = styled(big)
            for row in range(2, 26):
                self.assertEqual(got[row - 1][:80], want[row - 1][:80], f"row {row}")
            lines = big.lines()
            for row in range(1, 26):
                self.assertEqual(lines[row - 1][80:].strip(), "", f"right of row {row}")
            for row in range(26, 41):
                self.assertEqual(lines[row - 1].strip(), "", f"row {row}")

    def test_shrinking_shows_the_notice_and_growing_back_restores_exactly(self):
        with Saldimora(files={"SALDI15.INF": configuration()}) as app:
            create_month(app)
            app.type("+12")  # an amount half typed: the cursor is shown in the field
            app.settle()
            before = app._tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
            cursor = app.cursor()
            self.assertTrue(cursor[2])
            for width, height in ((70, 20), (79, 25), (80, 24)):
                with self.subTest(size=f"{width}x{height}"):
                    app.resize(width, height)
                    app.wait_for("Bitte das Terminal auf mindestens", row=1)
                    self.assertFalse(app.cursor()[2], "no cursor on the notice")
                    app.type("9")  # swallowed: nothing to see, nothing to type at
                    app.settle()
                    app.resize(80, 25)
                    app.wait_for("Bücher", row=4)
                    app.settle()
                    self.assertEqual(app._tmux("capture-pane", "-p", "-e", "-N", "-t", "main"),
                                     before)
                    self.assertEqual(app.cursor(), cursor)
            # Growing past 80 x 25 and back keeps the screen as well.
            app.resize(100, 40)
            app.settle()
            self.assertEqual(app.row(24)[80:].strip(), "")
            app.resize(80, 25)
            app.settle()
            self.assertEqual(app._tmux("capture-pane", "-p", "-e", "-N", "-t", "main"), before)
            app.type("34")
            app.press("Enter")
            app.wait_for("12.34", row=11)


    def test_start_in_a_small_terminal_shows_the_notice_until_it_grows(self):
        with Saldimora(files={"SALDI15.INF": configuration()}, width=70, height=20) as app:
            app.wait_for("Bitte das Terminal auf mindestens 80 x 25 Zeichen", row=1)
            app.resize(80, 25)
            app.wait_for("1 = Neuen Monat anlegen", row=14)
            app.wait_for(" V.1.5s", row=1)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)


def run_on_pty(term, keys=b"", until=b"5 = Ende", send_signal=None, timeout=5.0):
    """Runs the program on a pseudo terminal of 80 x 25 under TERM=term; returns the bytes it
    wrote, its exit status, and the terminal modes before the start and after the end."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    modes_before = termios.tcgetattr(slave)
    env = dict(os.environ, TERM=term)
    workdir = __import__("tempfile").TemporaryDirectory(prefix="saldimora-pty-")
    with open(os.path.join(workdir.name, "SALDI15.INF"), "wb") as f:
        f.write(configuration())
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.chdir(workdir.name)
            os.execve(str(binary()), [str(binary()), "--drive", f"C={workdir.name}"], env)
        finally:
            os._exit(127)
    out = bytearray()

    def read_until(pattern, deadline):
        while pattern not in out and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    out.extend(os.read(master, 65536))
                except OSError:
                    return

    read_until(until.decode().encode("utf-8"), time.monotonic() + timeout)
    if send_signal:
        os.kill(pid, send_signal)
    else:
        os.write(master, keys)
    end = time.monotonic() + timeout
    status = None
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                out.extend(os.read(master, 65536))
            except OSError:
                pass
        done, raw = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(raw)
            break
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    modes_after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    workdir.cleanup()
    return bytes(out), status, modes_before, modes_after


def sgr_params(data: bytes) -> set:
    params = set()
    for m in re.finditer(rb"\x1b\[([0-9;]*)m", data):
        params.update(int(p) for p in m.group(1).split(b";") if p)
    return params


class BytesOnThePty(unittest.TestCase):
    def test_bright_colours_are_bold_on_eight_colour_terminals(self):
        for term, eight in (("xterm", True), ("linux", True), ("xterm-256color", False)):
            with self.subTest(term=term):
                out, status, before, after = run_on_pty(term, keys=b"5")
                self.assertEqual(status, 0)
                self.assertEqual(after, before, "terminal modes given back")
                menu = out[: out.index("5 = Ende".encode())]
                params = sgr_params(menu)
                bright = {p for p in params if 90 <= p <= 97 or 100 <= p <= 107}
                if eight:
                    self.assertEqual(bright, set(), "no colours beyond the eight")
                    self.assertIn(1, params)
                    # The yellow menu frame: brown made bold, on blue.
                    self.assertRegex(menu, rb"\x1b\[0;33;44;1m|\x1b\[33;1m|\x1b\[33;44;1m")
                else:
                    self.assertIn(93, bright)
                    self.assertNotIn(1, params)
                self.assertNotRegex(menu, rb"\x1b\[[0-9;]*3[89];[25];|\x1b\[[0-9;]*4[89];[25];")

    def test_leaving_gives_the_screen_back(self):
        for term in ("xterm", "linux"):
            with self.subTest(term=term):
                out, status, before, after = run_on_pty(term, keys=b"5")
                self.assertEqual(status, 0)
                self.assertEqual(after, before)
                tail = out[out.rindex("5 = Ende".encode()):]
                self.assertIn(b"\x1b[?25h", tail, "cursor shown again")
                if term == "xterm":
                    self.assertIn(b"\x1b[?1049l", tail, "alternate screen left")
                else:
                    self.assertIn(b"\x1b[2J", tail, "no alternate screen: the picture cleared")

    def test_signals_give_the_pty_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                out, status, before, after = run_on_pty("xterm", send_signal=sig)
                self.assertEqual(status, 128 + sig)
                self.assertEqual(after, before)
                self.assertIn(b"\x1b[?1049l", out[out.rindex("5 = Ende".encode()):])


if __name__ == "__main__":
    unittest.main()
