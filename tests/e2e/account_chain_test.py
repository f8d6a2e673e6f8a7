"""The account chain KASSE.KETTE beside the months, through the built binary: a month saved once
in the program, then each way of making it look new or unlocked from outside (its log removed, its
file renamed to small letters, its lock line dropped, the month gone without a deletion, a locked
month removed and made again); --verify names each against the chain, and the program refuses to
save a locked month under its old name. A month carried over in menu 1 names the head of the
month before in its first entry."""

import hashlib
import json
import unittest

from harness import (Saldimora, book, configuration, month_file, open_month, open_save_dialog,
                     run_command, save_as, save_under_the_same_name)

STATUS = "Esc = Ende       F1 = Hilfe"
MENU = "2 = Vorhandenen Monat bearbeiten"
KASSE = month_file("Kasse", 1, "Mai", "1994", 10000, [(2000, 3, "Start")])
HAUS = month_file("Haushalt", 1, "Mai", "1994", 5000, [(1000, 2, "Lohn")])
DATEV_SETTINGS = "Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n" \
                 "Einnahmen = 8400\nAusgaben = 4980\n"


def chain_lines(data: bytes):
    """The chain's lines, checked as a reader would: each hash over the line without it, each
    line naming the one before."""
    records, previous = [], ""
    for number, line in enumerate(data.decode("utf-8").splitlines(), 1):
        record = json.loads(line)
        cut = line.rindex(',"hash":"')
        assert hashlib.sha256((line[:cut] + "}").encode("utf-8")).hexdigest() == record["hash"]
        assert record["nr"] == number and record["vorher"] == previous, line
        previous = record["hash"]
        records.append(record)
    return records


def remove(*names):
    return lambda app: [app.host_path(n).unlink() for n in names]


def rename_small(app):
    app.host_path("MAI94.SAL").rename(app.drive / "mai94.sal")


def drop_last_line(app):
    lines = app.host_file("MAI94.LOG").splitlines(keepends=True)
    app.write_host_file("MAI94.LOG", b"".join(lines[:-1]))


class AccountChainJourneys(unittest.TestCase):
    def first_save(self, app):
        open_month(app, 2)                                  # [ Laufwerk ], HAUS, MAI94
        app.wait_for(STATUS, row=24)
        book(app, "+", "500", "4", "Einlage")
        save_under_the_same_name(app)

    def save_again(self, app):
        open_month(app, 0)                                  # the last file name is chosen
        app.wait_for(STATUS, row=24)
        book(app, "-", "120", "5", "Porto")
        save_under_the_same_name(app)

    def test_each_way_around_the_chain_is_named(self):
        rows = [
            # name, --lock first, the change outside, saved again, month verified, exit, text
            ("untouched", False, lambda app: None, False, "MAI94.SAL", 0,
             "MAI94.SAL: in Ordnung"),
            ("the log removed, then saved", False, remove("MAI94.LOG"), True, "MAI94.SAL", 1,
             "MAI94.SAL: Kette des Kontos, Eintrag 1: kennt einen älteren Anfang: das "
             "Änderungsprotokoll beginnt neu"),
            ("the file renamed to small letters, then saved", False, rename_small, True,
             "MAI94.SAL", 1, "Kette des Kontos, Eintrag 1: kennt einen älteren Anfang"),
            ("the lock line dropped", True, drop_last_line, False, "MAI94.SAL", 1,
             "MAI94.SAL: Kette des Kontos, Eintrag 2: kennt eine Festschreibung, die im "
             "Änderungsprotokoll fehlt"),
            ("the log removed", False, remove("MAI94.LOG"), False, "MAI94.SAL", 1,
             "MAI94.SAL: Kette des Kontos, Eintrag 1: kennt den Monat, doch sein "
             "Änderungsprotokoll fehlt"),
            ("the month gone without a deletion", False, remove("MAI94.SAL", "MAI94.LOG"), False,
             "HAUS.SAL", 1,
             "MAI94.SAL: fehlt, doch die Kette des Kontos kennt keine Löschung (Eintrag 1)"),
        ]
        for name, lock, change, again, verified, status, text in rows:
            with self.subTest(name), Saldimora(files={
                    "SALDI15.INF": configuration(colour=True, printer=1), "HAUS.SAL": HAUS,
                    "MAI94.SAL": KASSE}) as app:
                self.first_save(app)
                if lock:
                    self.assertEqual(run_command(app.drive, "--lock", "MAI94.SAL").returncode, 0)
                change(app)
                if again:
                    self.save_again(app)
                result = run_command(app.drive, "--verify", verified)
                out = result.stdout.decode()
                self.assertEqual(result.returncode, status, out)
                self.assertIn(text, out)
                chain = chain_lines(app.host_file("KASSE.KETTE"))
                self.assertEqual(out.splitlines()[0], "Kette des Kontos: " + chain[-1]["hash"][:16])
                self.assertEqual(chain[0]["ereignis"], "uebernommen")
                # The batch fails closed: what --verify names against the chain stops it.
                if verified == "MAI94.SAL":
                    app.write_host_file("DATEV.INI", DATEV_SETTINGS.encode())
                    batch = run_command(app.drive, "--export", "datev", verified)
                    self.assertEqual(batch.returncode, status, batch.stderr.decode())
                    self.assertEqual(batch.stdout != b"", status == 0, batch.stderr.decode())

    def test_a_locked_month_removed_is_not_saved_again_under_its_name(self):
        with Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1),
                              "HAUS.SAL": HAUS, "MAI94.SAL": KASSE}) as app:
            self.first_save(app)
            self.assertEqual(run_command(app.drive, "--lock", "MAI94.SAL").returncode, 0)
            remove("MAI94.SAL", "MAI94.LOG")(app)
            open_month(app, 1)                              # HAUS, the only month left
            app.wait_for(STATUS, row=24)
            open_save_dialog(app, shown="Name:")
            app.type("MAI94.SAL")                           # over HAUS.SAL in the name field
            app.press("Enter")
            app.wait_for("MAI94.SAL ist festgeschrieben.")
            self.assertFalse(app.host_path("MAI94.SAL").exists())
            chain = chain_lines(app.host_file("KASSE.KETTE"))
            self.assertEqual([r["ereignis"] for r in chain], ["uebernommen", "festgeschrieben"])

    def test_a_month_carried_over_names_the_head_of_the_month_before(self):
        with Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1),
                              "HAUS.SAL": HAUS, "MAI94.SAL": KASSE}) as app:
            self.first_save(app)
            may_head = chain_lines(app.host_file("MAI94.LOG"))[-1]["hash"]
            app.type("1")
            app.wait_for("[J/N]")
            app.type("j")                                   # the previous month's closing values
            app.wait_for("Dateiauswahl")
            app.settle()
            app.press("Enter")                              # MAI94.SAL, the last file name
            app.wait_for(STATUS, row=24)
            save_as(app, "JUN94")
            app.wait_for(MENU, row=16)
            chain = chain_lines(app.host_file("KASSE.KETTE"))
            self.assertEqual([(r["datei"], r["ereignis"], r["vormonat"]) for r in chain],
                             [("MAI94.SAL", "uebernommen", ""),
                              ("JUN94.SAL", "angelegt", may_head)])
            verified = run_command(app.drive, "--verify", "MAI94.SAL", "JUN94.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)


if __name__ == "__main__":
    unittest.main()
