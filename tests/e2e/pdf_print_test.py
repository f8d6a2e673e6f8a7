"""Journeys for the PDF printer and for a printer that does not answer.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/pdf_print_test.py
"""

import os
import pty
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (Saldimora, binary, book, configuration, open_month, pdf_info,  # noqa: E402
                     pdf_text, save_under_the_same_name)

MONTH = (
    b"Haushalt\r\n 3 \r\nM\x84rz\r\n1993\r\n 900 \r\n"
    b" 1234 \r\n 2134 \r\n 4 \r\nLohn\r\n"
    b"-50 \r\n 2084 \r\n 5 \r\nBr\x94tchen\r\n"
)

# The statement of MONTH as pdftotext gives it back, with the blanks between words made one.
LINES = [
    "Kontoabrechnung März 1993",
    "═" * 73,
    "Konto: Haushalt Seite: 3",
    "Anfangsbestand: 9.00",
    "─" * 73,
    "Nr.│Dat.│ Einnahmen│ Ausgaben │ Bestand │ Text",
    "─" * 73,
    "1 │ 4 │ 12.34 │ │ 21.34 │ Lohn",
    "2 │ 5 │ │ 0.50 │ 20.84 │ Brötchen",
    "─" * 73,
    "│ Einnahmen: 12.34 │ Ausgaben: 0.50 │ Endbestand: 20.84",
    "═" * 73,
    "Kette: keine",  # the month was never saved by the program: it has no log
]


def words(line):
    return " ".join(line.split())


def pdf_lines(path):
    text = pdf_text(path)
    return [words(line) for line in text.replace("\f", "\n").splitlines() if line.strip()]


def gone(pid):
    """True when the process has ended (a zombie counts as ended)."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return True
    return stat[stat.rfind(")") + 2] == "Z"


class PdfPrintJourneys(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="saldimora-pdf-")
        self.tmp = Path(self._tmp.name)
        self.drive = self.tmp / "c"
        self.drive.mkdir()
        (self.drive / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
        (self.drive / "MAI93.SAL").write_bytes(MONTH)

    def tearDown(self):
        self._tmp.cleanup()

    def print_from_menu(self, app, margin="0"):
        app.wait_for("3 = Saldimora ausdrucken", row=18)
        app.type("3")
        app.wait_for("Dateiauswahl")
        app.press("Down", "Enter")  # past "[ Laufwerk ]" to MAI93.SAL
        app.wait_for("Bitte geben Sie den oberen Rand ein.")
        app.type(margin)
        app.press("Enter")

    def assert_statement_pdf(self, path):
        self.assertEqual(pdf_lines(path), LINES)
        info = pdf_info(path)
        self.assertEqual(info["Title"], "Kontoabrechnung März 1993")
        self.assertEqual(info["Pages"], "1")
        self.assertIn("(A4)", info["Page size"])
        self.assertTrue(info.get("CreationDate"))

    def test_menu_key_3_prints_to_a_pdf_file_and_through_a_command(self):
        out = self.tmp / "Auszug.PDF"
        piped = self.tmp / "piped.pdf"
        for destination, result in ((str(out), out), (f"pdf|cat > '{piped}'", piped)):
            with self.subTest(destination=destination), \
                    Saldimora(drive=self.drive, args=["--printer", destination]) as app:
                self.print_from_menu(app)
                app.wait_for("3 = Saldimora ausdrucken", row=18)
                app.wait_until(lambda: result.exists() and result.stat().st_size > 0,
                               what="the PDF")
                app.type("5")
                self.assertEqual(app.wait_exit(), 0)
            self.assert_statement_pdf(result)
        # Only the PDF itself is left in its folder: no temporary file beside it.
        self.assertEqual(sorted(p.name for p in self.tmp.iterdir()),
                         ["Auszug.PDF", "c", "piped.pdf"])

    def test_a_saved_month_prints_the_head_of_its_log_from_the_menu_and_the_command(self):
        out = self.tmp / "Auszug.PDF"
        with Saldimora(drive=self.drive, args=["--printer", str(out)]) as app:
            open_month(app, 1)
            app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
            book(app, "+", "100", "6", "Zinsen")
            save_under_the_same_name(app)
            head = (self.drive / "MAI93.LOG").read_text().splitlines()[-1]
            head = head[head.rindex('"hash":"') + 8:][:16]
            self.print_from_menu(app)
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.wait_until(lambda: out.exists() and out.stat().st_size > 0, what="the PDF")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(pdf_lines(out)[-1], "Kette: " + head)
        out.unlink()
        run = subprocess.run([str(binary()), "--drive", f"C={self.drive}", "--printer", str(out),
                              "--print", "MAI93.SAL"], cwd=self.drive, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(pdf_lines(out)[-1], "Kette: " + head)

    def test_fifo_nobody_reads_ends_with_error_24_within_the_time_out(self):
        fifo = self.tmp / "lp0"
        os.mkfifo(fifo)
        configuration_before = (self.drive / "SALDI15.INF").read_bytes()
        with Saldimora(drive=self.drive, args=["--printer", str(fifo)],
                       env={"SALDIMORA_PRINTER_TIMEOUT": "2"}) as app:
            pid = app.pid()
            self.print_from_menu(app, margin="1")
            started = time.monotonic()
            app.wait_for("Bitte warten es wird gedruckt")
            status = app.wait_exit(timeout=6)
            took = time.monotonic() - started
            self.assertNotEqual(status, 0)
            self.assertGreaterEqual(took, 1.5)
            self.assertLess(took, 5)
            self.assertIn("System Fehler 24", app.text())
            self.assertFalse(app.alternate_screen())
            self.assertTrue(app.cursor()[2], "the cursor is shown again")
            self.assertIn("icanon", app.terminal_modes().split())
            self.assertTrue(gone(pid))
        self.assertEqual((self.drive / "SALDI15.INF").read_bytes(), configuration_before)

    def test_command_that_takes_the_job_but_never_ends_is_ended_with_its_group(self):
        pids = self.tmp / "pids"
        command = f"pdf|echo $$ >> '{pids}'; sleep 1000 & echo $! >> '{pids}'; wait"
        with Saldimora(drive=self.drive, args=["--printer", command],
                       env={"SALDIMORA_PRINTER_TIMEOUT": "2"}) as app:
            pid = app.pid()
            self.print_from_menu(app)
            app.wait_until(lambda: pids.exists() and len(pids.read_text().split()) == 2,
                           what="the command running")
            self.assertEqual(app.wait_exit(timeout=6), 1)
            self.assertIn("System Fehler 24", app.text())
            self.assertTrue(gone(pid))
        shell, child = (int(p) for p in pids.read_text().split())
        deadline = time.monotonic() + 2
        while not (gone(shell) and gone(child)) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(gone(shell) and gone(child), "nothing of the job is left running")

    def test_signal_during_a_job_ends_the_command_too(self):
        # Full screen (the terminal's handlers) and without a screen (the printer's own).
        for screen in (True, False):
            pids = self.tmp / f"pids-{screen}"
            command = f"|echo $$ > '{pids}'; exec sleep 1000"
            with self.subTest(screen=screen):
                if screen:
                    with Saldimora(drive=self.drive, args=["--printer", command]) as app:
                        self.print_from_menu(app)
                        app.wait_until(lambda: pids.exists() and pids.read_text().strip(),
                                       what="the command running")
                        os.kill(app.pid(), signal.SIGTERM)
                        # Ended as from the key wait, not after the command's time-out.
                        self.assertEqual(app.wait_exit(timeout=3), 128 + signal.SIGTERM)
                        self.assertFalse(app.alternate_screen())
                else:
                    run = subprocess.Popen(
                        [str(binary()), "--drive", f"C={self.drive}", "--printer", command,
                         "--print", "MAI93.SAL"], cwd=self.drive, stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    deadline = time.monotonic() + 5
                    while not (pids.exists() and pids.read_text().strip()):
                        self.assertLess(time.monotonic(), deadline, "the command running")
                        time.sleep(0.02)
                    run.send_signal(signal.SIGTERM)
                    self.assertEqual(run.wait(timeout=5), -signal.SIGTERM)
                command_pid = int(pids.read_text())
                deadline = time.monotonic() + 2
                while not gone(command_pid) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertTrue(gone(command_pid))

    def test_print_option_writes_the_pdf_to_standard_output_but_not_to_a_terminal(self):
        out = self.tmp / "stdout.pdf"
        with open(out, "wb") as stdout:
            run = subprocess.run([str(binary()), "--drive", f"C={self.drive}", "--printer", "-",
                                  "--print", "MAI93.SAL"], cwd=self.drive,
                                 stdin=subprocess.DEVNULL, stdout=stdout,
                                 stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_statement_pdf(out)

        leader, follower = pty.openpty()
        try:
            refused = subprocess.run([str(binary()), "--drive", f"C={self.drive}", "--printer",
                                      "-", "--print", "MAI93.SAL"], cwd=self.drive,
                                     stdin=subprocess.DEVNULL, stdout=follower,
                                     stderr=subprocess.PIPE, timeout=10)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b"Terminal", refused.stderr)

    def test_default_without_lp_is_lpt1_pdf_in_the_start_directory(self):
        empty_path = self.tmp / "bin"
        empty_path.mkdir()
        env = dict(os.environ, PATH=str(empty_path))
        env.pop("SALDIMORA_PRINTER", None)
        run = subprocess.run([str(binary()), "--drive", f"C={self.drive}", "--print",
                              "MAI93.SAL"], cwd=self.drive, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=10)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_statement_pdf(self.drive / "LPT1.PDF")


if __name__ == "__main__":
    unittest.main()
