"""Journeys through the booking editor: a month edited from the keyboard and saved, and the
function-key texts edited, saved as STANDARD and found again after a restart.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/bookings_test.py
"""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (Saldimora, book, configuration, open_month,  # noqa: E402
                     save_under_the_same_name)

MONTH = b"Haushalt\r\n 1 \r\nMai\r\n1993\r\n 10000 \r\n" b" 2000 \r\n 12000 \r\n 3 \r\nStart\r\n"
KEYS = b"Miete*\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"


def open_haus(app):
    open_month(app)  # past the drive entry to HAUS.SAL
    app.wait_for("Esc = Ende       F1 = Hilfe", row=24)


class BookingJourneys(unittest.TestCase):
    def test_month_edited_from_the_keyboard_is_saved_byte_for_byte(self):
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH, "STANDARD.FTS": KEYS}
        with Saldimora(files=files) as app:
            open_haus(app)
            self.assertIn("F1 = Miete*", app.row(18))

            book(app, "+", "5000", "", "Lohn")               # the day of booking 1
            book(app, "-", "1250", "12", "", end="F1")       # "Miete*" completes the text

            # An income too large for the balance is refused and the new line goes again.
            app.type("+99999999")
            app.press("Enter")
            app.wait_for("Diese Buchung kann nicht durchgef")
            self.assertIn("der Bestand", app.text())
            self.assertIn("um den Betrag von 157.50 zu Gro", app.text())
            app.press("Escape")
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)

            book(app, "+", "300", "14", "Kaffee")
            app.press("Up", "DC")                            # delete the coffee again
            app.wait_for("wirklich l")
            app.type("j")
            app.settle()
            app.press("Up", "IC")                            # a booking before "Miete"
            app.wait_for("Buchung einf", row=24)
            app.press("Up", "Escape")                        # ignored on the blank line
            book(app, "+", "100", "", "Neu")
            save_under_the_same_name(app)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)

            self.assertEqual(
                app.host_file("HAUS.SAL"),
                b"Haushalt\r\n 1 \r\nMai\r\n1993\r\n 10000 \r\n"
                b" 2000 \r\n 12000 \r\n 3 \r\nStart\r\n"
                b" 5000 \r\n 17000 \r\n 3 \r\nLohn\r\n"
                b" 100 \r\n 17100 \r\n 3 \r\nNeu\r\n"
                b"-1250 \r\n 15850 \r\n 12 \r\nMiete\r\n",
            )

    def test_function_key_texts_saved_as_standard_come_back_after_a_restart(self):
        files = {"SALDI15.INF": configuration(), "HAUS.SAL": MONTH}
        drive = tempfile.TemporaryDirectory(prefix="saldimora-keys-")
        self.addCleanup(drive.cleanup)
        with Saldimora(drive=drive.name, files=files) as app:
            open_haus(app)
            app.type("+100")
            app.press("Enter", "Enter")
            app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
            app.press("M-f")
            app.wait_for("Funktionstastenbelegung")
            app.type("1")
            app.type("Strom*")
            app.press("Enter")
            for _ in range(8):
                app.press("Enter")
            app.type("Zehn")
            app.press("Enter")
            app.wait_for("2 = Tastenbelegung speichern")
            app.type("2")
            app.wait_for("Name:")
            app.type("STANDARD")
            app.press("Enter")
            app.wait_for("Alt+F = Funktionstastenbelegung", row=24)
            app.press("F1")                                  # the new text completes the booking
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            save_under_the_same_name(app)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.host_file("STANDARD.FTS"),
                             b"Strom*\r\n" + b"\r\n" * 8 + b"Zehn\r\n")
            self.assertTrue(app.host_file("HAUS.SAL").endswith(b" 100 \r\n 12100 \r\n 3 \r\nStrom\r\n"))

        with Saldimora(drive=drive.name) as again:
            open_haus(again)
            self.assertIn("F1 = Strom*", again.row(18))
            self.assertIn("F10= Zehn", again.row(22))
            again.press("Escape")
            again.wait_for("S = Speichern", row=24)


if __name__ == "__main__":
    unittest.main()
