"""Files that are not what they seem, in the terminal: a named pipe under a month's name is the red
file error at once (also at start-up in place of STANDARD.FTS), and a save over a month that is a
symbolic link writes the file it points to, keeps the link and leaves the old month as .BAK beside
that file."""

import os
import tempfile
import unittest
from pathlib import Path

from harness import (Saldimora, book, configuration, entries, open_month,
                     save_under_the_same_name)

RED, BRIGHT_WHITE = 4, 15

MONTH = b"Haushalt\r\n 1 \r\nMai\r\n1993\r\n 10000 \r\n" b" 2000 \r\n 12000 \r\n 3 \r\nStart\r\n"


class SpecialFilesTest(unittest.TestCase):
    def test_pipe_chosen_in_the_dialog_is_the_file_error_at_once(self):
        app = Saldimora(files={"SALDI15.INF": configuration()})
        # Nobody ever writes into these pipes: a program that opened them would wait for good.
        os.mkfifo(app.drive / "PIPE.SAL")
        os.mkfifo(app.drive / "STANDARD.FTS")
        with app:
            open_month(app)  # past the drive entry to the only .SAL
            app.wait_for("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER", row=23,
                         timeout=2.0)
            cell = app.colours(23, 20)
            self.assertEqual((cell.fg, cell.bg, cell.blink), (BRIGHT_WHITE, RED, True))

            app.press("Enter")                  # back to the menu, the program alive
            app.wait_for("2 = Vorhandenen Monat bearbeiten", row=16)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertTrue(Path(app.drive / "PIPE.SAL").is_fifo())
            self.assertTrue(Path(app.drive / "STANDARD.FTS").is_fifo())

    def test_save_over_a_link_writes_its_target_and_keeps_the_old_month_beside_it(self):
        with tempfile.TemporaryDirectory(prefix="saldimora-e2e-archiv-") as elsewhere:
            target = Path(elsewhere) / "haushalt-mai93.sal"
            target.write_bytes(MONTH)
            app = Saldimora(files={"SALDI15.INF": configuration()})
            link = app.drive / "MAI93.SAL"
            link.symlink_to(target)
            with app:
                open_month(app)  # past the drive entry to the only .SAL
                app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
                self.assertIn("Haushalt", app.row(4))
                book(app, "+", "5000", "9", "Lohn")
                save_under_the_same_name(app)

                self.assertTrue(link.is_symlink(), "the link was replaced by a file")
                self.assertEqual(Path(os.readlink(link)), target)
                self.assertEqual(target.read_bytes(),
                                 MONTH + b" 5000 \r\n 17000 \r\n 9 \r\nLohn\r\n")
                self.assertEqual((Path(elsewhere) / "haushalt-mai93.bak").read_bytes(), MONTH)
                # The log beside the real file, not beside the link.
                self.assertEqual(entries(elsewhere),
                                 ["KASSE.KETTE", "haushalt-mai93.bak", "haushalt-mai93.log",
                                  "haushalt-mai93.sal"])
                self.assertEqual(entries(app.drive),
                                 ["MAI93.SAL", "SALDI15.INF"])
                app.type("5")
                self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
