"""A failed write in the terminal: the folder of the month is removed behind the program's back
between the save dialog and the write. The red message shows, nothing is written, the month
stays in memory and is saved once the folder is back."""

import shutil
import tempfile
import unittest
from pathlib import Path

from harness import Saldimora, configuration, entries, save_as

RED, BRIGHT_WHITE = 4, 15

OLD_MONTH = b"Alt\r\n 1 \r\nMai\r\n1993\r\n 0 \r\n"


class WriteFaultsTest(unittest.TestCase):
    def test_folder_removed_before_the_write(self):
        with tempfile.TemporaryDirectory(prefix="saldimora-e2e-") as drive:
            folder = Path(drive) / "BUCH"
            folder.mkdir()
            (folder / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
            (folder / "MAI93.SAL").write_bytes(OLD_MONTH)
            with Saldimora(drive=drive, cwd=folder) as app:
                app.wait_for("5 = Ende")
                app.type("1")
                app.wait_for("[J/N]")
                app.type("n")
                app.wait_for("Anfangsbestand")
                for field in ("Kasse", "1", "05", "1994"):
                    app.type(field)
                    app.press("Enter")
                app.wait_for("Plus oder die Minustaste", row=24)
                app.type("+500")
                app.press("Enter")
                app.wait_for("Esc = Ende       F1 = Hilfe", row=24)

                save_as(app, "MAI93")
                app.wait_for("ist schon vorhanden.")
                shutil.rmtree(folder)
                app.type("j")

                app.wait_for("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER", row=23)
                cell = app.colours(23, 20)
                self.assertEqual((cell.fg, cell.bg, cell.blink), (BRIGHT_WHITE, RED, True))
                self.assertFalse(folder.exists(), "the failed write made the folder again")

                # The folder comes back empty; the month is still there to be saved.
                folder.mkdir()
                app.press("Enter")
                app.wait_for("Dateiauswahl")
                app.settle()
                app.press("Escape", "Escape")
                app.wait_for("S = Speichern", row=24)
                app.press("Escape")
                app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
                app.type("+250")
                app.press("Enter")
                app.type("7")
                app.press("Enter")
                app.type("Neu")
                app.press("Enter")
                app.wait_for("Neu")
                save_as(app, "MAI93")
                app.wait_for("5 = Ende")

                data = (folder / "MAI93.SAL").read_bytes()
                self.assertTrue(data.startswith(b"Kasse\r\n 1 \r\n"), data)
                self.assertTrue(data.endswith(b"\r\n 500 \r\n 250 \r\n 750 \r\n 7 \r\nNeu\r\n"), data)
                self.assertEqual(entries(folder),
                                 ["KASSE.KETTE", "MAI93.LOG", "MAI93.SAL"])
                app.type("5")
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(entries(folder),
                                 ["KASSE.KETTE", "MAI93.LOG", "MAI93.SAL", "SALDI15.INF"])


if __name__ == "__main__":
    unittest.main()
