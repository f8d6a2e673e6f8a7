"""The main screen in both colour schemes, and the menu's key handling."""

import datetime
import unittest

from harness import Saldimora, configuration

MENU = [
    (14, "1 = Neuen Monat anlegen"),
    (16, "2 = Vorhandenen Monat bearbeiten"),
    (18, "3 = Saldimora ausdrucken"),
    (20, "4 = Datei löschen"),
    (22, "5 = Ende"),
]

BLACK, BLUE, CYAN, RED, WHITE, YELLOW, BRIGHT_WHITE = 0, 1, 3, 4, 7, 14, 15


def configured(colour: bool) -> Saldimora:
    return Saldimora(files={"SALDI15.INF": configuration(colour=colour, printer=1)})


class MainScreenTest(unittest.TestCase):
    def check_texts(self, app):
        for row, text in MENU:
            self.assertEqual(app.row(row)[23:23 + len(text)], text, f"row {row}")
        title = app.row(1)
        self.assertEqual(title[1:7], "V.1.5s")
        today = datetime.date.today()
        # The date may have turned over between start and capture; accept either day.
        dates = {f"Datum: {d:%d.%m.%Y}" for d in (today, today - datetime.timedelta(days=1))}
        self.assertIn(title[62:79], dates)
        self.assertEqual(app.row(11), "▄" * 80)
        self.assertEqual(app.row(25), "─┼" * 40)

    def check_colours(self, app, expected):
        for (row, col), (fg, bg), what in expected:
            cell = app.colours(row, col)
            self.assertEqual((cell.fg, cell.bg), (fg, bg),
                             f"{what} at row {row}, column {col}: {cell}")

    def test_colour_scheme(self):
        with configured(colour=True) as app:
            app.wait_for("5 = Ende")
            app.settle()
            self.check_texts(app)
            self.check_colours(app, [
                ((1, 2), (BRIGHT_WHITE, BLUE), "title bar"),
                ((1, 70), (BRIGHT_WHITE, BLUE), "date"),
                ((3, 1), (RED, WHITE), "banner background"),
                ((11, 1), (BLACK, WHITE), "banner underline"),
                ((12, 1), (BLACK, CYAN), "grid"),
                ((13, 20), (YELLOW, BLUE), "menu box frame"),
                ((23, 59), (YELLOW, BLUE), "menu box frame corner"),
                ((14, 24), (BRIGHT_WHITE, BLUE), "menu entry"),
                ((22, 31), (BRIGHT_WHITE, BLUE), "menu entry end"),
            ])
            # The box casts a black shadow to the lower right.
            self.assertEqual(app.colours(14, 60).bg, BLACK)
            self.assertEqual(app.colours(24, 40).bg, BLACK)
            self.assertFalse(app.colours(14, 24).blink)

    def test_monochrome_scheme(self):
        with configured(colour=False) as app:
            app.wait_for("5 = Ende")
            app.settle()
            self.check_texts(app)
            self.check_colours(app, [
                ((1, 2), (BRIGHT_WHITE, BLACK), "title bar"),
                ((3, 1), (BLACK, WHITE), "banner background"),
                ((11, 1), (BLACK, WHITE), "banner underline"),
                ((12, 1), (BLACK, WHITE), "grid"),
                ((13, 20), (BRIGHT_WHITE, BLACK), "menu box frame"),
                ((14, 24), (BRIGHT_WHITE, BLACK), "menu entry"),
            ])

    def test_menu_ignores_other_keys(self):
        with configured(colour=True) as app:
            app.wait_for("5 = Ende")
            app.settle()
            before = app.settle()
            app.press("Escape", "Enter", "F1", "Up", "PageDown")
            app.type("x6 ä")
            self.assertEqual(app.settle(), before)
            self.assertIsNone(app.exited())
            self.assertFalse(app.cursor()[2], "the cursor stays hidden in the menu")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
