"""The change log beside each month: a month created, booked, edited and saved three times, its
chain checked by a few lines of Python; --verify on a table of tampered copies; a month
changed on disk while it is open (answered N, then J), two running copies on one month; --lock
and the refusals of a locked month in the editor and in menu 4."""

import hashlib
import json
import shutil
import tempfile
import unittest
from pathlib import Path

from harness import (Saldimora, book, configuration, create_month, month_file, open_month,
                     open_save_dialog, run_command, save_as, save_under_the_same_name)

MENU = "2 = Vorhandenen Monat bearbeiten"
STATUS = "Esc = Ende       F1 = Hilfe"
HAUS = month_file("Haushalt", 1, "Mai", "1994", 10000, [(2000, 3, "Start")])


def configured(**files) -> Saldimora:
    return Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1), **files})


def check_chain(log: bytes):
    """What a reader does by hand: each line's hash over its bytes without the hash member,
    each line naming the one before. Returns the records."""
    records, previous = [], ""
    for number, line in enumerate(log.decode("utf-8").splitlines(), 1):
        record = json.loads(line)
        cut = line.rindex(',"hash":"')
        assert hashlib.sha256((line[:cut] + "}").encode("utf-8")).hexdigest() == record["hash"]
        assert record["nr"] == number and record["vorher"] == previous, line
        assert list(record)[:4] == ["nr", "zeit", "benutzer", "art"], line
        assert list(record)[-2:] == ["vorher", "hash"], line
        previous = record["hash"]
        records.append(record)
    return records


class ChangeLogJourneys(unittest.TestCase):
    def three_saves(self, app):
        create_month(app)
        app.wait_for(STATUS, row=24)
        book(app, "+", "500", "2", "Einlage")
        book(app, "-", "120", "3", "Porto")
        save_as(app, "MAI94")
        app.wait_for(MENU, row=16)

        open_month(app, 0)
        app.wait_for(STATUS, row=24)
        book(app, "-", "80", "5", "Kaffee")
        save_under_the_same_name(app)

        open_month(app, 0)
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

    def test_three_saves_and_the_chain_checked_by_hand(self):
        with configured() as app:
            self.three_saves(app)
            log = app.host_file("MAI94.LOG")
            records = check_chain(log)
            self.assertEqual([r["art"] for r in records],
                             ["angelegt", "gebucht", "gebucht", "gespeichert", "gebucht",
                              "gespeichert", "geloescht", "eingefuegt", "gespeichert"])
            self.assertEqual(records[7]["pos"], 1)
            self.assertEqual(records[7]["buchung"]["text"], "Wechselgeld")
            self.assertEqual(records[-1]["sha256"],
                             hashlib.sha256(app.host_file("MAI94.SAL")).hexdigest())
            self.assertEqual(records[-1]["buchungen"], 3)

            verified = run_command(app.drive, "--verify", "MAI94.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)
            account = check_chain(app.host_file("KASSE.KETTE"))
            self.assertEqual([(r["art"], r["datei"], r["ereignis"], r["kette"]) for r in account],
                             [("monat", "MAI94.SAL", "angelegt", records[2]["hash"])])
            self.assertEqual(verified.stdout.decode(),
                             f"Kette des Kontos: {account[-1]['hash'][:16]}\n"
                             f"MAI94.SAL: in Ordnung\nKette: {records[-1]['hash'][:16]}\n")
            summary = run_command(app.drive, "--summary", "MAI94.SAL").stdout.decode()
            self.assertIn("Protokoll", summary.splitlines()[0])
            self.assertTrue(summary.splitlines()[2].endswith("in Ordnung"), summary)

            # Each way of tampering, on a copy of the drive, is found and named.
            def month(data):
                return lambda d: (d / "MAI94.SAL").write_bytes(data)

            sal, lines = app.host_file("MAI94.SAL"), log.splitlines(keepends=True)
            # Consistent in itself: every balance follows from the amounts.
            rewritten = month_file("Kasse", 1, "Mai", "1994", 10000,
                                   [(100, 1, "Wechselgeld"), (900, 2, "Einlage"),
                                    (-120, 3, "Porto")])
            cases = [
                ("a byte of the month", month(sal.replace(b"Porto", b"porto")),
                 "außerhalb des Programms verändert"),
                ("a byte of the log", lambda d: (d / "MAI94.LOG").write_bytes(
                    log.replace(b"Einlage", b"Ainlage", 1)), "Eintrag 2: Zeile verändert"),
                ("the last line dropped", lambda d: (d / "MAI94.LOG").write_bytes(
                    b"".join(lines[:-1])), "die Datei hat den Stand nach Eintrag 8"),
                ("two lines swapped", lambda d: (d / "MAI94.LOG").write_bytes(
                    b"".join(lines[:4] + [lines[5], lines[4]] + lines[6:])),
                 "Eintrag 5: trägt die Nummer 6"),
                ("the month rewritten consistently by hand", month(rewritten),
                 "außerhalb des Programms verändert"),
                ("the log deleted", lambda d: (d / "MAI94.LOG").unlink(),
                 "kein Änderungsprotokoll (MAI94.LOG fehlt)"),
            ]
            for name, tamper, message in cases:
                with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                    copy = Path(folder)
                    for f in ("MAI94.SAL", "MAI94.LOG"):
                        shutil.copy(app.drive / f, copy / f)
                    tamper(copy)
                    result = run_command(copy, "--verify", "MAI94.SAL")
                    out = result.stdout.decode()
                    self.assertEqual(result.returncode, 1, out)
                    self.assertIn("MAI94.SAL: " + message, out)
                    self.assertIn("Befund", out.splitlines()[0])
                    self.assertTrue(out.splitlines()[-1].startswith("Kette: "), out)

    def test_locked_month_is_refused_on_save_and_in_menu_4(self):
        with configured(**{"HAUS.SAL": HAUS}) as app:
            refused = run_command(app.drive, "--lock", "HAUS.SAL")
            self.assertEqual(refused.returncode, 1)
            self.assertIn("noch kein Änderungsprotokoll", refused.stderr.decode())
            self.assertFalse(app.host_path("HAUS.LOG").exists())

            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)            # the first save takes it over
            locked = run_command(app.drive, "--lock", "HAUS.SAL")
            self.assertEqual(locked.returncode, 0, locked.stderr)
            before = app.host_file("HAUS.LOG")
            self.assertIn("HAUS.SAL: festgeschrieben (Eintrag 3), Kette: "
                          + check_chain(before)[-1]["hash"][:16], locked.stdout.decode())

            open_month(app, 1)
            app.wait_for("ist festgeschrieben")
            self.assertIn("und kann nur angesehen und gedruckt werden.", app.text())
            app.press("Enter")
            app.wait_for(STATUS, row=24)
            open_save_dialog(app, shown="Name:")
            app.press("Enter")
            app.wait_for("HAUS.SAL ist festgeschrieben.")
            app.press("Enter")                       # nothing changed: back at the menu
            app.wait_for(MENU, row=16)

            app.type("4")
            app.wait_for("Dateiauswahl")
            app.settle()
            # The entries in the order the dialog lists them, the drive line first.
            entries = [line.split("█")[1].strip() for line in app.lines()[7:18]
                       if line.count("█") >= 2 and line.split("█")[1].strip()]
            log, sal = entries.index("HAUS    .LOG"), entries.index("HAUS    .SAL")
            app.press(*["Down"] * log, "Enter")
            app.wait_for("HAUS.LOG ist festgeschrieben.")
            app.press("Enter")
            app.wait_for("Dateiauswahl")
            app.settle()
            app.press(*["Down"] * (sal - log), "Enter")  # the dialog comes back on HAUS.LOG
            app.wait_for("HAUS.SAL ist festgeschrieben.")
            app.press("Enter")
            app.wait_for("Dateiauswahl")
            app.settle()
            app.press("Escape")
            app.wait_for(MENU, row=16)
            self.assertEqual(app.host_file("HAUS.SAL"), HAUS)
            self.assertEqual(app.host_file("HAUS.LOG"), before)
            verified = run_command(app.drive, "--verify", "HAUS.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)
            self.assertIn("festgeschrieben (Eintrag 3), in Ordnung", verified.stdout.decode())

    def test_a_locked_month_makes_the_datev_batch_festgeschrieben(self):
        settings = b"Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n" \
                   b"Einnahmen = 8400\nAusgaben = 4980\n"
        with configured(**{"HAUS.SAL": HAUS, "DATEV.INI": settings}) as app:
            def festschreibung():
                batch = run_command(app.drive, "--export", "datev", "HAUS.SAL")
                self.assertEqual(batch.returncode, 0, batch.stderr)
                return batch.stdout.split(b"\r\n")[0].split(b";")[20]

            self.assertEqual(festschreibung(), b"0")            # no log yet
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)
            app.wait_for(MENU, row=16)
            self.assertEqual(festschreibung(), b"0")            # logged, not locked
            self.assertEqual(run_command(app.drive, "--lock", "HAUS.SAL").returncode, 0)
            self.assertEqual(festschreibung(), b"1")

            # A locked month changed behind the log's back stops the batch.
            app.write_host_file("HAUS.SAL", HAUS.replace(b"Start", b"Stopp"))
            broken = run_command(app.drive, "--export", "datev", "HAUS.SAL")
            self.assertEqual(broken.returncode, 1)
            self.assertEqual(broken.stdout, b"")
            self.assertIn("festgeschrieben, aber nicht mehr wie protokolliert", broken.stderr.decode())

    def test_foreign_change_answered_no_then_yes(self):
        with configured(**{"HAUS.SAL": HAUS}) as app:
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            book(app, "-", "300", "4", "Brot")
            foreign = month_file("Haushalt", 1, "Mai", "1994", 10000,
                                 [(2000, 3, "Start"), (700, 3, "von Hand")])
            app.write_host_file("HAUS.SAL", foreign)
            open_save_dialog(app, shown="Name:")
            app.press("Enter")
            app.wait_for("verändert")
            self.assertIn("HAUS.SAL wurde seit dem Öffnen", app.text())
            app.type("n")
            app.wait_for("S = Speichern", row=24)    # back at the leaving prompt
            self.assertEqual(app.host_file("HAUS.SAL"), foreign)
            self.assertFalse(app.host_path("HAUS.LOG").exists())
            app.type("s")
            app.wait_for("Name:")
            app.settle()
            app.press("Enter")
            app.wait_for("verändert")
            app.type("j")
            app.wait_for(MENU, row=16)
            records = check_chain(app.host_file("HAUS.LOG"))
            self.assertEqual(records[0]["art"], "uebernommen")
            self.assertEqual([b["text"] for b in records[0]["buchungen"]], ["Start", "von Hand"])
            self.assertEqual(records[-1]["sha256"],
                             hashlib.sha256(app.host_file("HAUS.SAL")).hexdigest())

    def test_months_in_another_byte_form_save_with_the_overwrite_question_only(self):
        """A month written with LF line ends, or with text after its 0x1A, is the file as it was
        opened: saved at once, it gets the plain overwrite question and a log that takes it
        over once. Written anew with LF ends after that save, --verify names it."""
        forms = [("LF line ends", HAUS.replace(b"\r\n", b"\n")),
                 ("text after 0x1A", HAUS + b"\x1a 500 \r\n 12500 \r\n 9 \r\nRest\r\n")]
        for name, data in forms:
            with self.subTest(name), configured(**{"HAUS.SAL": data}) as app:
                open_month(app, 1)
                app.wait_for(STATUS, row=24)
                open_save_dialog(app, shown="Name:")
                app.press("Enter")
                app.wait_for("berschreiben")
                self.assertNotIn("von außen", app.text())
                app.type("J")
                app.wait_for(MENU, row=16)
                records = check_chain(app.host_file("HAUS.LOG"))
                self.assertEqual([r["art"] for r in records], ["uebernommen", "gespeichert"])
                self.assertEqual(app.host_file("HAUS.SAL"), HAUS)
                self.assertEqual(run_command(app.drive, "--verify", "HAUS.SAL").returncode, 0)

                app.write_host_file("HAUS.SAL", HAUS.replace(b"\r\n", b"\n"))
                verified = run_command(app.drive, "--verify", "HAUS.SAL")
                self.assertEqual(verified.returncode, 1, verified.stdout)
                self.assertIn("HAUS.SAL: außerhalb des Programms verändert: die Bytes der Datei "
                              "sind andere als beim Speichern (Eintrag 2), die Buchungen lesen "
                              "sich aber gleich", verified.stdout.decode())

    def test_an_interrupted_save_is_continued_and_a_bak_put_back_is_named(self):
        with configured(**{"HAUS.SAL": HAUS}) as app:
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)            # uebernommen, gespeichert
            old = app.host_file("HAUS.SAL")
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            book(app, "-", "300", "4", "Brot")
            save_under_the_same_name(app)            # gebucht, gespeichert
            # What a save stopped before its rename leaves: its change in the log, the old file.
            lines = app.host_file("HAUS.LOG").splitlines(keepends=True)
            app.write_host_file("HAUS.SAL", old)
            app.write_host_file("HAUS.LOG", b"".join(lines[:-1]))
            stopped = run_command(app.drive, "--verify", "HAUS.SAL")
            self.assertEqual(stopped.returncode, 1, stopped.stdout)
            self.assertIn("HAUS.SAL: Speichern unterbrochen: die Datei hat den Stand von Eintrag "
                          "2, die Einträge 3 bis 3 kamen nicht mehr in die Datei",
                          stopped.stdout.decode())

            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            book(app, "-", "250", "5", "Milch")
            save_under_the_same_name(app)
            records = check_chain(app.host_file("HAUS.LOG"))
            self.assertEqual([r["art"] for r in records],
                             ["uebernommen", "gespeichert", "gebucht", "unterbrochen", "gebucht",
                              "gespeichert"])
            self.assertEqual(records[3]["sha256"], hashlib.sha256(old).hexdigest())
            self.assertEqual(records[4]["buchung"]["text"], "Milch")
            verified = run_command(app.drive, "--verify", "HAUS.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)
            self.assertIn("HAUS.SAL: in Ordnung", verified.stdout.decode())

            # The .BAK copied over the month after that completed save: changed outside.
            app.write_host_file("HAUS.SAL", app.host_file("HAUS.BAK"))
            put_back = run_command(app.drive, "--verify", "HAUS.SAL").stdout.decode()
            self.assertIn("HAUS.SAL: außerhalb des Programms verändert: die Datei hat den älteren "
                          "Stand von Eintrag 4", put_back)
            self.assertNotIn("unterbrochen", put_back)

    def test_two_running_copies_on_one_month(self):
        with configured(**{"HAUS.SAL": HAUS}) as first:
            with Saldimora(drive=first.drive) as second:
                open_month(first, 1)
                open_month(second, 1)
                first.wait_for(STATUS, row=24)
                second.wait_for(STATUS, row=24)
                book(first, "+", "100", "5", "erste Kopie")
                save_under_the_same_name(first)
                book(second, "+", "200", "6", "zweite Kopie")
                open_save_dialog(second, shown="Name:")
                second.press("Enter")
                second.wait_for("verändert")       # the first copy's save is not lost silently
                second.type("j")
                second.wait_for(MENU, row=16)
                records = check_chain(first.host_file("HAUS.LOG"))
                self.assertEqual([r["art"] for r in records],
                                 ["uebernommen", "gebucht", "gespeichert", "uebernommen",
                                  "geaendert", "gespeichert"])
                self.assertEqual(records[4]["alt"]["text"], "erste Kopie")
                self.assertEqual(records[4]["neu"]["text"], "zweite Kopie")
                verified = run_command(first.drive, "--verify", "HAUS.SAL").stdout.decode()
                self.assertIn("Eintrag 4: die Datei war außerhalb des Programms verändert",
                              verified)


if __name__ == "__main__":
    unittest.main()
