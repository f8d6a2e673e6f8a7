"""Hostile and careless input through the built binary: names typed in UTF-8, months that the
journal peers read differently, commands short of memory, leftovers of killed runs, and the
smaller faults (the printer's are in hostile_printer_test.py). Each table starts with the case
that first showed the fault.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/hostile_input_test.py
"""

import csv
import io
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (ROOT, Saldimora, binary, configuration, entries, month_file,  # noqa: E402
                     pdf_info, pdf_text)
from hostile import TITLE, MONTHS, month, big_month, plain_environment, Folder  # noqa: E402


# --- 3. names as the dialog shows them ---------------------------------------------------------

class NamesTypedInUtf8(Folder):
    def test_dialog_names_work_on_the_command_line(self):
        for host, argument in (("märz94.sal", "MÄRZ94.SAL"),
                               ("Müller Kasse.SAL", "MÜLLER~1.SAL"),
                               ("Müller Kasse.SAL", "müller~1.sal"),
                               ("märz94.sal", "C:\\MÄRZ94.SAL")):
            with self.subTest(argument=argument):
                for old in self.drive.glob("*.[sS][aA][lL]"):
                    old.unlink()
                self.write(host, month())
                run = self.run_program("--summary", argument)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                self.assertIn(argument, run.stdout.decode())

    def test_name_that_code_page_437_cannot_hold_gets_a_clear_message(self):
        for argument in ("€URO.SAL".encode(), b"\xff\xfeX.SAL"):
            with self.subTest(argument=argument):
                run = subprocess.run([os.fsencode(binary()), b"--drive",
                                      f"C={self.drive}".encode(), b"--summary", argument],
                                     cwd=self.drive, env=plain_environment(),
                                     capture_output=True, timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertIn("Codepage 437", run.stderr.decode())


# --- 4. the journal read by both peers ------------------------------------------------------

class JournalForBothPeers(Folder):
    def peers(self, journal: bytes):
        hledger = subprocess.run(["hledger", "-f", "-", "check"], input=journal,
                                 capture_output=True)
        ledger = subprocess.run(["ledger", "-f", "-", "bal"], input=journal, capture_output=True)
        return hledger, ledger

    def test_blanks_in_the_account_name_are_cleaned_for_both_peers(self):
        for name in ("Haus\xa0 halt", "Haus \xa0halt", "Haus\xa0\xa0halt", "\xa0Kasse\xa0",
                     "Haus\t\xa0halt"):
            with self.subTest(name=name):
                self.write("MAI93.SAL", month(name=name))
                summary = self.run_program("--summary", "MAI93.SAL")
                self.assertEqual(summary.returncode, 0)
                journal = self.run_program("--export", "journal", "MAI93.SAL")
                self.assertEqual(journal.returncode, 0, journal.stderr)
                for peer in self.peers(journal.stdout):
                    self.assertEqual(peer.returncode, 0, peer.stderr.decode())

    def test_years_before_1400_are_a_data_error_for_the_journal(self):
        for year, said in (("1000", "vor 1400"), ("1", "nicht erkennbar"), ("1399", "vor 1400"),
                           ("1400", None)):
            accepted = said is None
            with self.subTest(year=year):
                self.write("ALT.SAL", month(year=year))
                journal = self.run_program("--export", "journal", "ALT.SAL")
                if accepted:
                    self.assertEqual(journal.returncode, 0, journal.stderr)
                    for peer in self.peers(journal.stdout):
                        self.assertEqual(peer.returncode, 0, peer.stderr.decode())
                else:
                    self.assertEqual(journal.returncode, 1)
                    self.assertIn("ALT.SAL", journal.stderr.decode())
                    self.assertIn(said, journal.stderr.decode())
                    self.assertNotIn(f"{int(year):04}-05", journal.stdout.decode())
                table = self.run_program("--export", "csv", "ALT.SAL")
                self.assertEqual(table.returncode, 0, table.stderr)
                rows = list(csv.DictReader(io.StringIO(table.stdout.decode()), delimiter=";"))
                self.assertEqual(len(rows), 2)
                self.assertEqual({r["Datum"] for r in rows},
                                 {"04.05.1400", "05.05.1400"} if accepted else {""})

    def test_a_file_given_twice_is_named_once_and_read_once(self):
        self.write("MAI93.SAL", month())
        self.write("Müller Kasse.SAL", month(name="Müller"))
        for names in (["MAI93.SAL", "MAI93.SAL"],
                      ["MAI93.SAL", str(self.drive / "MAI93.SAL")],
                      ["mai93.sal", "C:\\MAI93.SAL"],
                      ["MÜLLER~1.SAL", "Müller Kasse.SAL"]):
            with self.subTest(names=names):
                summary = self.run_program("--summary", *names)
                self.assertEqual(summary.returncode, 0, summary.stderr.decode())
                stderr = summary.stderr.decode()
                self.assertEqual(len(stderr.strip().splitlines()), 1, stderr)
                self.assertIn(names[1], stderr)
                rows = re.findall(r"^\S.* 1993 ", summary.stdout.decode(), re.M)
                self.assertEqual(len(rows), 1, summary.stdout.decode())
                journal = self.run_program("--export", "journal", *names)
                self.assertEqual(journal.returncode, 0, journal.stderr)
                self.assertEqual(len(journal.stderr.decode().strip().splitlines()), 1)
                for peer in self.peers(journal.stdout):
                    self.assertEqual(peer.returncode, 0, peer.stderr.decode())
                table = self.run_program("--export", "csv", *names)
                self.assertEqual(len(table.stdout.decode().strip().splitlines()), 3)


# --- 5. commands short of memory -----------------------------------------------------------

class CommandsShortOfMemory(Folder):
    def test_ten_thousand_empty_months_within_500_mb(self):
        names = []
        for i in range(10_000):
            names.append(f"M{i:05}.SAL")
            self.write(names[-1], month_file("Haushalt", 1, MONTHS[i % 12], str(1500 + i // 12),
                                             900, []))
        out, err = self.tmp / "summary.out", self.tmp / "summary.err"
        with open(out, "wb") as stdout, open(err, "wb") as stderr:
            run = subprocess.Popen(["prlimit", "--as=524288000",
                                    *self.command("--summary", *names)],
                                   cwd=self.drive, env=plain_environment(),
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
            _, status, usage = os.wait4(run.pid, 0)
            run.returncode = os.waitstatus_to_exitcode(status)
        # Memory is measured in the benchmarks; the figure is shown here for the record.
        print(f"\n  peak {usage.ru_maxrss / 1024:.1f} MB", file=sys.stderr)
        self.assertEqual(run.returncode, 0, err.read_bytes()[-300:])
        self.assertIn("Alle Bestände stimmen.", out.read_text())

    def test_internal_failure_is_a_message_and_status_1(self):
        full = month(bookings=[(100, 1, f"Buchung Nummer {i:03} mit Text") for i in range(999)])
        names = []
        for i in range(400):
            names.append(f"V{i:03}.SAL")
            self.write(names[-1], full)
        self.write("LONG.SAL", month(bookings=[(100, 1, "%03d " % i + "x" * 1500)
                                               for i in range(999)]))
        # 400 full months need more than 20 MiB however compactly they are kept; a statement is
        # drawn page by page, so only a limit below what printing needs at all makes it fail.
        books, printing = ("prlimit", "--data=20971520"), ("prlimit", "--data=5242880")
        for args, limit in ((("--summary", *names), books),
                            (("--export", "csv", *names), books),
                            (("--export", "journal", *names), books),
                            (("--printer", str(self.tmp / "long.pdf"), "--print", "LONG.SAL"),
                             printing)):
            with self.subTest(command=args[0]):
                run = self.run_program(*args, prefix=limit, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, capture_output=False,
                                       timeout=120)
                stderr = run.stderr.decode()
                self.assertEqual(run.returncode, 1, stderr[-300:])
                self.assertRegex(stderr, r"saldimora: .*Speicher")
                self.assertEqual(self.leftovers(), [])


# --- 7. leftovers ----------------------------------------------------------------------------

class Leftovers(Folder):
    def test_signals_during_a_pdf_print_leave_no_temporary_file(self):
        self.write("BIG.SAL", big_month())
        out = self.tmp / "Auszug.pdf"
        kills = [(sig, delay / 1000) for delay in range(0, 40, 3)
                 for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)][:40]
        for sig, delay in kills:
            run = subprocess.Popen(self.command("--printer", str(out), "--print", "BIG.SAL"),
                                   cwd=self.drive, env=plain_environment(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            time.sleep(delay)
            run.send_signal(sig)
            status = run.wait(timeout=30)
            self.assertIn(status, (0, -sig, 128 + sig))
            self.assertEqual(self.leftovers(), [], f"after {sig.name} at {delay * 1000:.0f} ms")

    def test_a_leftover_month_of_a_killed_save_is_offered_or_removed(self):
        complete = month(bookings=((500, 3, "gerettet"),))
        self.write(".saldimora-Ab12Cd", complete)
        self.write(".saldimora-Xy34Zw", complete[: len(complete) - 9])  # cut in the last text
        self.write(".saldimora-Qr56St", b"Haushalt\r\n 1 \r\n")  # cut in the header
        self.write("RETTNG01.SAL", month())  # taken: the next number is used
        # The killed saves noted their temporary files in the folder's journal.
        self.write(".saldimora-zwischendateien", b".saldimora-Ab12Cd\n.saldimora-Xy34Zw\n"
                   b".saldimora-Qr56St\n")
        with Saldimora(drive=self.drive) as app:
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            shown = app.text()
        self.assertEqual((self.drive / "RETTNG02.SAL").read_bytes(), complete)
        self.assertEqual((self.drive / "RETTNG01.SAL").read_bytes(), month())
        self.assertEqual([n for n in entries(self.drive) if n.startswith(".")],
                         [])
        self.assertIn("RETTNG02.SAL", shown)


# --- 8. smaller faults -----------------------------------------------------------------------

class SmallerFaults(Folder):
    def test_printer_time_out_below_one_millisecond_counts_as_one(self):
        self.write("MAI93.SAL", month())
        for value in ("0.0001", "1e9"):
            with self.subTest(value=value):
                out = self.tmp / "t.prn"
                out.unlink(missing_ok=True)
                run = self.run_program("--printer", str(out), "--print", "MAI93.SAL",
                                       env=plain_environment(SALDIMORA_PRINTER_TIMEOUT=value))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(b"Kontoabrechnung", out.read_bytes())

    def test_csv_escapes_controls_only_on_a_terminal_and_guards_formulas_on_request(self):
        self.write("MAI93.SAL", month(bookings=((100, 1, "\x1b]0;pwned\x07"), (-100, 2, "=1+1"),
                                                (100, 3, "@SUM(A1)"), (100, 4, "+49 Tel"),
                                                (-2000, 5, "-Miete"))))
        piped = self.run_program("--export", "csv", "MAI93.SAL")
        self.assertIn(b"\x1b]0;pwned\x07", piped.stdout)
        self.assertIn(b";=1+1", piped.stdout)
        safe = self.run_program("--export", "csv", "--csv-safe", "MAI93.SAL")
        self.assertEqual(safe.returncode, 0, safe.stderr)
        rows = list(csv.DictReader(io.StringIO(safe.stdout.decode()), delimiter=";"))
        self.assertEqual([r["Text"] for r in rows][1:],
                         ["'=1+1", "'@SUM(A1)", "'+49 Tel", "'-Miete"])
        self.assertEqual(rows[4]["Bestand"], "-9,00")  # a number stays a number
        self.assertEqual(rows[0]["Text"], "\x1b]0;pwned\x07")  # the rest as it is
        leader, follower = pty.openpty()
        try:
            shown = subprocess.run(self.command("--export", "csv", "MAI93.SAL"), cwd=self.drive,
                                   env=plain_environment(), stdin=subprocess.DEVNULL,
                                   stdout=follower, stderr=subprocess.PIPE, timeout=30)
            os.close(follower)
            follower = -1
            data = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                data += chunk
        finally:
            os.close(leader)
            if follower >= 0:
                os.close(follower)
        self.assertEqual(shown.returncode, 0)
        self.assertNotIn(b"\x1b", data)
        self.assertNotIn(b"\x07", data)
        self.assertIn(b"pwned", data)

    def test_too_large_and_too_deep_say_so(self):
        self.write("GROSS.SAL", month() + b" " * (4 * 1024 * 1024))
        run = self.run_program("--summary", "GROSS.SAL")
        self.assertEqual(run.returncode, 1)
        self.assertIn("zu groß", run.stderr.decode())
        self.assertIn("4 MiB", run.stderr.decode())
        parts = ["d" * 200] * 25
        deep = self.drive
        fd = os.open(deep, os.O_RDONLY)
        for part in parts:  # deeper than PATH_MAX: made step by step
            os.mkdir(part, dir_fd=fd)
            next_fd = os.open(part, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = next_fd
        os.close(fd)
        run = subprocess.run(self.command("--summary", "X.SAL"), env=plain_environment(),
                             cwd=self.drive, stdin=subprocess.DEVNULL, capture_output=True,
                             preexec_fn=lambda: [os.chdir(p) for p in parts], timeout=30)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("zu lang", run.stderr.decode())
        shutil.rmtree(self.drive / parts[0])

    def test_docs_agree_on_the_default_printer(self):
        for doc in ("docs/saldimora.1", "docs/BEDIENUNG.md", "README.md"):
            with self.subTest(doc=doc):
                text = (ROOT / doc).read_text()
                self.assertFalse("LPT1.PRN" in text, "the man page names LPT1.PRN")
                self.assertIn("LPT1.PDF", text)

    def test_job_title_reaches_lp_and_every_pdf_command(self):
        self.write("MAI93.SAL", month())
        bin_dir = self.tmp / "bin"
        bin_dir.mkdir()
        fake = bin_dir / "lp"
        fake.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{self.tmp}/lp.args'\n"
                        f"cat > '{self.tmp}/lp.pdf'\n")
        fake.chmod(0o755)
        env = plain_environment(PATH=f"{bin_dir}:{os.environ['PATH']}")
        for printer in (None, "pdf|lp -d TEST"):
            with self.subTest(printer=printer):
                args = ["--printer", printer] if printer else []
                run = self.run_program(*args, "--print", "MAI93.SAL", env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(f"-t\n{TITLE}\n", (self.tmp / "lp.args").read_text())
                self.assertEqual(pdf_info(self.tmp / "lp.pdf")["Title"], TITLE)
        run = self.run_program("--printer",
                               f"pdf|printf %s \"$SALDIMORA_JOB_TITLE\" > '{self.tmp}/title'; "
                               "cat > /dev/null", "--print", "MAI93.SAL", env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((self.tmp / "title").read_text(), TITLE)

    def test_texts_and_account_names_of_255_bytes_print_in_full(self):
        text = "".join(chr(ord("a") + i % 26) for i in range(250)) + "ENDE!"
        name = "".join(chr(ord("A") + i % 26) for i in range(250)) + "KONTO"
        self.write("LANG.SAL", month(name=name, bookings=((100, 1, text),)))
        for printer_type in (1, 2, 3):
            with self.subTest(printer_type=printer_type):
                (self.drive / "SALDI15.INF").write_bytes(configuration(printer=printer_type))
                out = self.tmp / f"lang{printer_type}.prn"
                run = self.run_program("--printer", str(out), "--print", "LANG.SAL")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(text.encode(), out.read_bytes())
                self.assertIn(name.encode(), out.read_bytes())
        out = self.tmp / "lang.pdf"
        run = self.run_program("--printer", str(out), "--print", "LANG.SAL")
        self.assertEqual(run.returncode, 0, run.stderr)
        joined = "".join(pdf_text(out).split())
        self.assertIn(text, joined)
        self.assertIn(name, joined)


if __name__ == "__main__":
    unittest.main()
