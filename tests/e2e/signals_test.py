"""SIGTERM and SIGHUP wherever the user may be: the terminal comes back and the folder is
left exactly as it was, with no half-written or temporary file in it."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import Saldimora, configuration
from terminal_test import assert_restored

MONTH = b"Haushalt\r\n 1 \r\nMai\r\n1993\r\n 10000 \r\n 2000 \r\n 12000 \r\n 3 \r\nStart\r\n"
KEYS = b"Miete*\r\n" + b"\r\n" * 9
STATUS = "Esc = Ende       F1 = Hilfe"

# Holds the program inside fsync for a while, so that a signal lands between the writing
# of the new file and its rename; the mark file says when it has got there.
SLOW_FSYNC = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
int fsync(int fd) {
  const char* mark = getenv("SLOW_FSYNC_MARK");
  if (mark) {
    int m = open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (m >= 0) close(m);
    sleep(5);
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
"""


def folder(app) -> dict:
    """Every entry of the drive folder, hidden ones included, with its bytes."""
    return {p.name: p.read_bytes() for p in sorted(app.drive.iterdir())}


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
    app.press("Escape")
    app.wait_for("S = Speichern", row=24)
    app.type("s")
    app.wait_for("Name:")
    app.settle()


def overwrite_question(app):
    save_dialog(app)
    app.press("Enter")
    app.wait_for("berschreiben")


class SignalsTest(unittest.TestCase):
    def test_signal_anywhere_restores_terminal_and_leaves_files(self):
        places = [at_menu, editing, function_key_menu, save_dialog, overwrite_question]
        for place in places:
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
                    self.assertEqual(folder(app), before)

    def test_signal_while_the_month_is_written_leaves_the_old_file_and_no_temporary(self):
        compiler = shutil.which("cc") or shutil.which("gcc")
        if compiler is None:
            self.skipTest("no C compiler for the fsync shim")
        work = tempfile.TemporaryDirectory(prefix="saldimora-fsync-")
        self.addCleanup(work.cleanup)
        source, shim = Path(work.name) / "slow.c", Path(work.name) / "slow.so"
        source.write_text(SLOW_FSYNC)
        subprocess.run([compiler, "-shared", "-fPIC", "-o", str(shim), str(source), "-ldl"],
                       check=True)
        mark = Path(work.name) / "in-fsync"
        env = {"LD_PRELOAD": str(shim), "SLOW_FSYNC_MARK": str(mark),
               "ASAN_OPTIONS": "verify_asan_link_order=0"}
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
                self.assertEqual(folder(app), before)


if __name__ == "__main__":
    unittest.main()
