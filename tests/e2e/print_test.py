"""Journeys for menu key 3 and for --print: the statement's bytes as they reach the printer.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/print_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import Saldimora, binary, configuration  # noqa: E402

MONTH = (
    b"Haushalt\r\n 3 \r\nMai\r\n1993\r\n 900 \r\n"
    b" 1234 \r\n 2134 \r\n 4 \r\nLohn\r\n"
    b"-50 \r\n 2084 \r\n 5 \r\nBrot\r\n"
    b" 0 \r\n 2084 \r\n 6 \r\nNull\r\n"
)

# The statement of MONTH for printer type 1 with one top-margin line, written as it reads.
DOUBLE = "      " + "═" * 73
SINGLE = "      " + "─" * 73
EXPECTED = (
    "\r\n"
    "      \x0eKontoabrechnung  Mai 1993\r\n"
    + DOUBLE + "\r\n"
    "      Konto: Haushalt                                                Seite: 3 \r\n"
    "      Anfangsbestand: 9.00\r\n"
    + SINGLE + "\r\n"
    "       Nr.│Dat.│ Einnahmen│ Ausgaben │  Bestand  │ Text\r\n"
    + SINGLE + "\r\n"
    "        1 │  4 │    12.34 │          │     21.34 │ Lohn\r\n"
    "\r\n"
    "        2 │  5 │          │     0.50 │     20.84 │ Brot\r\n"
    "\r\n"
    "        3 │  6 │          │          │     20.84 │ Null\r\n"
    + SINGLE + "\r\n"
    "      │ Einnahmen: 12.34       │ Ausgaben: 0.50        │ Endbestand: 20.84\r\n"
    + DOUBLE + "\f\x1b@"
).encode("cp437")


class PrintJourneys(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="saldimora-print-")
        self.drive = Path(self._tmp.name) / "c"
        self.drive.mkdir()
        (self.drive / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
        (self.drive / "MAI93.SAL").write_bytes(MONTH)
        self.out = Path(self._tmp.name) / "drucker.prn"

    def tearDown(self):
        self._tmp.cleanup()

    def print_without_screen(self, *extra, cwd=None):
        return subprocess.run(
            [str(binary()), "--drive", f"C={self.drive}", *extra],
            cwd=cwd or self.drive, stdin=subprocess.DEVNULL, capture_output=True, timeout=10,
        )

    def test_menu_key_3_prints_the_month_and_print_option_gives_the_same_bytes(self):
        with Saldimora(drive=self.drive, args=["--printer", str(self.out)]) as app:
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("3")
            app.wait_for("Dateiauswahl")
            app.press("Down", "Enter")  # past "[ Laufwerk ]" to MAI93.SAL
            app.wait_for("Bitte geben Sie den oberen Rand ein.")
            app.type("1")
            app.press("Enter")
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.wait_until(lambda: self.out.exists() and self.out.read_bytes() == EXPECTED,
                           what="the statement in the printer file")
            app.type("5")  # the margin reaches SALDI15.INF
            self.assertEqual(app.wait_exit(), 0)
        self.assertTrue((self.drive / "SALDI15.INF").read_bytes().endswith(b"\r\n1\r\n"))

        second = Path(self._tmp.name) / "zweiter.prn"
        run = self.print_without_screen("--printer", str(second), "--print", "MAI93.SAL")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(second.read_bytes(), EXPECTED)

    def test_print_option_through_a_command_and_its_failures(self):
        (self.drive / "SALDI15.INF").write_bytes(b"\r\n 1 \r\n 1 \r\n1\r\n")
        piped = Path(self._tmp.name) / "piped.prn"
        run = self.print_without_screen("--printer", f"|cat > '{piped}'",
                                        "--print", str(self.drive / "MAI93.SAL"),
                                        cwd=self.drive)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(piped.read_bytes(), EXPECTED)

        failing = self.print_without_screen("--printer", "|cat > /dev/null; exit 1",
                                            "--print", "MAI93.SAL")
        self.assertEqual(failing.returncode, 1)
        self.assertIn(b"57", failing.stderr)

        unreachable = self.print_without_screen("--printer", "/nonexistent/lp0",
                                                "--print", "MAI93.SAL")
        self.assertEqual(unreachable.returncode, 1)
        self.assertIn(b"System Fehler 24", unreachable.stderr)

    def test_print_option_needs_the_configuration_and_a_readable_month(self):
        missing = self.print_without_screen("--printer", str(self.out), "--print", "FEHLT.SAL")
        self.assertEqual(missing.returncode, 1)
        self.assertIn(b"FEHLT.SAL", missing.stderr)

        elsewhere = self.drive / "LEER"  # on the drive, but without a configuration
        elsewhere.mkdir()
        run = self.print_without_screen("--printer", str(self.out),
                                        "--print", str(self.drive / "MAI93.SAL"), cwd=elsewhere)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"SALDI15.INF", run.stderr)
        self.assertFalse(self.out.exists())

    def test_printer_that_does_not_respond_ends_the_run_and_leaves_the_configuration(self):
        configuration_before = (self.drive / "SALDI15.INF").read_bytes()
        with Saldimora(drive=self.drive, args=["--printer", "/nonexistent/lp0"]) as app:
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("3")
            app.wait_for("Dateiauswahl")
            app.press("Down", "Enter")
            app.wait_for("Bitte geben Sie den oberen Rand ein.")
            app.type("4")  # a margin that would reach SALDI15.INF at a normal end
            app.press("Enter")
            self.assertNotEqual(app.wait_exit(), 0)
            # The number is printed on the normal screen, after the terminal is given back.
            self.assertFalse(app.alternate_screen())
            self.assertTrue(app.cursor()[2], "the cursor is shown again")
            self.assertIn("icanon", app.terminal_modes().split())
            self.assertIn("System Fehler 24", app.text())
        self.assertEqual((self.drive / "SALDI15.INF").read_bytes(), configuration_before)
        self.assertEqual((self.drive / "MAI93.SAL").read_bytes(), MONTH)


if __name__ == "__main__":
    unittest.main()
