"""The cash count without the screen: --kassensturz counts a month file's till, writes the
count into its log (and the difference into the month when asked), prints the protocol, and
refuses what it must with nothing written."""

import contextlib
import datetime
import json
import os
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import binary, configuration, entries, month_file, pdf_text, run_command

# Days 3, 5, 5, 12 from 100,00: balances 125,00, 113,00, 163,00, 143,00.
MAI = month_file("Vereinskasse", 1, "Mai", "1994", 10000,
                 [(2500, 3, "Beitrag"), (-1200, 5, "Porto"), (5000, 5, "Spende"),
                  (-2000, 12, "Miete")])
MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]


def kinds(log: bytes) -> list:
    return [json.loads(line)["art"] for line in log.decode().splitlines()]


class Folder:
    """A folder as drive C: with the month MAI94.SAL and the settings."""

    def __init__(self, month=MAI):
        self._dir = tempfile.TemporaryDirectory(prefix="saldimora-count-")
        self.path = Path(self._dir.name)
        (self.path / "SALDI15.INF").write_bytes(configuration())
        (self.path / "MAI94.SAL").write_bytes(month)

    def count(self, *args, **options):
        return run_command(self.path, "--kassensturz", "MAI94.SAL", *args, **options)

    def verify(self):
        return run_command(self.path, "--verify", "MAI94.SAL")

    def bytes(self, name):
        return (self.path / name).read_bytes()

    def state(self):
        """Every file of the folder with its bytes."""
        return {name: self.bytes(name) for name in entries(self.path)}

    def close(self):
        self._dir.cleanup()


@contextlib.contextmanager
def folder(month=MAI):
    f = Folder(month)
    try:
        yield f
    finally:
        f.close()


class CashCountTest(unittest.TestCase):
    def assertClean(self, f):
        verified = f.verify()
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        self.assertIn(b"MAI94.SAL: in Ordnung", verified.stdout)

    def test_a_count_without_booking_is_logged_and_the_protocol_printed_on_stdout(self):
        with folder() as f:
            counted = f.count("--zaehlung", "100=1 20=2 0,50=4 0.01=3", "--gezaehlt-von", "Anna")
            self.assertEqual(counted.returncode, 0, counted.stderr)
            self.assertEqual(counted.stderr, b"")
            out = counted.stdout.decode()
            self.assertIn("Konto: Vereinskasse", out)
            self.assertIn("von Anna\n", out)
            self.assertRegex(out, r"\n +20 +2 +40,00\n")
            self.assertRegex(out, r"Ist \(gezählt\): +142,03\n")
            self.assertRegex(out, r"Soll \(Bestand am 12\.05\.1994\): +143,00\n")
            self.assertRegex(out, r"Differenz: +-0,97\n")
            self.assertIn("Gebucht: nichts\n", out)
            # A month without a log is taken over first, and named saved as it lies.
            self.assertEqual(kinds(f.bytes("MAI94.LOG")),
                             ["uebernommen", "kassensturz", "gespeichert"])
            record = json.loads(f.bytes("MAI94.LOG").decode().splitlines()[1])
            self.assertEqual((record["pos"], record["tag"], record["ist"], record["soll"]),
                             (4, 12, 14203, 14300))
            self.assertEqual(record["gezaehlt-von"], "Anna")
            self.assertEqual(f.bytes("MAI94.SAL"), MAI)
            self.assertNotIn("MAI94.BAK", entries(f.path))
            head = json.loads(f.bytes("MAI94.LOG").decode().splitlines()[-1])["hash"][:16]
            self.assertIn(f"Kette: {head}\n", out)
            self.assertClean(f)
            # A second count: the log knows the file, the count goes in alone.
            again = f.count("--zaehlung", "100=1", "--tag", "3")
            self.assertEqual(again.returncode, 0, again.stderr)
            self.assertRegex(again.stdout.decode(), r"Soll \(Bestand am 03\.05\.1994\): +125,00")
            self.assertEqual(kinds(f.bytes("MAI94.LOG"))[3:], ["kassensturz"])
            self.assertClean(f)

    def test_a_booked_difference_is_saved_the_programs_way(self):
        with folder() as f:
            # The booking's balance is Ist: the book balance of the day after the count.
            for booking, items, text, amount, balance, day, position in [
                    ("tageseinnahme", "100=2", "Tageseinnahme Zählung 1", 3700, 20000, 5, 4),
                    ("differenz", "100=1 20=2", "Kassendifferenz Zählung 2", -4000, 14000, 12,
                     6)]:
                with self.subTest(booking=booking):
                    before = f.bytes("MAI94.SAL")
                    args = ["--zaehlung", items, "--buchen", booking]
                    if booking == "tageseinnahme":
                        args += ["--tag", "5"]
                    counted = f.count(*args)
                    self.assertEqual(counted.returncode, 0, counted.stderr)
                    self.assertIn(f"Gebucht: {text}, ", counted.stdout.decode())
                    self.assertEqual(kinds(f.bytes("MAI94.LOG"))[-3:],
                                     ["kassensturz", "eingefuegt" if position < 6 else "gebucht",
                                      "gespeichert"])
                    lines = f.bytes("MAI94.SAL").decode("cp437").split("\r\n")
                    first = 5 + 4 * (position - 1)
                    self.assertEqual(lines[first:first + 4],
                                     [f" {amount} " if amount > 0 else f"-{-amount} ",
                                      f" {balance} ", f" {day} ", text])
                    self.assertEqual(f.bytes("MAI94.BAK"), before)
                    self.assertClean(f)

    def test_the_current_month_counts_today(self):
        today = datetime.date.today()
        month = month_file("Kasse", 1, MONTHS[today.month - 1], str(today.year), 5000,
                           [(100, 1, "Beitrag")])
        with folder(month) as f:
            counted = f.count("--zaehlung", "50=1")
            self.assertEqual(counted.returncode, 0, counted.stderr)
            self.assertIn(f"Soll (Bestand am {today:%d.%m.%Y}):", counted.stdout.decode())
            self.assertIn(f"Gezählt am {today:%d.%m.%Y} um ", counted.stdout.decode())

    def test_the_protocol_as_pdf_anchors_the_log(self):
        with folder() as f:
            counted = f.count("--zaehlung", "100=2", "--buchen", "differenz", "--gezaehlt-von",
                              "Anna", "--drucken", "--printer", "PROTOKOL.PDF")
            self.assertEqual(counted.returncode, 0, counted.stderr)
            text = pdf_text(f.path / "PROTOKOL.PDF")
            head = json.loads(f.bytes("MAI94.LOG").decode().splitlines()[-1])["hash"][:16]
            for shown in ["Zählprotokoll Mai 1994", "Konto: Vereinskasse", "Gezählt am ",
                          "500", "0,01", f"Kette: {head}", "Gezählt: Anna", "Zweite Person:",
                          "Gebucht: Kassendifferenz Zählung 1, 57,00 als Buchung 5 am 12."]:
                self.assertIn(shown, text)
            self.assertRegex(text, r"Ist \(gezählt\): +200,00")
            self.assertRegex(text, r"Soll \(Bestand am 12\.05\.1994\): +143,00")
            self.assertRegex(text, r"Differenz: +57,00")
            self.assertClean(f)

    def test_refusals_write_nothing(self):
        full = month_file("Kasse", 1, "Mai", "1994", 0, [(1, 1, "x")] * 999)
        unordered = month_file("Kasse", 1, "Mai", "1994", 0, [(100, 3, "a"), (100, 9, "b"),
                                                              (100, 5, "c")])
        cases = [
            # (what, month, arguments, exit status, message)
            ("unknown denomination", MAI, ["--zaehlung", "3=1"], 2,
             "--zaehlung: 3 ist kein Schein und keine Münze"),
            ("not a whole number", MAI, ["--zaehlung", "50=1,5"], 2,
             "--zaehlung: die Anzahl zu 50 ist keine ganze Zahl ab 0 (1,5)"),
            ("below 0", MAI, ["--zaehlung", "50=-1"], 2, "keine ganze Zahl ab 0 (-1)"),
            # Without --zaehlung the count screen opens; it needs a terminal, and asks itself
            # what to book and whether to print.
            ("no count and no terminal", MAI, [], 2, "die Zählmaske braucht ein Terminal"),
            ("booking asked without a count", MAI, ["--buchen", "differenz"], 2,
             "--buchen nur mit --zaehlung"),
            ("unknown booking", MAI, ["--zaehlung", "50=1", "--buchen", "bar"], 2,
             "--buchen kennt tageseinnahme und differenz, nicht bar"),
            ("day 0", MAI, ["--zaehlung", "50=1", "--tag", "0"], 2,
             "--tag erwartet einen Tag von 1 bis 31, nicht 0"),
            ("day 32", MAI, ["--zaehlung", "50=1", "--tag", "32"], 2, "nicht 32"),
            ("beyond the limit", MAI, ["--zaehlung", "500=2000"], 1,
             "MAI94.SAL: der gezählte Bestand liegt über der Grenze von 999.999,99, nicht gezählt"),
            ("a full month", full, ["--zaehlung", "50=1", "--buchen", "differenz"], 1,
             "der Monat hat schon 999 Buchungen"),
            ("takings of a shortfall", MAI, ["--zaehlung", "50=1", "--buchen", "tageseinnahme"],
             1, "als Tageseinnahme lässt sich nur ein Überschuss buchen (Differenz -93,00)"),
            ("takings of no difference", MAI,
             ["--zaehlung", "100=1 20=2 2=1 1=1", "--buchen", "tageseinnahme"], 1,
             "(Differenz 0,00)"),
            ("out of order", unordered, ["--zaehlung", "50=1", "--tag", "6"], 1,
             "die Buchungen stünden nicht mehr in der Reihenfolge der Tage"),
            ("no month file", None, ["--zaehlung", "50=1"], 1, "MAI94.SAL: nicht gefunden"),
            ("not a month file", b"\x00\x01kein Monat", ["--zaehlung", "50=1"], 1, "MAI94.SAL"),
            ("drucken without settings", MAI, ["--zaehlung", "50=1", "--drucken"], 1,
             "fehlt SALDI15.INF"),
            ("a PDF on standard output", MAI,
             ["--zaehlung", "50=1", "--drucken", "--printer", "-"], 2,
             "die Standardausgabe nimmt schon das Zählprotokoll"),
        ]
        for what, month, args, status, message in cases:
            with self.subTest(what), folder(month or MAI) as f:
                if month is None:
                    (f.path / "MAI94.SAL").unlink()
                if what == "drucken without settings":
                    (f.path / "SALDI15.INF").unlink()
                before = f.state()
                refused = f.count(*args)
                self.assertEqual(refused.returncode, status, refused.stderr)
                self.assertEqual(refused.stdout, b"")
                self.assertIn(message, refused.stderr.decode())
                self.assertEqual(refused.stderr.count(b"\n"), 1, refused.stderr)
                self.assertEqual(f.state(), before)

    def test_a_locked_month_is_not_counted(self):
        with folder() as f:
            self.assertEqual(f.count("--zaehlung", "50=1").returncode, 0)
            self.assertEqual(run_command(f.path, "--lock", "MAI94.SAL").returncode, 0)
            before = f.state()
            for args in (["--zaehlung", "50=1"], ["--zaehlung", "50=1", "--buchen", "differenz"]):
                with self.subTest(args=args):
                    refused = f.count(*args)
                    self.assertEqual(refused.returncode, 1)
                    self.assertEqual(refused.stderr.decode(),
                                     "saldimora: MAI94.SAL: der Monat ist festgeschrieben; gezählt "
                                     "wird nur in einem offenen Monat, nicht gezählt\n")
                    self.assertEqual(f.state(), before)

    def test_a_month_changed_while_the_count_waits_for_the_log_is_refused(self):
        for args in (["--zaehlung", "50=1"], ["--zaehlung", "50=1", "--buchen", "differenz"]):
            with self.subTest(args=args), folder() as f:
                self.assertEqual(f.count("--zaehlung", "50=1").returncode, 0)
                log = f.bytes("MAI94.LOG")
                holder = subprocess.Popen(
                    ["flock", "-x", str(f.path / ".MAI94.LOG.lock"), "-c",
                     "echo gehalten; exec sleep 60"], stdout=subprocess.PIPE,
                    start_new_session=True)
                try:
                    self.assertEqual(holder.stdout.readline(), b"gehalten\n")
                    count = subprocess.Popen(
                        [str(binary()), "--drive", f"C={f.path}", "--kassensturz", "MAI94.SAL",
                         *args], cwd=f.path, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
                    time.sleep(0.5)  # read and checked; now waiting for the log's lock
                    changed = MAI.replace(b"Porto", b"Briefe")
                    (f.path / "MAI94.SAL").write_bytes(changed)
                finally:
                    os.killpg(holder.pid, signal.SIGKILL)
                    holder.wait()
                    holder.stdout.close()
                out, err = count.communicate(timeout=10)
                self.assertEqual(count.returncode, 1, err)
                self.assertEqual(out, b"")
                self.assertIn("seit dem Lesen verändert, nicht gezählt", err.decode())
                self.assertEqual(f.bytes("MAI94.LOG"), log)
                self.assertEqual(f.bytes("MAI94.SAL"), changed)
                # A booking's save had made its backup before the lock: the month as read.
                if "--buchen" in args:
                    self.assertEqual(f.bytes("MAI94.BAK"), MAI)
                else:
                    self.assertNotIn("MAI94.BAK", entries(f.path))

    def test_a_tampered_count_breaks_the_chain(self):
        with folder() as f:
            self.assertEqual(f.count("--zaehlung", "100=1").returncode, 0)
            log = f.bytes("MAI94.LOG")
            (f.path / "MAI94.LOG").write_bytes(log.replace(b'"ist":10000', b'"ist":14300'))
            verified = f.verify()
            self.assertEqual(verified.returncode, 1)
            self.assertIn(b"Eintrag 2", verified.stdout)


if __name__ == "__main__":
    unittest.main()
