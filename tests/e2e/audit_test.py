"""The audit through the built binary on hand-made months and logs: balances that do not follow
from the amounts, a month created twice in one log, lines a strict reader refuses, a month and
its log copied to another name, amounts and dates no cash book has; --verify names each, --lock
refuses them and the DATEV batch stops with the finding named. A lock anywhere in a damaged log
still counts. In the program, such a month asks before its balances are recomputed."""

import hashlib
import json
import tempfile
import unittest
from pathlib import Path

from harness import Saldimora, configuration, open_month, run_command

SETTINGS = b"Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n" \
           b"Einnahmen = 8400\nAusgaben = 4980\n"
MENU = "2 = Vorhandenen Monat bearbeiten"


def number(value: int) -> str:
    return ("-" if value < 0 else " ") + str(abs(value)) + " "


def stored_month(month, year, opening, bookings) -> bytes:
    """A month file with its balances as given: bookings are (amount, balance, day, text)."""
    lines = ["Kasse", number(1), month, year, number(opening)]
    for amount, balance, day, text in bookings:
        lines += [number(amount), number(balance), number(day), text]
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def header(month, year, opening):
    return {"konto": "Kasse", "seite": 1, "monat": month, "jahr": year, "anfangsbestand": opening}


def chained(records, first=1, previous="", bom=False) -> bytes:
    """Log lines as the program writes them: members in order, each line's hash over its bytes
    without the hash member, each naming the one before. bom: a byte order mark before the
    first line, hashed with it as a forger would."""
    out = b""
    for nr, record in enumerate(records, first):
        body = json.dumps({"nr": nr, "zeit": "1994-05-31T18:00:00+02:00", "benutzer": "anna",
                           **record, "vorher": previous},
                          ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        if bom and nr == first:
            body = b"\xef\xbb\xbf" + body
        previous = hashlib.sha256(body).hexdigest()
        out += body[:-1] + b',"hash":"' + previous.encode("ascii") + b'"}\n'
    return out


def taken_over(month_bytes, month, year, opening, bookings, name="MAI94.SAL"):
    """The records a first save of a file found on disk leaves: uebernommen, gespeichert."""
    closing = bookings[-1][1] if bookings else opening
    return [{"art": "uebernommen", "kopf": header(month, year, opening),
             "buchungen": [{"betrag": a, "bestand": b, "tag": d, "text": t}
                           for a, b, d, t in bookings]},
            {"art": "gespeichert", "datei": name,
             "sha256": hashlib.sha256(month_bytes).hexdigest(), "buchungen": len(bookings),
             "endbestand": closing}]


GOOD = [(-2000, 8000, 2, "Miete"), (500, 8500, 3, "Einlage")]
GOOD_SAL = stored_month("Mai", "1994", 10000, GOOD)
# Porto -120,00 with its balance left as if it were -1,20: the true running balance is -40,00.
ASTRAY = [(-2000, 8000, 2, "Miete"), (-12000, 7880, 3, "Porto")]
ASTRAY_SAL = stored_month("Mai", "1994", 10000, ASTRAY)
HUGE = [(100000000, 100010000, 2, "zu viel")]
HUGE_SAL = stored_month("Mai", "1994", 10000, HUGE)
APRIL = [(100, 10100, 31, "Ostern")]
APRIL_SAL = stored_month("April", "94", 10000, APRIL)


class AuditThroughTheBinary(unittest.TestCase):
    def drive(self, files) -> Path:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = Path(folder.name)
        for name, data in {"DATEV.INI": SETTINGS, **files}.items():
            (root / name).write_bytes(data)
        return root

    def test_each_finding_is_named_refused_by_the_lock_and_stops_the_batch(self):
        good_log = chained(taken_over(GOOD_SAL, "Mai", "1994", 10000, GOOD))
        head = json.loads(good_log.splitlines()[-1])["hash"]
        again = chained([{"art": "angelegt", "kopf": header("Mai", "1994", 10000),
                          "buchungen": []}] + taken_over(GOOD_SAL, "Mai", "1994", 10000, GOOD)[1:],
                        first=3, previous=head)
        # -1,20 on disk, 2^64 - 120 in the log: read as a signed number it would agree.
        porto = [(-120, 9880, 2, "Porto")]
        porto_sal = stored_month("Mai", "1994", 10000, porto)
        wrapped = taken_over(porto_sal, "Mai", "1994", 10000, porto)
        wrapped[0]["buchungen"][0]["betrag"] = 2 ** 64 - 120
        cases = [
            ("balances that do not follow", "MAI94",
             {"MAI94.SAL": ASTRAY_SAL,
              "MAI94.LOG": chained(taken_over(ASTRAY_SAL, "Mai", "1994", 10000, ASTRAY))},
             "Buchung 2: gespeicherter Bestand 78.80 folgt nicht aus Anfangsbestand und "
             "Beträgen (richtig: -40.00)", "Buchung 2: gespeicherter Bestand", True),
            ("the cash judged on the recomputed balances", "MAI94",
             {"MAI94.SAL": ASTRAY_SAL,
              "MAI94.LOG": chained(taken_over(ASTRAY_SAL, "Mai", "1994", 10000, ASTRAY))},
             "Buchung 2: Bestand -40.00 unter null (Kassenfehlbetrag)", None, True),
            ("angelegt again without datei-geloescht", "MAI94",
             {"MAI94.SAL": GOOD_SAL, "MAI94.LOG": good_log + again},
             "Eintrag 3: der Monat wurde neu angelegt, ohne dass das Protokoll seine Datei "
             "davor gelöscht hat", "Eintrag 3: der Monat wurde neu angelegt", True),
            ("an amount of 2^64 - 120 in the log", "MAI94",
             {"MAI94.SAL": porto_sal, "MAI94.LOG": chained(wrapped)},
             "Eintrag 1: keine lesbare Protokollzeile", "Eintrag 1: keine lesbare", False),
            ("a byte order mark before line 1", "MAI94",
             {"MAI94.SAL": GOOD_SAL,
              "MAI94.LOG": chained(taken_over(GOOD_SAL, "Mai", "1994", 10000, GOOD), bom=True)},
             "Eintrag 1: keine lesbare Protokollzeile", "Eintrag 1: keine lesbare", False),
            ("month and log copied to another name", "JUN94",
             {"JUN94.SAL": GOOD_SAL, "JUN94.LOG": good_log},
             "Eintrag 2: gilt der Datei MAI94.SAL, nicht JUN94.SAL", "gilt der Datei", True),
            ("an amount beyond the program's limit", "MAI94",
             {"MAI94.SAL": HUGE_SAL,
              "MAI94.LOG": chained(taken_over(HUGE_SAL, "Mai", "1994", 10000, HUGE))},
             "Buchung 1: Betrag 1000000.00 über der Grenze des Programms (999999.99)",
             "Buchung 1: Betrag 1000000.00", True),
            ("a two-digit year and 31 April", "MAI94",
             {"MAI94.SAL": APRIL_SAL,
              "MAI94.LOG": chained(taken_over(APRIL_SAL, "April", "94", 10000, APRIL))},
             "Buchung 1: Tag 31 gibt es im April nicht", "nicht erkennbar", True),
            ("the two-digit year named", "MAI94",
             {"MAI94.SAL": APRIL_SAL,
              "MAI94.LOG": chained(taken_over(APRIL_SAL, "April", "94", 10000, APRIL))},
             'Jahr "94" ist keine Jahreszahl mit vier Ziffern', None, True),
        ]
        for name, stem, files, finding, datev, chain_holds in cases:
            with self.subTest(name):
                root = self.drive(files)
                sal = stem + ".SAL"
                verified = run_command(root, "--verify", sal)
                out = verified.stdout.decode()
                self.assertEqual(verified.returncode, 1, out)
                self.assertIn(f"{sal}: {finding}", out)
                self.assertEqual(out.splitlines()[-1] == "Kette: unterbrochen", not chain_holds,
                                 out)
                locked = run_command(root, "--lock", sal)
                self.assertEqual(locked.returncode, 1, locked.stdout)
                self.assertIn("nicht festgeschrieben", locked.stderr.decode())
                self.assertNotIn(b"festgeschrieben", (root / (stem + ".LOG")).read_bytes())
                if datev:
                    batch = run_command(root, "--export", "datev", sal)
                    self.assertEqual(batch.returncode, 1, batch.stderr)
                    self.assertEqual(batch.stdout, b"")
                    self.assertIn(datev, batch.stderr.decode())

    def test_a_lock_anywhere_in_a_damaged_log_counts(self):
        """Locked, the month changed outside, then the log damaged: the batch is refused with
        the lock named, and the program opens the month only to be viewed."""
        root = self.drive({"MAI94.SAL": GOOD_SAL,
                           "MAI94.LOG": chained(taken_over(GOOD_SAL, "Mai", "1994", 10000,
                                                           GOOD)),
                           "SALDI15.INF": configuration(colour=True, printer=1)})
        self.assertEqual(run_command(root, "--lock", "MAI94.SAL").returncode, 0)
        log = (root / "MAI94.LOG").read_bytes()
        changed = GOOD_SAL.replace(b"Einlage", b"Eimlage")
        lock = json.loads(log.splitlines()[-1])
        after = chained([{"art": "gebucht", "pos": 3,
                          "buchung": {"betrag": 1, "bestand": 8501, "tag": 4, "text": "x"}}],
                        first=lock["nr"] + 1, previous=lock["hash"])
        damages = [
            ("a byte of line 1", log.replace(b"Miete", b"Miete ", 1)),
            ("a junk line after the lock", log + b"junk\n"),
            ("the last byte cut", log[:-1]),
            # Last: the lock is no longer at the end, and the chain is broken before it.
            ("a record chained after the lock, line 1 changed",
             (log + after).replace(b"Miete", b"Miete ", 1)),
        ]
        for name, damaged in damages:
            with self.subTest(name):
                (root / "MAI94.SAL").write_bytes(changed)
                (root / "MAI94.LOG").write_bytes(damaged)
                batch = run_command(root, "--export", "datev", "MAI94.SAL")
                self.assertEqual(batch.returncode, 1, batch.stderr)
                self.assertEqual(batch.stdout, b"")
                self.assertIn("MAI94.SAL: festgeschrieben, aber nicht mehr wie protokolliert",
                              batch.stderr.decode())
                self.assertEqual(run_command(root, "--verify", "MAI94.SAL").stdout
                                 .decode().splitlines()[-1], "Kette: unterbrochen")
        with Saldimora(drive=root) as app:
            open_month(app, 1)
            app.wait_for("ist festgeschrieben")
            self.assertIn("und kann nur angesehen und gedruckt werden.", app.text())

    def test_the_program_asks_before_recomputing_and_saves_only_then(self):
        root = self.drive({"MAI94.SAL": ASTRAY_SAL,
                           "SALDI15.INF": configuration(colour=True, printer=1)})
        with Saldimora(drive=root) as app:
            open_month(app, 1)
            app.wait_for("neu berechnen ?  [J/N]")
            self.assertIn("Die Bestände ab Buchung 2", app.text())
            app.settle()
            app.type("n")                        # opened as stored
            app.wait_for("[+/-]")
            app.settle()
            app.press("Escape")
            app.wait_for("S = Speichern", row=24)
            app.type("s")                        # the save asks again
            app.wait_for("neu berechnen ?  [J/N]")
            app.settle()
            app.type("n")                        # not saved
            app.wait_for("S = Speichern", row=24)
            self.assertEqual(app.host_file("MAI94.SAL"), ASTRAY_SAL)
            app.type("s")
            app.wait_for("neu berechnen ?  [J/N]")
            app.settle()
            app.type("j")
            app.wait_for("Name:")
            app.settle()
            app.press("Enter")
            app.wait_for("berschreiben")
            app.type("j")
            app.wait_for(MENU, row=16)
            fixed = stored_month("Mai", "1994", 10000, [(-2000, 8000, 2, "Miete"),
                                                        (-12000, -4000, 3, "Porto")])
            self.assertEqual(app.host_file("MAI94.SAL"), fixed)
            verified = run_command(root, "--verify", "--allow-negative", "MAI94.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)


if __name__ == "__main__":
    unittest.main()
