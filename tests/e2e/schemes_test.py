"""Every menu command end to end, once on a colour display and once on a monochrome one.

The same journeys run under both settings of SALDI15.INF; what they expect on the screen is
written in the named colours of the program's palette and looked up for the scheme in use, so
a screen that takes a literal colour instead of its palette slot shows up in one of the two runs.
"""

import tempfile
import unittest
from pathlib import Path

from harness import Saldimora, book, configuration, month_file

# Both colour schemes, slot by slot; "shadow" is the value dialogs pass for their shadow.
COLOUR = dict(black=0, blue=1, green=2, cyan=3, red=4, magenta=5, brown=6, white=7, grey=8,
              lightBlue=9, lightGreen=10, lightCyan=11, lightRed=12, lightMagenta=13,
              yellow=14, brightWhite=15, shadow=2)
MONOCHROME = dict(black=0, blue=0, green=0, cyan=7, red=0, magenta=0, brown=7, white=7, grey=7,
                  lightBlue=15, lightGreen=15, lightCyan=15, lightRed=15, lightMagenta=15,
                  yellow=15, brightWhite=15, shadow=-2)

STATUS_TEXT = "Esc = Ende       F1 = Hilfe"


def table_line(n, income, expense, balance, day, text) -> str:
    """One line of the booking table as the screen shows it, frame columns included; n is the
    booking number, or the cursor marker "[+/-]" standing in its place."""
    number_field = n if isinstance(n, str) else f"{n:>4} "
    return (f"║{number_field}│{income:>10} │{expense:>10} │{balance:>11} │{day:>4} │ "
            f"{text:<27}║")


class SchemeJourneys:
    """The journeys; the two classes at the end pick the scheme."""

    is_colour = True
    palette = COLOUR

    # --- colours ----------------------------------------------------------------------------

    def slot(self, colour):
        return self.palette[colour] if isinstance(colour, str) else colour

    def assert_span(self, rows, row, first, last, fg, bg, blink=False, what=""):
        """Every cell of row from column first to last shows fg on bg (palette slot names)."""
        want = (self.slot(fg), self.slot(bg) % 8, blink)  # a background drops its bright bit
        for col in range(first, last + 1):
            cell = rows[row - 1][col - 1]
            self.assertEqual((cell.fg, cell.bg, cell.blink), want,
                             f"{what}: row {row}, column {col} ({cell.char!r})")

    def assert_text(self, rows, row, col, text, fg, bg, blink=False, what=""):
        shown = "".join(c.char for c in rows[row - 1][col - 1:col - 1 + len(text)])
        self.assertEqual(shown, text, f"{what}: text on row {row}")
        self.assert_span(rows, row, col, col + len(text) - 1, fg, bg, blink, what)

    def assert_window(self, rows, top, left, height, width, fg, bg, style=3, shadow="shadow",
                      blink=False, what="window"):
        """Frame columns, the frame corners' neighbours and the shadow of an open window."""
        right, bottom = left + width - 1, top + height - 1
        for row in range(top, bottom + 1):
            for col in (left, right):
                self.assertEqual(rows[row - 1][col - 1].char, "█", f"{what}: frame {row},{col}")
            self.assert_span(rows, row, left, left, fg, bg, blink, what=f"{what} frame")
            self.assert_span(rows, row, right, right, fg, bg, blink, what=f"{what} frame")
        if style == 3:
            self.assertEqual(rows[top - 1][left].char, "▀", f"{what}: top frame row")
            self.assertEqual(rows[bottom - 1][left].char, "▄", f"{what}: bottom frame row")
        shade = self.slot(shadow)
        if shade in (2, -2):
            shade_fg = 0 if shade > 0 else 7
            cells = [(row, col) for row in range(top + 1, bottom + 1)
                     for col in (right + 1, right + 2)]
            cells += [(bottom + 1, col) for col in range(left + 2, right + 3)]
            for row, col in cells:
                cell = rows[row - 1][col - 1]
                self.assertEqual((cell.char, cell.fg, cell.bg), ("▒", shade_fg, 0),
                                 f"{what}: shadow at {row},{col}")

    # --- running ----------------------------------------------------------------------------

    def run_app(self, files=None, args=()):
        app = Saldimora(files={"SALDI15.INF": configuration(colour=self.is_colour, printer=1),
                               **(files or {})}, args=args)
        app.start()
        self.addCleanup(app.close)
        self.addCleanup(app.stop)
        return app

    def screen(self, app):
        app.settle()
        return app.styled_rows()

    def main_menu(self, app):
        app.wait_for("5 = Ende", row=22)
        return self.screen(app)

    def end_program(self, app):
        app.type("5")
        self.assertEqual(app.wait_exit(), 0)
        settings = app.host_file("SALDI15.INF").split(b"\r\n")
        self.assertEqual(settings[1], b" 1 " if self.is_colour else b" 0 ", "scheme kept")
        self.assertEqual(settings[2], b" 1 ")

    # The file list drops keys typed while it redraws, so each step waits for the bar to move.
    def bar_entry(self, app, top, left):
        for row in range(top + 4, top + 14):
            cell = app.colours(row, left + 9)
            if (cell.fg, cell.bg) == (self.slot("black"), self.slot("white")):
                return app.row(row)[left + 8:left + 20].strip()
        return None

    def choose(self, app, top, left, name):
        app.wait_for(" Dateiauswahl ")
        app.settle()
        for _ in range(12):
            current = self.bar_entry(app, top, left)
            if current == name:
                app.press("Enter")
                return
            app.press("Down")
            app.wait_until(lambda: self.bar_entry(app, top, left) != current,
                           what=f"bar moving towards {name}")
        self.fail(f"{name} not in the list:\n{app.text()}")

    # --- shared screens ---------------------------------------------------------------------

    def check_main_menu(self, rows):
        self.assert_span(rows, 1, 1, 80, "brightWhite", "blue", what="title bar")
        self.assert_text(rows, 1, 63, "Datum: ", "brightWhite", "blue", what="date")
        for row in range(3, 11):
            self.assert_span(rows, row, 1, 80, "red", "white", what="banner")
        self.assertIn("█", "".join(c.char for c in rows[5]), "banner letters")
        self.assert_span(rows, 11, 1, 80, "black", "white", what="banner edge")
        for row in (12, 25):
            self.assert_text(rows, row, 1, "─┼" * 40, "black", "cyan", what="grid")
        self.assert_window(rows, 13, 20, 11, 40, "yellow", "blue", what="menu box")
        entries = {14: "1 = Neuen Monat anlegen", 16: "2 = Vorhandenen Monat bearbeiten",
                   18: "3 = Saldimora ausdrucken", 20: "4 = Datei löschen", 22: "5 = Ende"}
        for row, text in entries.items():
            self.assert_text(rows, row, 24, text, "brightWhite", "blue", what="menu entry")

    def check_title_screen(self, rows, title, colour):
        self.assert_span(rows, 1, 1, 3, "black", colour, what="title bar")
        self.assert_text(rows, 1, 4, title, "brightWhite", colour, what="title")
        self.assert_text(rows, 1, 62, "Datum: ", "brightWhite", colour, what="title date")
        self.assert_text(rows, 2, 1, "─┼" * 40, "black", "cyan", what="grid")
        self.assert_text(rows, 25, 1, "▀" * 80, colour, "black", what="bottom line")

    def check_menu_dialog(self, app, title, colour, top=5):
        """The file dialog a menu choice opens over its title screen; returns the screen."""
        app.wait_for(" Dateiauswahl ")
        rows = self.screen(app)
        self.check_title_screen(rows, title, colour)
        self.check_file_dialog(rows, top, 14)
        return rows

    def check_file_dialog(self, rows, top, left, listing=True):
        self.assert_window(rows, top, left, 16, 31, "brown", "green", style=4, what="file dialog")
        title_col = left + 8
        self.assert_text(rows, top, title_col, " Dateiauswahl ", "black", "brown",
                         what="dialog title")
        self.assert_text(rows, top + 3, left + 1, "▀" * 29, "brown", "green", what="dialog rule")
        directory = rows[top][left:left + 29]
        self.assertIn(":\\", "".join(c.char for c in directory), "directory line")
        self.assertTrue(all((c.fg, c.bg) == (self.slot("brightWhite"), self.slot("green"))
                            for c in directory if c.char != " "), "directory colours")
        if listing:
            self.assert_text(rows, top + 2, left + 1, "      Abbruch mit Esc        ",
                             "black", "white", what="cancel bar")
            self.assertEqual("".join(c.char for c in rows[top + 3][left + 8:left + 20]),
                             "[ Laufwerk ]")
        else:
            self.assert_text(rows, top + 2, left + 2, "Name:", "brightWhite", "green", what="name")
            self.assert_text(rows, top + 15, left + 5, " Mit Esc zur Auswahl ", "black", "brown",
                             what="name hint")

    def check_booking_screen(self, rows):
        self.assert_text(rows, 1, 1, "█", "red", "yellow", what="title bar")
        title = "".join(c.char for c in rows[0])
        self.assertIn(" S A L D I M O R A  V.1.5s", title)
        self.assert_text(rows, 1, title.index(" S A L D") + 1, " S A L D I M O R A  V.1.5s",
                         "brightWhite", "red", what="booking title")
        self.assert_text(rows, 2, 1, "▀" * 79, "yellow", "black", what="title edge")
        self.assert_window(rows, 3, 1, 5, 79, "white", "blue", shadow=0, what="header box")
        self.assert_text(rows, 4, 4, "Konto :", "brightWhite", "blue", what="header")
        self.assert_text(rows, 5, 2, "═" * 77, "white", "blue", what="header rule")
        self.assert_text(rows, 6, 4, "Seite:", "brightWhite", "blue", what="header")
        self.assert_text(rows, 6, 48, "Anfangsbestand:", "brightWhite", "blue", what="header")
        for row in (8, 9, 10, 16):
            self.assert_span(rows, row, 1, 79, "yellow", "black", what="table frame")
        self.assert_text(rows, 9, 2, "  Nr.", "yellow", "black", what="table heading")
        self.assert_window(rows, 17, 1, 7, 79, "white", "red", shadow=0, what="entry box")
        self.assert_span(rows, 24, 1, 79, "brightWhite", "green", what="status line")
        for row in range(1, 26):
            self.assertEqual(rows[row - 1][79].bg, 0, f"column 80 of row {row}")

    def check_marker(self, rows, row):
        self.assert_text(rows, row, 2, "[", "white", "black", what="marker bracket")
        self.assert_text(rows, row, 3, "+/-", "white", "black", blink=True, what="marker")
        self.assert_text(rows, row, 6, "]", "white", "black", what="marker bracket")

    def check_booking_line(self, rows, row, line, balance_slot):
        self.assertEqual("".join(c.char for c in rows[row - 1][:79]), line)
        fields = ((8, 17), (20, 29), (47, 48), (52, 78))
        for first, last in fields if line[1] == "[" else ((2, 6),) + fields:
            self.assert_span(rows, row, first, last, "white", "black", what="table field")
        self.assert_span(rows, row, 32, 42, balance_slot, "black", what="balance")
        for col in (7, 19, 31, 44, 50):
            self.assert_span(rows, row, col, col, "yellow", "black", what="table separator")

    def save_from_editor(self, app):
        app.press("Escape")
        app.wait_for("Esc = Zurück zum buchen            S = Speichern", row=24)
        rows = self.screen(app)
        self.assert_span(rows, 24, 1, 79, "brightWhite", "green", what="leaving prompt")
        app.type("s")
        app.wait_for(" Mit Esc zur Auswahl ")
        rows = self.screen(app)
        self.check_file_dialog(rows, 4, 4, listing=False)

    def check_overwrite_question(self, app):
        app.wait_for("ist schon vorhanden.")
        rows = self.screen(app)
        self.assert_window(rows, 14, 14, 9, 51, "brightWhite", "magenta", what="overwrite")
        self.assert_text(rows, 20, 28, "überschreiben ?  [J/N]", "brightWhite", "magenta",
                         what="overwrite question")

    # --- the journeys -----------------------------------------------------------------------

    def test_1_new_month_from_scratch_then_end(self):
        app = self.run_app()
        self.check_main_menu(self.main_menu(app))

        app.type("1")
        app.wait_for("Vormonats laden.")
        rows = self.screen(app)
        self.check_title_screen(rows, "Vormonat auswählen", "blue")
        self.assert_window(rows, 8, 20, 9, 40, "brightWhite", "magenta", what="carry-over question")
        self.assert_text(rows, 14, 38, "[J/N]", "brightWhite", "magenta", what="question")
        app.type("n")

        app.wait_for("Anfangsbestand:", row=6)
        self.check_booking_screen(self.screen(app))
        app.type("Haushalt")
        app.press("Enter")
        app.type("1")
        app.press("Enter")
        app.press("Escape")
        app.type("05")
        app.press("Enter")
        app.press("Escape")
        app.type("1994")
        app.press("Enter")
        app.wait_for("Drücken Sie die Plus oder die Minustaste", row=24)
        rows = self.screen(app)
        self.assert_text(rows, 24, 21, "Drücken Sie die Plus oder die Minustaste",
                         "brightWhite", "green", what="sign prompt")
        self.assert_text(rows, 6, 66, "[+/-]", "brightWhite", "blue", what="sign marker")
        app.type("-500")
        app.press("Enter")
        app.wait_for(STATUS_TEXT, row=24)
        rows = self.screen(app)
        self.assert_text(rows, 4, 12, "Haushalt", "brightWhite", "blue", what="account")
        self.assert_text(rows, 6, 23, "Mai", "brightWhite", "blue", what="month")
        self.assert_text(rows, 6, 63, "      -5.00 ", "lightRed", "black", what="opening balance")
        self.assert_text(rows, 24, 28, STATUS_TEXT, "brightWhite", "green", what="status")
        self.check_marker(rows, 11)

        # An income lifts the balance above 0, an expense takes it below again.
        for sign, cents, day, text in (("+", "1000", "7", "Lohn"), ("-", "600", "8", "Brot")):
            book(app, sign, cents, day, text)
        rows = self.screen(app)
        self.check_booking_line(rows, 11, table_line(1, "10.00", "", "5.00", 7, "Lohn"), "white")
        self.check_booking_line(rows, 12, table_line(2, "", "6.00", "-1.00", 8, "Brot"),
                                "lightRed")
        self.check_marker(rows, 13)
        self.assert_text(rows, 6, 10, "   1", "brightWhite", "blue", what="page indicator")

        self.save_from_editor(app)
        app.type("MAI94")
        app.press("Enter")
        self.check_main_menu(self.main_menu(app))
        self.assertEqual(app.host_file("MAI94.SAL"), month_file(
            "Haushalt", 1, "Mai", "1994", -500, [(1000, 7, "Lohn"), (-600, 8, "Brot")]))
        self.end_program(app)

    def test_1_new_month_carried_over(self):
        april = month_file("Giro", 2, "April", "1994", 10000,
                           [(2345, 3, "Lohn"), (-1000, 9, "Miete")])
        app = self.run_app({"APR94.SAL": april})
        self.main_menu(app)
        app.type("1")
        app.wait_for("[J/N]")
        app.type("j")
        rows = self.check_menu_dialog(app, "Vormonat auswählen", "blue")
        self.assert_text(rows, 9, 22, " [ Laufwerk ] ", "black", "white", what="selection bar")
        self.assert_text(rows, 10, 23, "APR94   .SAL", "brightWhite", "green", what="list entry")
        self.assert_text(rows, 20, 16, " wählen mit ↑ ↓  und Enter ", "black", "brown",
                         what="list hint")
        self.choose(app, 5, 14, "APR94   .SAL")

        app.wait_for(STATUS_TEXT, row=24)
        rows = self.screen(app)
        self.check_booking_screen(rows)
        self.assert_text(rows, 4, 12, "Giro", "brightWhite", "blue", what="account")
        self.assert_text(rows, 6, 10, "   3", "brightWhite", "blue", what="first page")
        self.assert_text(rows, 6, 23, "Mai", "brightWhite", "blue", what="month")
        self.assert_text(rows, 6, 40, "1994", "brightWhite", "blue", what="year")
        self.assert_text(rows, 6, 63, "     113.45 ", "brightWhite", "blue", what="carried balance")
        self.check_marker(rows, 11)

        self.save_from_editor(app)
        self.assertEqual(app.row(6)[11:20], "APR94.SAL", "the last file is offered")
        app.type("MAI94")                        # typed over the offered name: MAI94.SAL
        app.press("Enter")
        self.main_menu(app)
        self.assertEqual(app.host_file("MAI94.SAL"),
                         month_file("Giro", 3, "Mai", "1994", 11345, []))
        self.assertEqual(app.host_file("APR94.SAL"), april)
        self.end_program(app)

    def test_2_open_refuse_delete_and_overwrite(self):
        opening = 99_900_000
        bookings = [(100, 2, "Zinsen"), (-50_000, 5, "Miete")]
        app = self.run_app({"JUNI94.SAL": month_file("Giro", 4, "Juni", "1994", opening, bookings)})
        self.main_menu(app)
        app.type("2")
        self.check_menu_dialog(app, "Vorhandenen Monat laden", "blue")
        self.choose(app, 5, 14, "JUNI94  .SAL")
        app.wait_for(STATUS_TEXT, row=24)
        rows = self.screen(app)
        self.check_booking_screen(rows)
        self.assert_text(rows, 6, 63, " 999,000.00 ", "brightWhite", "blue", what="opening balance")

        # An income that would carry the balance past 999,999.99 is refused.
        app.type("+1000000")
        app.press("Enter")
        app.wait_for("Diese Buchung kann nicht durchgeführt werden, weil sonst")
        rows = self.screen(app)
        closing = opening + sum(amount for amount, _, _ in bookings)
        excess = closing + 1_000_000 - 99_999_999
        self.assert_window(rows, 16, 11, 8, 60, "cyan", "black", what="refusal")
        self.assert_text(rows, 17, 13, "Diese Buchung kann nicht durchgeführt werden, weil sonst",
                         "brightWhite", "black", what="refusal text")
        self.assertEqual(app.row(19)[11:69].strip(), "der Bestand", "the booking is the last one")
        self.assertIn(f"um den Betrag von {excess // 100}.{excess % 100:02d} zu Groß werden "
                      "würde.",
                      "".join(c.char for c in rows[20]))
        self.assert_text(rows, 23, 33, " weiter mit Esc ", "black", "cyan", what="refusal hint")
        self.assert_text(rows, 11, 2, "   3 ", "lightRed", "black", blink=True,
                         what="refused number")
        app.press("Escape")
        app.wait_for(STATUS_TEXT, row=24)
        self.assertNotIn("Diese Buchung", app.text())
        self.check_booking_screen(self.screen(app))  # the window gave back what it covered

        # Back to the last booking and delete it.
        app.press("Up")
        app.wait_for("Miete", row=11)
        rows = self.screen(app)
        self.check_booking_line(rows, 11,
                                table_line("[+/-]", "", "500.00", "998,501.00", 5, "Miete"),
                                "white")
        self.check_marker(rows, 11)
        self.assert_text(rows, 6, 10, "   4", "brightWhite", "blue", what="page indicator")
        app.press("DC")
        app.wait_for("Wollen Sie diese Buchung wirklich löschen ?")
        rows = self.screen(app)
        self.assert_window(rows, 16, 11, 4, 60, "cyan", "black", what="delete question")
        self.assert_text(rows, 19, 36, " Ja / Nein ", "black", "cyan", what="delete answer")
        app.type("j")
        app.wait_for(STATUS_TEXT, row=24)
        self.assertNotIn("Miete", app.text())
        self.check_marker(self.screen(app), 11)

        # Saving under the opened name asks first; "n" brings the dialog back, "j" replaces.
        self.save_from_editor(app)
        self.assertEqual(app.row(6)[11:21], "JUNI94.SAL", "the opened file is offered")
        app.press("Enter")
        self.check_overwrite_question(app)
        app.type("n")
        app.wait_for(" Mit Esc zur Auswahl ")
        app.settle()
        app.press("Enter")
        self.check_overwrite_question(app)
        app.type("j")
        self.main_menu(app)
        self.assertEqual(app.host_file("JUNI94.SAL"),
                         month_file("Giro", 4, "Juni", "1994", opening, bookings[:1]))
        self.end_program(app)

    def test_3_print_to_a_printer_file(self):
        month = month_file("Haushalt", 3, "Mai", "1993", 900, [(1234, 4, "Lohn"), (-50, 5, "Brot")])
        spool = tempfile.TemporaryDirectory(prefix="saldimora-printer-")
        self.addCleanup(spool.cleanup)
        printed = Path(spool.name) / "drucker.prn"
        app = self.run_app({"MAI93.SAL": month}, args=["--printer", str(printed)])
        self.main_menu(app)
        app.type("3")
        self.check_menu_dialog(app, "Saldimora ausdrucken", "red")
        self.choose(app, 5, 14, "MAI93   .SAL")

        app.wait_for("Bitte geben Sie den oberen Rand ein.")
        rows = self.screen(app)
        self.assert_window(rows, 8, 15, 5, 50, "brightWhite", "magenta", what="margin window")
        self.assert_text(rows, 10, 19, "Bitte geben Sie den oberen Rand ein.", "brightWhite",
                         "magenta", what="margin prompt")
        self.assert_span(rows, 10, 56, 58, "brightWhite", "black", what="margin field")
        app.type("2")
        app.press("Enter")
        self.check_main_menu(self.main_menu(app))
        app.wait_until(lambda: printed.exists() and printed.read_bytes().endswith(b"\x1b@"),
                       what="the statement in the printer file")
        statement = printed.read_bytes().decode("cp437")
        self.assertTrue(statement.startswith("\r\n\r\n      \x0eKontoabrechnung  Mai 1993\r\n"))
        self.assertIn("Konto: Haushalt", statement)
        self.assertIn("        2 │  5 │          │     0.50 │     20.84 │ Brot\r\n",
                      statement)
        self.assertIn("Endbestand: 20.84", statement)
        self.assertEqual(app.host_file("MAI93.SAL"), month)
        app.type("5")
        self.assertEqual(app.wait_exit(), 0)
        self.assertTrue(app.host_file("SALDI15.INF").endswith(b"\r\n2\r\n"), "margin kept")

    def test_3_waiting_window_while_the_printer_is_busy(self):
        month = month_file("Haushalt", 3, "Mai", "1993", 900, [(1234, 4, "Lohn")])
        spool = tempfile.TemporaryDirectory(prefix="saldimora-printer-")
        self.addCleanup(spool.cleanup)
        printed = Path(spool.name) / "drucker.prn"
        # The printer command takes its time, so the job stays open while the window shows.
        app = self.run_app({"MAI93.SAL": month},
                           args=["--printer", f"|sleep 1; cat > '{printed}'"])
        self.main_menu(app)
        app.type("3")
        self.choose(app, 5, 14, "MAI93   .SAL")
        app.wait_for("Bitte geben Sie den oberen Rand ein.")
        app.press("Enter")
        app.wait_for("Bitte warten es wird gedruckt", row=12)
        rows = app.styled_rows()
        self.assert_window(rows, 10, 15, 5, 50, "yellow", "black", what="waiting window")
        self.assert_text(rows, 12, 26, "Bitte warten es wird gedruckt", "yellow", "black",
                         what="waiting text")
        self.check_main_menu(self.main_menu(app))
        self.assertIn(b"Konto: Haushalt", printed.read_bytes())

    def test_4_delete_keep_and_fail(self):
        app = self.run_app({"ALT.SAL": b"alt\r\n", "WEG.TXT": b"weg\r\n"})
        self.main_menu(app)
        app.type("4")
        self.check_menu_dialog(app, "Datei löschen", "red", top=4)

        def question(name):
            app.wait_for("wirklich löschen ?")
            rows = self.screen(app)
            self.assert_window(rows, 7, 20, 11, 40, "white", "red", what="delete question")
            self.assert_text(rows, 9, 30, "Wollen Sie die Datei", "yellow", "red", what="question")
            self.assert_text(rows, 13, 31, "wirklich löschen ?", "yellow", "red", what="question")
            self.assert_text(rows, 11, 35, f"C:\\{name}", "brightWhite", "red", what="path")
            self.assert_text(rows, 17, 34, " Ja / Nein ", "brightWhite", "black", what="answers")

        # "n" keeps the file, "j" removes it; the dialog comes back after both.
        self.choose(app, 4, 14, "WEG     .TXT")
        question("WEG.TXT")
        app.type("n")
        app.wait_for(" Dateiauswahl ")
        self.assertTrue(app.host_path("WEG.TXT").exists())
        self.choose(app, 4, 14, "WEG     .TXT")
        question("WEG.TXT")
        app.type("j")
        app.wait_for(" Dateiauswahl ")
        app.wait_until(lambda: not app.host_path("WEG.TXT").exists(), what="WEG.TXT deleted")

        # A file that vanished after it was listed cannot be deleted: the error window.
        self.choose(app, 4, 14, "ALT     .SAL")
        question("ALT.SAL")
        app.host_path("ALT.SAL").unlink()
        app.type("j")
        app.wait_for("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER", row=23)
        rows = self.screen(app)
        self.assert_window(rows, 22, 1, 3, 79, "brightWhite", "red", shadow=0, blink=True,
                           what="error window")
        self.assert_text(rows, 23, 12, "Falscher Dateiname oder Laufwerksfehler weiter mit ENTER",
                         "brightWhite", "red", blink=True, what="error text")
        app.type("j")                            # only Enter closes it
        app.press("Escape")
        app.settle()
        self.assertIn("Falscher Dateiname", app.row(23))
        app.press("Enter")
        app.wait_for(" Dateiauswahl ")
        self.check_title_screen(self.screen(app), "Datei löschen", "red")
        app.press("Escape")
        self.main_menu(app)
        self.assertTrue(app.host_path("SALDI15.INF").exists())
        self.end_program(app)


class ColourSchemeJourneys(SchemeJourneys, unittest.TestCase):
    is_colour = True
    palette = COLOUR


class MonochromeSchemeJourneys(SchemeJourneys, unittest.TestCase):
    is_colour = False
    palette = MONOCHROME


if __name__ == "__main__":
    unittest.main()
