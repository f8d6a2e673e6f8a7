"""Months in the terminal: creating one from scratch, saving and opening it again, carrying
over from December, paging through a full month, and the overwrite question."""

import unittest

from harness import Saldimora, configuration, month_file, save_as

BLACK, BLUE, LIGHT_RED, BRIGHT_WHITE = 0, 1, 12, 15


def giro_month(month: str, year: str, first_page: int, opening: int, count: int) -> bytes:
    """Account Giro with count bookings of 1.00, numbered in their texts."""
    bookings = [(100, i % 31 + 1, f"Buchung {i}") for i in range(1, count + 1)]
    return month_file("Giro", first_page, month, year, opening, bookings)


def configured(**files) -> Saldimora:
    return Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1), **files})


class MonthsTest(unittest.TestCase):
    def enter_header(self, app, sign="-"):
        """Menu key 1 from scratch, with a refused value in every checked field."""
        app.wait_for("5 = Ende")
        app.type("1")
        app.wait_for("[J/N]")
        app.type("n")
        app.wait_for("Anfangsbestand")
        app.press("Enter")                       # an empty name is refused
        app.type("Giro")
        app.press("Enter")
        app.type("0")                            # page 0 is refused
        app.press("Enter")
        app.type("2")
        app.press("Enter")
        app.type("13")                           # month 13 is refused
        app.press("Enter")
        app.type("06")
        app.press("Enter")
        app.press("Escape")                      # clear the year: a three-digit one is refused
        app.type("199")
        app.press("Enter")
        app.type("1994")
        app.press("Enter")
        app.wait_for("Drücken Sie die Plus oder die Minustaste", row=24)
        app.type(sign)
        app.type("500")
        app.press("Enter")
        app.wait_for("Esc = Ende       F1 = Hilfe", row=24)

    def test_create_save_and_open_again(self):
        with configured() as app:
            self.enter_header(app)
            header = app.row(6)
            self.assertEqual(header[9:13], "   2")
            self.assertEqual(header[22:26], "Juni")
            self.assertEqual(header[39:43], "1994")
            self.assertEqual(header[62:73], "      -5.00")
            self.assertEqual((app.colours(6, 70).fg, app.colours(6, 70).bg), (LIGHT_RED, BLACK))
            self.assertEqual(app.row(11)[1:6], "[+/-]")

            save_as(app, "JUNI94.TXT")
            app.wait_for("5 = Ende")
            self.assertEqual(app.host_file("JUNI94.SAL"), b"Giro\r\n 2 \r\nJuni\r\n1994\r\n-500 \r\n")

            app.type("2")
            app.wait_for("Dateiauswahl")
            app.press("Enter")                   # the last file is offered first
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            self.assertEqual(app.row(4)[11:15], "Giro")
            self.assertEqual(app.row(6)[22:26], "Juni")
            self.assertEqual(app.row(6)[62:73], "      -5.00")

    def test_carry_over_from_december(self):
        with configured(**{"DEZ93.SAL": giro_month("Dezember", "1993", 9, 1000, 3)}) as app:
            app.wait_for("5 = Ende")
            app.type("1")
            app.wait_for("[J/N]")
            app.type("j")
            app.wait_for("DEZ93")
            app.press("Down", "Enter")
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            header = app.row(6)
            self.assertEqual(header[9:13], "   1")
            self.assertEqual(header[22:28], "Januar")
            self.assertEqual(header[39:43], "1994")
            self.assertEqual(header[62:73], "      13.00")
            self.assertEqual((app.colours(6, 70).fg, app.colours(6, 70).bg), (BRIGHT_WHITE, BLUE))
            self.assertEqual(app.row(11)[1:6], "[+/-]")

    def test_full_month_pages(self):
        with configured(**{"VOLL.SAL": giro_month("Mai", "1994", 1, 0, 999)}) as app:
            app.wait_for("5 = Ende")
            app.type("2")
            app.wait_for("VOLL")
            app.press("Down", "Enter")
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            self.assertEqual(app.row(11)[1:6], " 995 ")
            self.assertEqual(app.row(15)[1:6], "[+/-]")
            self.assertEqual(app.row(6)[9:13], "  36")
            app.press("Down")                    # no empty line below booking 999
            app.settle()
            self.assertEqual(app.row(15)[1:6], "[+/-]")
            self.assertEqual(app.row(14)[1:6], " 998 ")

            app.press("PageUp")
            app.wait_for(" 990 ", row=11)
            self.assertEqual(app.row(15)[51:62], "Buchung 994")
            app.press("Up", "Up", "Up", "Up", "Up")  # the fifth scrolls
            app.wait_for(" 989 ", row=11)
            self.assertEqual(app.row(11)[1:6], "[+/-]")
            self.assertEqual(app.row(12)[1:6], " 990 ")
            for _ in range(40):
                app.press("PageDown")
            # Paging keeps the cursor's row: booking 999 ends up in row 11, blank lines below.
            app.wait_for("Buchung 999", row=11)
            self.assertEqual(app.row(11)[1:6], "[+/-]")
            self.assertEqual(app.row(12)[1:6], "     ")
            self.assertEqual(app.row(6)[9:13], "  36")

    def test_overwrite_question_no_then_yes(self):
        with configured() as app:
            self.enter_header(app)
            save_as(app, "JUNI94")
            app.wait_for("5 = Ende")

            app.type("1")
            app.wait_for("[J/N]")
            app.type("n")
            app.wait_for("Anfangsbestand")
            app.type("Kasse")
            app.press("Enter", "Enter", "Enter", "Enter")  # page, month and year as offered
            app.wait_for("Plus oder die Minustaste", row=24)
            app.type("+")
            app.press("Enter")                   # the balance typed last time
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            save_as(app, "JUNI94")
            app.wait_for("ist schon vorhanden.")
            app.type("n")
            app.wait_for("Dateiauswahl")
            app.settle()
            self.assertIn("JUNI94.SAL", app.text())
            self.assertTrue(app.host_file("JUNI94.SAL").startswith(b"Giro\r\n"))
            app.press("Enter")
            app.wait_for("ist schon vorhanden.")
            app.type("j")
            app.wait_for("5 = Ende")
            data = app.host_file("JUNI94.SAL")
            self.assertTrue(data.startswith(b"Kasse\r\n 2 \r\n"), data)
            self.assertTrue(data.endswith(b"\r\n 500 \r\n"), data)


if __name__ == "__main__":
    unittest.main()
