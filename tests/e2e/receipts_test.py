"""Receipt numbers and receipt files: a month built in the program with inserts and deletions,
saved three times, its numbers the same after every save in the CSV table, the journal and the
DATEV batch; receipts linked by place and by number, listed, then one deleted and one changed
and --verify naming both; a locked month still takes receipts and stays locked; every refusal
through the built program, with nothing written."""

import csv
import io
import os
import shutil
import tempfile
import unittest
from pathlib import Path

from datev_test import read_batch
from harness import (Saldimora, book, configuration, create_month, month_file, open_month,
                     run_command, save_as, save_under_the_same_name)

MENU = "2 = Vorhandenen Monat bearbeiten"
STATUS = "Esc = Ende       F1 = Hilfe"
SETTINGS = b"Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n" \
           b"Einnahmen = 8400\nAusgaben = 4980\n"
HAUS = month_file("Haushalt", 1, "Juni", "1994", 10000, [(2000, 3, "Start")])


def receipts_by_text(drive):
    """Text -> receipt number in each of the three exports, checked to agree."""
    table = run_command(drive, "--export", "csv", "MAI94.SAL")
    assert table.returncode == 0, table.stderr
    rows = list(csv.DictReader(io.StringIO(table.stdout.decode(), newline=""), delimiter=";"))
    from_csv = {r["Text"]: r["Beleg"] for r in rows}
    journal = run_command(drive, "--export", "journal", "MAI94.SAL")
    assert journal.returncode == 0, journal.stderr
    from_journal = {}
    for line in journal.stdout.decode().splitlines():
        if line.startswith("1994-05-") and "(" in line:
            code, text = line.split("(", 1)[1].split(") ", 1)
            from_journal[text] = code
    batch = run_command(drive, "--export", "datev", "MAI94.SAL")
    assert batch.returncode == 0, batch.stderr
    from_datev = {b["Buchungstext"]: b["Belegfeld 1"] for b in read_batch(batch.stdout)[1]}
    assert from_csv == from_journal == from_datev, (from_csv, from_journal, from_datev)
    return from_csv


class ReceiptJourneys(unittest.TestCase):
    def setUp(self):
        self.app = Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1),
                                    "DATEV.INI": SETTINGS, "HAUS.SAL": HAUS})
        self.app.start()
        self.addCleanup(self.app.close)
        self.outside = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.outside, True)

    def build_month(self):
        """MAI94 saved three times: two bookings, a third, then the third deleted and one
        inserted before the first."""
        app = self.app
        create_month(app)
        app.wait_for(STATUS, row=24)
        book(app, "+", "500", "2", "Einlage")
        book(app, "-", "120", "3", "Porto")
        save_as(app, "MAI94")
        app.wait_for(MENU, row=16)
        first = receipts_by_text(app.drive)
        self.assertEqual(first, {"Einlage": "199405-001", "Porto": "199405-002"})

        open_month(app, 1)
        app.wait_for(STATUS, row=24)
        book(app, "-", "80", "5", "Kaffee")
        save_under_the_same_name(app)
        second = receipts_by_text(app.drive)
        self.assertEqual(second, {**first, "Kaffee": "199405-003"})

        open_month(app, 1)
        app.wait_for(STATUS, row=24)
        app.press("Up")                          # Kaffee goes
        app.type(".")
        app.wait_for("wirklich")
        app.type("j")
        app.wait_for(STATUS, row=24)
        app.press("Up", "Up")                    # a booking before Einlage
        app.type("0")
        app.wait_for("einfügen", row=24)
        book(app, "+", "100", "1", "Wechselgeld")
        save_under_the_same_name(app)
        # The deleted number is not given again; the inserted booking renumbers nobody.
        self.assertEqual(receipts_by_text(app.drive),
                         {"Wechselgeld": "199405-004", "Einlage": "199405-001",
                          "Porto": "199405-002"})

    def outside_file(self, name, data):
        path = self.outside / name
        path.write_bytes(data)
        return str(path)

    def test_numbers_stay_and_receipts_link_list_and_verify(self):
        self.build_month()
        drive = self.app.drive
        scan = self.outside_file("scan.PDF", b"%PDF-1.4 Einlage\n")
        photo = self.outside_file("foto.jpg", b"\xff\xd8 Porto")
        second = self.outside_file("kassenzettel.jpg", b"\xff\xd8 Porto, Rueckseite")

        linked = run_command(drive, "--beleg", "MAI94.SAL", "2", scan)
        self.assertEqual(linked.returncode, 0, linked.stderr)
        self.assertIn(f"MAI94.SAL: Buchung 2 (199405-001): {scan} als BELEGE/199405-001.pdf "
                      "verknüpft", linked.stdout.decode())
        entries_now = len((drive / "MAI94.LOG").read_bytes().splitlines())
        self.assertIn(f"MAI94.SAL: im Protokoll vermerkt bis Eintrag {entries_now}\n",
                      linked.stdout.decode())
        linked = run_command(drive, "--beleg", "MAI94.SAL", "199405-002", photo, second)
        self.assertEqual(linked.returncode, 0, linked.stderr)
        stored = drive / "BELEGE"
        self.assertEqual(sorted(os.listdir(stored)),
                         ["199405-001.pdf", "199405-002-2.jpg", "199405-002.jpg"])
        self.assertEqual((stored / "199405-002.jpg").read_bytes(), b"\xff\xd8 Porto")
        self.assertEqual((stored / "199405-001.pdf").stat().st_mode & 0o777, 0o444)

        listed = run_command(drive, "--belege", "MAI94.SAL")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        lines = listed.stdout.decode().splitlines()
        self.assertEqual(lines[0], "MAI94.SAL: Kasse, Mai 1994")
        self.assertRegex(lines[1], r"^   1  199405-004   1\.  +1\.00  Wechselgeld +fehlt$")
        self.assertRegex(lines[2], r"^   2  199405-001   2\.  +5\.00  Einlage +BELEGE/199405-001\.pdf$")
        self.assertRegex(lines[3], r"Porto +BELEGE/199405-002\.jpg, BELEGE/199405-002-2\.jpg$")
        self.assertEqual(lines[-1], "Buchungen ohne Beleg: 1")

        verified = run_command(drive, "--verify", "MAI94.SAL")
        self.assertEqual(verified.returncode, 0, verified.stdout)
        self.assertIn("MAI94.SAL: Belege: 3 verknüpft, 1 Buchung ohne Beleg\n",
                      verified.stdout.decode())

        (stored / "199405-001.pdf").unlink()
        changed = stored / "199405-002-2.jpg"
        changed.chmod(0o644)
        changed.write_bytes(b"\xff\xd8 ein anderer Zettel")
        verified = run_command(drive, "--verify", "MAI94.SAL")
        out = verified.stdout.decode()
        self.assertEqual(verified.returncode, 1, out)
        self.assertIn("MAI94.SAL: 2 Befunde\n", out)
        self.assertIn("MAI94.SAL: Beleg 199405-001: BELEGE/199405-001.pdf fehlt", out)
        self.assertIn("MAI94.SAL: Beleg 199405-002: BELEGE/199405-002-2.jpg ist verändert", out)

    def test_a_locked_month_takes_receipts_and_stays_locked(self):
        self.build_month()
        app, drive = self.app, self.app.drive
        self.assertEqual(run_command(drive, "--lock", "MAI94.SAL").returncode, 0)
        scan = self.outside_file("beleg.pdf", b"%PDF Wechselgeld")
        linked = run_command(drive, "--beleg", "MAI94.SAL", "1", scan)
        self.assertEqual(linked.returncode, 0, linked.stderr)
        # The log now ends in the receipt record; every reader of its end still sees the lock.
        self.assertIn(b'"art":"beleg"', app.host_file("MAI94.LOG").splitlines()[-1])
        again = run_command(drive, "--lock", "MAI94.SAL")
        self.assertIn("MAI94.SAL: schon festgeschrieben", again.stdout.decode())
        verified = run_command(drive, "--verify", "MAI94.SAL")
        self.assertEqual(verified.returncode, 0, verified.stdout)
        self.assertIn("festgeschrieben (Eintrag", verified.stdout.decode())
        batch = run_command(drive, "--export", "datev", "MAI94.SAL")
        self.assertEqual(batch.stdout.split(b"\r\n")[0].split(b";")[20], b"1")
        open_month(app, 1)
        app.wait_for("ist festgeschrieben")

    def test_refusals_write_nothing(self):
        self.build_month()
        drive = self.app.drive
        scan = self.outside_file("scan.pdf", b"%PDF")
        folder = self.outside / "ordner"
        folder.mkdir()
        link = self.outside / "verknuepft.pdf"
        link.symlink_to(scan)
        large = self.outside / "gross.pdf"
        with open(large, "wb") as f:
            f.truncate((64 << 20) + 1)

        def belege_a_link(d):
            (d / "BELEGE").symlink_to(self.outside)

        def belege_a_file(d):
            (d / "BELEGE").write_bytes(b"kein Ordner")

        cases = [
            ("a booking that is not there", ["MAI94.SAL", "9", scan], None, 1,
             "Buchung 9 gibt es nicht"),
            ("a receipt number that is not there", ["MAI94.SAL", "199405-003", scan], None, 1,
             "Buchung 199405-003 gibt es nicht"),
            ("a folder as receipt", ["MAI94.SAL", "1", str(folder)], None, 1,
             "ist keine gewöhnliche Datei"),
            ("a link as receipt", ["MAI94.SAL", "1", str(link)], None, 1,
             "ist keine gewöhnliche Datei"),
            ("a receipt over 64 MiB", ["MAI94.SAL", "1", scan, str(large)], None, 1,
             "ist zu groß (mehr als 64 MiB)"),
            ("a receipt that is not there", ["MAI94.SAL", "1", str(self.outside / "fehlt.pdf")],
             None, 1, "nicht gefunden"),
            ("BELEGE a link", ["MAI94.SAL", "1", scan], belege_a_link, 1,
             "BELEGE ist kein Verzeichnis"),
            ("BELEGE a file", ["MAI94.SAL", "1", scan], belege_a_file, 1,
             "BELEGE ist kein Verzeichnis"),
            ("a month without a log", ["HAUS.SAL", "1", scan], None, 1,
             "noch kein Änderungsprotokoll (den Monat erst einmal im Programm speichern)"),
            ("no receipt file named", ["MAI94.SAL", "1"], None, 2, "--beleg braucht"),
        ]
        log = self.app.host_file("MAI94.LOG")
        for name, args, prepare, status, message in cases:
            with self.subTest(name):
                belege = drive / "BELEGE"
                if belege.is_symlink() or belege.is_file():
                    belege.unlink()
                elif belege.exists():
                    shutil.rmtree(belege)
                if prepare:
                    prepare(drive)
                result = run_command(drive, "--beleg", *args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(self.app.host_file("MAI94.LOG"), log)
                self.assertFalse(self.app.host_path("HAUS.LOG").exists())
                if belege.is_dir() and not belege.is_symlink():
                    self.assertEqual(os.listdir(belege), [])
                self.assertEqual(sorted(os.listdir(self.outside)),
                                 ["gross.pdf", "ordner", "scan.pdf", "verknuepft.pdf"])


if __name__ == "__main__":
    unittest.main()
