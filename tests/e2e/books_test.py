"""The commands over month files: --export csv, --export journal and --summary through the built
binary, the journal checked by hledger and ledger, the CSV by Python's csv module.

The twelve months are written byte for byte as the program's month file writer writes them
(harness.month_file, the form the save journeys compare the program's own files against), so that
each month's bookings can be chosen to hit the journal's special cases.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/books_test.py
"""

import csv
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import configuration, month_file, run_command  # noqa: E402

MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]
FILES = ["JAN94.SAL", "FEB94.SAL", "MRZ94.SAL", "APR94.SAL", "MAI94.SAL", "JUN94.SAL",
         "JUL94.SAL", "AUG94.SAL", "SEP94.SAL", "OKT94.SAL", "NOV94.SAL", "DEZ94.SAL"]
DAYS_IN = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
ACCOUNT = "Haushalt"
# Texts that mean something in the journal syntax, and a control byte.
SPECIAL_TEXTS = ["Brot; Milch", "*wichtig", "(Quittung) Bäcker", "zwei  Blanks", " vorne",
                 "hinten ", "!Mahnung", "Esc \x1b[1m", "", "Größe \"XL\""]

HLEDGER = shutil.which("hledger")
LEDGER = shutil.which("ledger")
PEERS = "hledger and ledger are needed (Debian packages hledger and ledger; ./test.sh installs them)"


def cents(value: int) -> str:
    """Cents as the CSV writes them: decimal comma, no thousands separator."""
    sign = "-" if value < 0 else ""
    return f"{sign}{abs(value) // 100},{abs(value) % 100:02d}"


def year_of_bookings():
    """Twelve months of 1994 carried over from one to the next: (file, month, opening, bookings)."""
    rng = random.Random(1994)
    balance = 12345
    year = []
    specials = iter(SPECIAL_TEXTS)
    for index, name in enumerate(MONTHS):
        opening = balance
        bookings = []
        day = 1
        for n in range(rng.randint(4, 9)):
            amount = rng.choice([-1, 1]) * rng.randint(1, 250000)
            if balance + amount < -99999999:
                amount = -amount
            day = min(DAYS_IN[index], day + rng.randint(0, 5))
            text = next(specials, None) if n == 1 else None
            if text is None:
                text = rng.choice(["Lohn", "Miete", "Strom", "Bäckerei", "Zinsen"])
            bookings.append((amount, day, text))
            balance += amount
        year.append((FILES[index], name, opening, bookings))
    # Days the editor allows but the calendar does not: 0, 31 April, one going back.
    april = year[3][3]
    april[0] = (april[0][0], 0, april[0][2])
    april[2] = (april[2][0], 31, april[2][2])
    april[3] = (april[3][0], 2, april[3][2])
    return year


def journal_description(text: str) -> str:
    return text.replace(";", ",").strip(" ")


class BooksCommands(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="saldimora-books-")
        self.drive = Path(self._tmp.name) / "c"
        self.drive.mkdir()
        self.year = year_of_bookings()
        for name, month, opening, bookings in self.year:
            (self.drive / name).write_bytes(month_file(ACCOUNT, 1, month, "1994", opening, bookings))

    def tearDown(self):
        self._tmp.cleanup()

    def run_saldimora(self, *args, cwd=None, drive=None):
        return run_command(drive or self.drive, *args, cwd=cwd or self.drive)

    def alphabetical(self):
        """The files as a shell's *.SAL gives them: alphabetically, not by month."""
        return sorted(FILES)

    def peer(self, *command, journal: bytes):
        return subprocess.run(list(command), input=journal, capture_output=True, timeout=60)

    def summary_totals(self, stdout: bytes):
        lines = stdout.decode("utf-8").splitlines()
        total = next(line for line in lines if line.startswith("Summe"))
        income, expense = total.split()[-2:]
        # The Endbestand column; the Protokoll column follows it.
        closing = next(line for line in lines if line.startswith("DEZ94.SAL")).split()[7]
        return Decimal(income), Decimal(expense), Decimal(closing)

    @unittest.skipUnless(HLEDGER and LEDGER, PEERS)
    def test_journal_of_a_year_is_read_by_both_peers_with_the_summary_totals(self):
        exported = self.run_saldimora("--export", "journal", *self.alphabetical())
        self.assertEqual(exported.returncode, 0, exported.stderr)
        self.assertEqual(exported.stderr, b"")
        journal = exported.stdout

        for command in (["hledger", "-f", "-", "check"], ["hledger", "-f", "-", "bal", "-M"],
                        ["ledger", "-f", "-", "bal"]):
            with self.subTest(command=command):
                result = self.peer(*command, journal=journal)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
        monthly = self.peer("hledger", "-f", "-", "bal", "-M", journal=journal).stdout.decode()
        self.assertIn("Balance changes in 1994", monthly)
        header = next(line for line in monthly.splitlines() if "Jan" in line)
        self.assertEqual(header.split()[-12:], ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                                "Aug", "Sep", "Oct", "Nov", "Dec"])

        summary = self.run_saldimora("--summary", *self.alphabetical())
        self.assertEqual(summary.returncode, 0, summary.stdout.decode())
        self.assertIn("Alle Bestände stimmen.", summary.stdout.decode())
        income, expense, closing = self.summary_totals(summary.stdout)
        expected_income = sum(a for _, _, _, b in self.year for a, _, _ in b if a > 0)
        self.assertEqual(income, Decimal(expected_income) / 100)

        balances = self.peer("hledger", "-f", "-", "bal", "-O", "csv", "--no-total",
                             journal=journal).stdout.decode()
        by_account = {row[0]: Decimal(row[1]) for row in csv.reader(io.StringIO(balances))
                      if row[0] != "account"}
        self.assertEqual(-by_account["Einnahmen"], income)
        self.assertEqual(by_account["Ausgaben"], expense)
        self.assertEqual(by_account[ACCOUNT], closing)

        ledger = self.peer("ledger", "-f", "-", "bal", "--flat", "--no-total", "--format",
                           "%(account)\t%(display_total)\n", journal=journal).stdout.decode()
        ledger_by_account = dict(line.split("\t") for line in ledger.splitlines())
        self.assertEqual(-Decimal(ledger_by_account["Einnahmen"]), income)
        self.assertEqual(Decimal(ledger_by_account["Ausgaben"]), expense)
        self.assertEqual(Decimal(ledger_by_account[ACCOUNT]), closing)

    @unittest.skipUnless(HLEDGER and LEDGER, PEERS)
    def test_both_peers_read_every_booking_text_and_number_back(self):
        journal = self.run_saldimora("--export", "journal", *FILES).stdout
        expected = [(f"1994-{m + 1:02d}", str(n), journal_description(text.replace("\x1b", "←")))
                    for m, (_, _, _, bookings) in enumerate(self.year)
                    for n, (_, _, text) in enumerate(bookings, 1)]

        printed = self.peer("hledger", "-f", "-", "print", "-O", "csv", journal=journal)
        rows = list(csv.DictReader(io.StringIO(printed.stdout.decode())))
        seen = [(r["date"][:7], r["code"], r["description"]) for r in rows
                if r["code"] and r["account"] == ACCOUNT]
        self.assertEqual(seen, expected)
        # Dates never go back, so both peers check the assertions in booking order.
        dates = [r["date"] for r in rows]
        self.assertEqual(dates, sorted(dates))
        self.assertIn("1994-04-01", dates)  # April's day 0 and the day before its first real day
        self.assertIn("Tag: 31", printed.stdout.decode())

        listed = self.peer("ledger", "-f", "-", "reg", ACCOUNT, "--empty", "--format",
                           "%(format_date(date, '%Y-%m'))\t%(code)\t%(payee)\n",
                           journal=journal).stdout.decode()
        ledger_rows = [line.split("\t") for line in listed.splitlines()]
        self.assertEqual([(d, c, p.replace("<Unspecified payee>", "")) for d, c, p in ledger_rows
                          if c], expected)

    @unittest.skipUnless(HLEDGER and LEDGER, PEERS)
    def test_one_wrong_stored_balance_fails_the_summary_and_both_peers(self):
        name, month, opening, bookings = self.year[6]
        good = month_file(ACCOUNT, 1, month, "1994", opening, bookings)
        lines = good.split(b"\r\n")
        # Line 5 is the opening balance; booking 3's balance is line 7 + 4 * 2 (0-based 14).
        lines[14] = (" " + str(int(lines[14]) + 1) + " ").encode()
        (self.drive / name).write_bytes(b"\r\n".join(lines))

        summary = self.run_saldimora("--summary", *FILES)
        self.assertEqual(summary.returncode, 1)
        self.assertIn("Fehler: JUL94.SAL, Buchung 3:", summary.stdout.decode())

        journal = self.run_saldimora("--export", "journal", *FILES)
        self.assertEqual(journal.returncode, 0, "the export itself does not judge")
        hledger = self.peer("hledger", "-f", "-", "check", journal=journal.stdout)
        self.assertNotEqual(hledger.returncode, 0)
        self.assertIn(b"balance assertion", hledger.stderr)
        ledger = self.peer("ledger", "-f", "-", "bal", journal=journal.stdout)
        self.assertNotEqual(ledger.returncode, 0)
        self.assertIn(b"Balance assertion", ledger.stderr)

    def test_csv_holds_every_booking_field_by_field(self):
        result = self.run_saldimora("--export", "csv", *self.alphabetical())
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline=""),
                               delimiter=";"))
        self.assertEqual(rows[0], ["Datei", "Konto", "Monat", "Jahr", "Nr", "Tag", "Datum",
                                   "Einnahme", "Ausgabe", "Bestand", "Text", "Beleg"])
        expected = []
        for m, (name, month, opening, bookings) in enumerate(self.year):
            balance = opening
            for n, (amount, day, text) in enumerate(bookings, 1):
                balance += amount
                real = 1 <= day <= DAYS_IN[m]
                expected.append([name, ACCOUNT, month, "1994", str(n), str(day),
                                 f"{day:02d}.{m + 1:02d}.1994" if real else "",
                                 cents(amount) if amount > 0 else "",
                                 cents(-amount) if amount < 0 else "", cents(balance), text,
                                 f"1994{m + 1:02d}-{n:03d}"])
        self.assertEqual(rows[1:], expected)
        self.assertTrue(result.stdout.endswith(b"\r\n"))

    def test_dos_names_aliases_and_host_paths_name_the_files(self):
        (self.drive / "DATEN").mkdir()
        shutil.move(str(self.drive / "MAI94.SAL"), str(self.drive / "DATEN" / "mai 94 lang.sal"))
        names = ["jan94.sal", "C:\\feb94.SAL", "../c/MRZ94.SAL", "c:apr94.sal",
                 "daten\\MAI94L~1.SAL", str(self.drive / "JUN94.SAL")]
        summary = self.run_saldimora("--summary", *names)
        self.assertEqual(summary.returncode, 0, summary.stdout.decode())
        table = summary.stdout.decode()
        for name, month in zip(names, MONTHS):
            self.assertRegex(table, f"\\n{re.escape(name)} +{month} +1994 ")
        host = self.run_saldimora("--summary", str(self.drive / "DATEN" / "mai 94 lang.sal"))
        self.assertEqual(host.returncode, 0, host.stderr.decode())
        self.assertIn("mai 94 lang.sal  Mai ", host.stdout.decode())

        (self.drive / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
        for name in ("mai94l~1.sal", "jun94.sal"):
            with self.subTest(name=name):
                out = Path(self._tmp.name) / "lpt.prn"
                cwd = self.drive / "DATEN" if "~" in name else self.drive
                if cwd != self.drive:
                    (cwd / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
                printed = self.run_saldimora("--printer", str(out), "--print", name, cwd=cwd)
                self.assertEqual(printed.returncode, 0, printed.stderr.decode())
                self.assertIn(b"Kontoabrechnung", out.read_bytes())
                out.unlink()

    def test_unreadable_files_are_named_escaped_and_the_rest_still_count(self):
        (self.drive / "\x1b]0;boese\x07.SAL").write_bytes(b"Konto\r\n 1 \r\nMai\r\n1994\r\n 9e99 \r\n")
        os.mkfifo(self.drive / "PIPE.SAL")
        (self.drive / "ALT.SAL").write_bytes(month_file(ACCOUNT, 1, "Floreal", "1994", 0,
                                                        [(5, 1, "x")]))
        args = ["\x1b]0;boese\x07.SAL", "PIPE.SAL", "FEHLT.SAL", "ALT.SAL", "JAN94.SAL"]

        summary = self.run_saldimora("--summary", *args)
        self.assertEqual(summary.returncode, 1)
        self.assertNotIn(b"\x1b", summary.stderr)
        self.assertNotIn(b"\x07", summary.stderr)
        self.assertIn(b"saldimora: \\x1B]0;boese\\x07.SAL: ist keine lesbare Monatsdatei\n",
                      summary.stderr)
        self.assertIn(b"saldimora: PIPE.SAL: ist keine gew\xc3\xb6hnliche Datei\n", summary.stderr)
        self.assertIn(b"saldimora: FEHLT.SAL: nicht gefunden\n", summary.stderr)
        table = summary.stdout.decode()
        self.assertLess(table.index("JAN94.SAL"), table.index("ALT.SAL"))  # unknown month last
        self.assertIn("Hinweis: ALT.SAL: Monat \"Floreal\"", table)

        csv_run = self.run_saldimora("--export", "csv", "ALT.SAL", "JAN94.SAL")
        self.assertEqual(csv_run.returncode, 0, csv_run.stderr)
        self.assertIn(b"\r\nALT.SAL;Haushalt;Floreal;1994;1;1;;0,05;;0,05;x;\r\n", csv_run.stdout)

        journal = self.run_saldimora("--export", "journal", "ALT.SAL", "JAN94.SAL")
        self.assertEqual(journal.returncode, 1)
        self.assertIn(b"ALT.SAL: Monat \"Floreal\" Jahr \"1994\" nicht erkennbar", journal.stderr)
        self.assertIn(b"; JAN94.SAL", journal.stdout)
        self.assertNotIn(b"ALT.SAL", journal.stdout)

    def test_wrong_usage_exits_2_and_messages_escape_control_bytes(self):
        missing = Path(self._tmp.name) / "fehlt\x1b[31m"
        cases = [
            (["--export", "xml", "JAN94.SAL"], b"xml"),
            (["--export", "csv"], b"--export"),
            (["--summary"], b"--summary"),
            (["--summary", "--export", "csv", "JAN94.SAL"], b"--summary"),
            (["--print", "JAN94.SAL", "--summary", "JAN94.SAL"], b"--print"),
            (["JAN94.SAL"], b"JAN94.SAL"),
            (["--bogus\x1b[2J"], b"--bogus\\x1B[2J"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                result = self.run_saldimora(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertIn(named, result.stderr)
        (self.drive / "SALDI15.INF").write_bytes(configuration(colour=True, printer=1))
        printed = self.run_saldimora("--printer", str(Path(self._tmp.name) / "lpt.prn"),
                                     "--print", "FEHLT\x1b]0;x\x07.SAL")
        self.assertEqual(printed.returncode, 1)  # nothing to print is a data failure
        self.assertIn(b"FEHLT\\x1B]0;x\\x07.SAL: nicht gefunden", printed.stderr)
        self.assertNotIn(b"\x1b", printed.stderr)

        result = self.run_saldimora("--summary", "JAN94.SAL", drive=missing)
        self.assertEqual(result.returncode, 2)
        self.assertIn(str(missing).replace("\x1b", "\\x1B").encode(), result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)


if __name__ == "__main__":
    unittest.main()
