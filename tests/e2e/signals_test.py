"""SIGTERM and SIGHUP wherever the user may be: the terminal comes back, nothing is left half
written, and only a month with unsaved changes leaves a file (the rescue file, see
rescue_test.py). SIGTSTP gives the terminal back while stopped; SIGCONT takes it again with the
screen as it was."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import (Saldimora, configuration, entries, open_save_dialog,
                     save_under_the_same_name)
from terminal_test import assert_restored

MONTH = b"Haushalt\r\n 1 \r\nMai\r\n1993\r\n 10000 \r\n 2000 \r\n 12000 \r\n 3 \r\nStart\r\n"
KEYS = b"Miete*\r\n" + b"\r\n" * 9
STATUS = "Esc = Ende       F1 = Hilfe"

# Holds the program inside its first fsync for a while (a signal cuts the wait short), so that
# a signal lands between the writing of a new file and its rename; the mark file says when it
# has got there.
SLOW_FSYNC = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
int fsync(int fd) {
  static int slowed = 0;
  const char* mark = getenv("SLOW_FSYNC_MARK");
  if (mark && !slowed) {
    slowed = 1;
    int m = open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (m >= 0) close(m);
    sleep(5);
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
"""


def folder(app) -> dict:
    """Every entry of the drive folder, hidden ones included (but the logs' lock files), with
    its bytes."""
    return {name: (app.drive / name).read_bytes() for name in entries(app.drive)}


def at_menu(app):
    app.wait_for("5 = Ende")


def editing(app):
    """A month opened and one booking made, not saved."""
    app.wait_for("5 = Ende")
    app.type("2")
    app.wait_for("Dateiauswahl")
    app.settle()
    app.press("Down", "Enter")
    app.wait_for(STATUS, row=24)
    app.type("+700")
    app.press("Enter", "Enter")
    app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
    app.type("Neu")
    app.press("Enter")
    app.wait_for("Neu", row=11)


def function_key_menu(app):
    """The function-key menu open in the text of a booking, the first text changed."""
    editing(app)
    app.type("+1")
    app.press("Enter", "Enter")
    app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
    app.press("M-f")
    app.wait_for("Funktionstastenbelegung")
    app.settle()
    app.type("1")
    app.type("Strom")
    app.press("Enter")
    app.wait_for("Strom")


def save_dialog(app):
    editing(app)
    open_save_dialog(app, shown="Name:")


def overwrite_question(app):
    save_dialog(app)
    app.press("Enter")
    app.wait_for("berschreiben")


def process_state(pid) -> str:
    """The state letter of /proc/<pid>/stat: "T" while stopped."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    return stat[stat.rindex(")") + 2]


def pane_modes(app) -> list:
    """`stty -a` of the pane's terminal, read from outside while the program runs or waits."""
    tty = app._tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()
    return subprocess.run(["stty", "-a", "-F", tty], capture_output=True, text=True,
                          check=True).stdout.split()


def slow_fsync_env(test) -> tuple:
    """The environment that slows the first fsync, and the mark file it leaves."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        test.skipTest("no C compiler for the fsync shim")
    work = tempfile.TemporaryDirectory(prefix="saldimora-fsync-")
    test.addCleanup(work.cleanup)
    source, shim = Path(work.name) / "slow.c", Path(work.name) / "slow.so"
    source.write_text(SLOW_FSYNC)
    subprocess.run([compiler, "-shared", "-fPIC", "-o", str(shim), str(source), "-ldl"],
                   check=True)
    mark = Path(work.name) / "in-fsync"
    env = {"LD_PRELOAD": str(shim), "SLOW_FSYNC_MARK": str(mark),
           "ASAN_OPTIONS": "verify_asan_link_order=0"}
    return env, mark


class SignalsTest(unittest.TestCase):
    def test_signal_anywhere_restores_terminal_and_rescues_only_a_changed_month(self):
        # Each place with whether the month in it has unsaved changes.
        places = [(at_menu, False), (editing, True), (function_key_menu, True),
                  (save_dialog, True), (overwrite_question, True)]
        for place, unsaved in places:
            for sig in (signal.SIGTERM, signal.SIGHUP):
                files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "STANDARD.FTS": KEYS}
                with self.subTest(place=place.__name__, signal=sig.name), \
                        Saldimora(files=files) as app:
                    before = folder(app)
                    place(app)
                    app.settle()
                    os.kill(app.pid(), sig)
                    self.assertEqual(app.wait_exit(), 128 + sig)
                    assert_restored(self, app)
                    after = folder(app)
                    rescued = after.pop("RETTUNG.SAL", None)
                    rescue_log = after.pop("RETTUNG.LOG", None)  # begins with "gerettet"
                    self.assertEqual(rescue_log is None, rescued is None)
                    self.assertEqual(after, before)
                    if unsaved:
                        self.assertIn(b"\r\nNeu\r\n", rescued)
                    else:
                        self.assertIsNone(rescued)

    def test_stop_and_continue_from_outside(self):
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "STANDARD.FTS": KEYS}
        with Saldimora(files=files) as app:
            editing(app)
            before = app.settle()
            pid = app.pid()
            self.assertIn("-icanon", pane_modes(app))
            # Twice: the second stop shows that the first continue set everything up again.
            for round in (1, 2):
                with self.subTest(round=round):
                    os.kill(pid, signal.SIGTSTP)
                    app.wait_until(lambda: process_state(pid) == "T", what="the stop")
                    self.assertFalse(app.alternate_screen(), "back on the normal screen")
                    self.assertTrue(app.cursor()[2], "the cursor is shown")
                    modes = pane_modes(app)
                    for mode in ("icanon", "echo", "isig", "icrnl", "opost"):
                        self.assertIn(mode, modes, "line mode while stopped")

                    os.kill(pid, signal.SIGCONT)
                    app.wait_until(app.alternate_screen, what="the program's screen again")
                    app.wait_for("Neu", row=11)
                    self.assertEqual(app.settle(), before)
                    self.assertFalse(app.cursor()[2])
                    modes = pane_modes(app)
                    for mode in ("-icanon", "-echo", "-isig", "-icrnl", "-opost"):
                        self.assertIn(mode, modes, "raw mode again")
            # Keys still reach it, the booking made before is saved, and leaving gives the
            # terminal back once more.
            save_under_the_same_name(app)
            self.assertIn(b"Neu", app.host_file("HAUS.SAL"))
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            assert_restored(self, app)

    def test_signal_while_the_month_is_written_lets_the_save_finish(self):
        env, mark = slow_fsync_env(self)
        for sig in (signal.SIGTERM, signal.SIGHUP):
            mark.unlink(missing_ok=True)
            files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "STANDARD.FTS": KEYS}
            with self.subTest(signal=sig.name), Saldimora(files=files, env=env) as app:
                before = folder(app)
                overwrite_question(app)
                app.type("J")
                app.wait_until(mark.exists, what="the save inside fsync")
                self.assertTrue(any(n.startswith(".") for n in folder(app)),
                                "the new file is still being written")
                os.kill(app.pid(), sig)
                self.assertEqual(app.wait_exit(), 128 + sig)
                assert_restored(self, app)
                # The month is saved, so there is nothing to rescue, and nothing is left over
                # but the month it replaced, kept beside it.
                after = folder(app)
                self.assertIn(b"\r\nNeu\r\n", after.pop("HAUS.SAL"))
                self.assertEqual(after.pop("HAUS.BAK"), before.pop("HAUS.SAL"))
                # Its change log, complete: the save that finished is in it.
                self.assertIn(b'"art":"gespeichert"', after.pop("HAUS.LOG"))
                # The account chain took the month over with that save.
                self.assertIn(b'"ereignis":"uebernommen"', after.pop("KASSE.KETTE"))
                self.assertEqual(after, before)

    def test_a_second_signal_ends_a_rescue_that_hangs_at_once(self):
        env, mark = slow_fsync_env(self)
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "STANDARD.FTS": KEYS}
        with Saldimora(files=files, env=env) as app:
            before = folder(app)
            editing(app)
            app.settle()
            pid = app.pid()
            os.kill(pid, signal.SIGTERM)
            app.wait_until(mark.exists, what="the rescue file inside fsync")
            os.kill(pid, signal.SIGTERM)
            self.assertEqual(app.wait_exit(timeout=3.0), 128 + signal.SIGTERM)
            assert_restored(self, app)
            self.assertEqual(folder(app), before)  # no rescue file, no temporary file


if __name__ == "__main__":
    unittest.main()
