"""Menu key 4: walking through the file dialog and deleting files, in the real terminal."""

import unittest

from harness import Saldimora, configuration

# The delete dialog's window starts at row 4, column 14: list row n is screen row 7 + n, its
# entry text from column 23, the bar from column 22 to 35.
FIRST_LIST_ROW = 8
ENTRY_COL = 23
WHITE = 7


class DeleteFilesJourney(unittest.TestCase):
    def setUp(self):
        self.app = Saldimora(files={
            "SALDI15.INF": configuration(colour=True, printer=1),
            "KASSE.SAL": b"x",
            "BEHALT.TXT": b"x",
            "ARCHIV/ALT.SAL": b"x",
        })
        self.app.start()
        self.addCleanup(self.app.close)
        self.addCleanup(self.app.stop)
        self.app.wait_for("4 = Datei löschen")

    def entry(self, n):
        row = self.app.row(FIRST_LIST_ROW + n - 1)
        return row[ENTRY_COL - 1:ENTRY_COL - 1 + 12].rstrip()

    def bar_row(self):
        for n in range(1, 11):
            if self.app.colours(FIRST_LIST_ROW + n - 1, ENTRY_COL).bg == WHITE:
                return n
        return 0

    # The list drops keys typed while it redraws, so every key waits for its effect.
    def down_to(self, n):
        while self.bar_row() < n:
            before = self.bar_row()
            self.app.press("Down")
            self.app.wait_until(lambda: self.bar_row() == before + 1, what=f"bar on {before + 1}")

    def test_walk_delete_keep_and_cancel(self):
        app = self.app
        app.type("4")
        app.wait_for(" Dateiauswahl ")
        app.wait_for("Datei löschen")
        self.assertNotIn("5 = Ende", app.text())  # the title screen replaced the menu
        self.assertEqual(self.entry(1), "[ Laufwerk ]")
        self.assertEqual(self.entry(2), "ARCHIV\\")
        self.assertEqual(self.entry(4), "KASSE   .SAL")
        self.assertEqual(self.entry(5), "BEHALT  .TXT")

        # Into the subdirectory and back up again.
        self.down_to(2)
        app.press("Enter")
        app.wait_for("C:\\ARCHIV\\", row=5)
        self.assertEqual(self.entry(2), "..\\")
        self.assertEqual(self.entry(3), "ALT     .SAL")
        self.down_to(2)
        app.press("Enter")
        app.wait_until(lambda: self.entry(2) == "ARCHIV\\", what="back in C:\\")

        # "j" deletes.
        self.down_to(4)
        app.press("Enter")
        screen = app.wait_for("wirklich löschen ?")
        self.assertIn("C:\\KASSE.SAL", screen)
        app.type("j")
        app.wait_until(lambda: not (app.drive / "KASSE.SAL").exists(), what="KASSE.SAL deleted")
        app.wait_until(lambda: self.entry(4) == "BEHALT  .TXT", what="dialog again without it")

        # "n" keeps.
        self.down_to(4)
        app.press("Enter")
        app.wait_for("C:\\BEHALT.TXT")
        app.type("n")
        app.wait_until(lambda: "wirklich" not in app.text(), what="question gone")
        app.wait_for(" Dateiauswahl ")
        self.assertTrue((app.drive / "BEHALT.TXT").exists())

        # Esc ends the command at the main menu.
        app.press("Escape")
        app.wait_for("5 = Ende")
        self.assertNotIn("Dateiauswahl", app.text())
        app.type("5")
        self.assertEqual(app.wait_exit(), 0)
        self.assertTrue((app.drive / "ARCHIV" / "ALT.SAL").exists())


if __name__ == "__main__":
    unittest.main()
