"""Ended from outside while bookings are unsaved: a SIGHUP, SIGTERM or SIGINT (a kill; in the
raw terminal Ctrl-C is a key) writes the month to RETTUNG.SAL (then RETTNG01.SAL ...) beside
the month files, says where on standard error, and the program ends with 128 plus the signal
number. The rescued file opens in the program with every booking in it."""

import hashlib
import json
import os
import signal
import unittest

from harness import (Saldimora, book, configuration, entries, month_file, open_month,
                     run_command)
from terminal_test import assert_restored

STATUS = "Esc = Ende       F1 = Hilfe"
START = [(2000, 3, "Start")]
MONTH = month_file("Haushalt", 1, "Mai", "1993", 10000, START)


def open_file(app, downs):
    open_month(app, downs)
    app.wait_for(STATUS, row=24)


class RescueJourneys(unittest.TestCase):
    def test_each_signal_rescues_the_bookings_and_the_file_opens_again(self):
        made = [(5000, 4, "Lohn"), (-1250, 12, "Miete")]
        expected = month_file("Haushalt", 1, "Mai", "1993", 10000, START + made)
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
            files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH}
            with self.subTest(signal=sig.name), Saldimora(files=files) as app:
                open_file(app, 1)
                book(app, "+", "5000", "4", "Lohn")
                book(app, "-", "1250", "12", "Miete")
                app.settle()
                os.kill(app.pid(), sig)
                self.assertEqual(app.wait_exit(), 128 + sig)
                assert_restored(self, app)
                rescued = app.host_path("RETTUNG.SAL")
                self.assertIn(f"saldimora: durch {sig.name} beendet; die ungesicherten "
                              f"Buchungen stehen in {rescued}", app.text().replace("\n", ""))
                self.assertEqual(rescued.read_bytes(), expected)
                self.assertEqual(app.host_file("HAUS.SAL"), MONTH)
                self.assertEqual(entries(app.drive),
                                 ["HAUS.SAL", "RETTUNG.LOG", "RETTUNG.SAL", "SALDI15.INF"])
                # The rescue file's log begins with where the month comes from and what it
                # held, then its save; the chain is whole.
                records = [json.loads(line) for line in
                           app.host_file("RETTUNG.LOG").decode("utf-8").splitlines()]
                self.assertEqual([r["art"] for r in records], ["gerettet", "gespeichert"])
                self.assertEqual(records[0]["herkunft"], "HAUS.SAL")
                self.assertEqual(records[1]["sha256"], hashlib.sha256(expected).hexdigest())
                verified = run_command(app.drive, "--verify", "RETTUNG.SAL")
                self.assertEqual(verified.stdout.decode().splitlines()[0],
                                 "RETTUNG.SAL: in Ordnung", verified.stdout)
                self.assertEqual(verified.returncode, 0)

                # The next run of the program shows it like any month.
                with Saldimora(drive=app.drive) as again:
                    open_file(again, 2)  # HAUS.SAL, then RETTUNG.SAL
                    self.assertEqual(again.row(4)[11:19], "Haushalt")
                    again.press(*["Up"] * 3)  # the cursor waits below the last booking
                    again.wait_for("Start", row=11)
                    for row, (amount, day, text) in enumerate(START + made, start=11):
                        line = again.row(row)
                        self.assertIn(text, line)
                        self.assertIn(f"{abs(amount) // 100}.{abs(amount) % 100:02d}", line)
                        self.assertIn(f"{day:2d}", line[45:49])

    def test_a_second_rescue_takes_the_next_name(self):
        taken = b"nicht anfassen\r\n"
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "RETTUNG.SAL": taken}
        with Saldimora(files=files) as app:
            open_file(app, 1)
            book(app, "+", "700", "5", "Neu")
            os.kill(app.pid(), signal.SIGTERM)
            self.assertEqual(app.wait_exit(), 128 + signal.SIGTERM)
            self.assertEqual(app.host_file("RETTUNG.SAL"), taken)
            self.assertIn(b"\r\nNeu\r\n", app.host_file("RETTNG01.SAL"))
            self.assertIn("RETTNG01.SAL", app.text())

    def test_nothing_changed_nothing_written(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
            files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH}
            with self.subTest(signal=sig.name), Saldimora(files=files) as app:
                before = sorted(p.name for p in app.drive.iterdir())
                open_file(app, 1)
                app.press("Up", "Down")
                app.settle()
                os.kill(app.pid(), sig)
                self.assertEqual(app.wait_exit(), 128 + sig)
                self.assertEqual(sorted(p.name for p in app.drive.iterdir()), before)
                self.assertNotIn("saldimora:", app.text())

    def test_a_month_created_from_scratch_is_rescued_with_its_header(self):
        with Saldimora(files={"SALDI15.INF": configuration()}) as app:
            app.wait_for("1 = Neuen Monat anlegen")
            app.type("1")
            app.wait_for("[J/N]")
            app.type("n")
            app.wait_for("Anfangsbestand")
            for field in ("Kasse", "7", "06"):
                app.type(field)
                app.press("Enter")
            app.press("Escape")  # the year offered is today's
            app.type("1994")
            app.press("Enter")
            app.wait_for("Plus oder die Minustaste")
            app.type("+")
            app.type("1500")
            app.press("Enter")
            app.wait_for(STATUS, row=24)
            os.kill(app.pid(), signal.SIGHUP)
            self.assertEqual(app.wait_exit(), 128 + signal.SIGHUP)
            self.assertEqual(app.host_file("RETTUNG.SAL"),
                             b"Kasse\r\n 7 \r\nJuni\r\n1994\r\n 1500 \r\n")

    def test_a_terminal_that_hangs_up_rescues_the_bookings(self):
        """The pane closed under the program, as a dropped ssh connection closes its terminal."""
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH}
        with Saldimora(files=files) as app:
            open_file(app, 1)
            book(app, "+", "700", "5", "Neu")
            app.settle()
            pid = app.pid()
            app.stop()  # the tmux server goes, and with it the pane's terminal
            app.wait_until(lambda: not os.path.exists(f"/proc/{pid}"), what="the program's end")
            self.assertIn(b"\r\nNeu\r\n", app.host_file("RETTUNG.SAL"))


if __name__ == "__main__":
    unittest.main()
