"""The lock a save and --lock take on a month's log: a reader that locks the log itself stops
neither of them; the program's own lock held by another process makes --lock say who."""

import contextlib
import os
import signal
import subprocess
import unittest

from harness import (Saldimora, book, configuration, month_file, open_month, run_command,
                     save_under_the_same_name)

STATUS = "Esc = Ende       F1 = Hilfe"
HAUS = month_file("Haushalt", 1, "Mai", "1994", 10000, [(2000, 3, "Start")])


def configured() -> Saldimora:
    return Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1),
                            "HAUS.SAL": HAUS})


@contextlib.contextmanager
def flocked(mode: str, path):
    """flock(1) holding a lock on path (mode "-s" or "-x") until the block ends."""
    holder = subprocess.Popen(["flock", mode, str(path), "-c", "echo gehalten; exec sleep 60"],
                              stdout=subprocess.PIPE, start_new_session=True)
    try:
        assert holder.stdout.readline() == b"gehalten\n"
        yield holder
    finally:
        os.killpg(holder.pid, signal.SIGKILL)
        holder.wait()


class LogLockJourneys(unittest.TestCase):
    def test_a_reader_locking_the_log_stops_neither_a_save_nor_the_lock(self):
        with configured() as app:
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)            # the log begins
            with flocked("-s", app.host_path("HAUS.LOG")):
                open_month(app, 1)
                app.wait_for(STATUS, row=24)
                app.press("Down")
                book(app, "-", "300", "4", "Brot")
                save_under_the_same_name(app)
                self.assertNotIn("Falscher Dateiname", app.text())
                self.assertIn(b"Brot", app.host_file("HAUS.SAL"))
                locked = run_command(app.drive, "--lock", "HAUS.SAL")
                self.assertEqual(locked.returncode, 0, locked.stderr)
                self.assertIn(b"HAUS.SAL: festgeschrieben (Eintrag 5)", locked.stdout)

    def test_the_lock_names_the_process_holding_the_logs_lock(self):
        with configured() as app:
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)
            log = app.host_file("HAUS.LOG")
            with flocked("-x", app.host_path(".HAUS.LOG.lock")) as holder:
                refused = run_command(app.drive, "--lock", "HAUS.SAL")
                self.assertEqual(refused.returncode, 1)
                self.assertEqual(refused.stderr.decode(),
                                 f"saldimora: HAUS.SAL: das Änderungsprotokoll ist von Prozess "
                                 f"{holder.pid} (flock) gesperrt, nicht festgeschrieben\n")
                self.assertEqual(app.host_file("HAUS.LOG"), log)
            locked = run_command(app.drive, "--lock", "HAUS.SAL")
            self.assertEqual(locked.returncode, 0, locked.stderr)
            self.assertIn(b"HAUS.SAL: festgeschrieben (Eintrag 3)", locked.stdout)


if __name__ == "__main__":
    unittest.main()
