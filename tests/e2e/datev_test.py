"""--export datev through the built binary: twelve months as one DATEV booking batch, read back by
a reader written from DATEV's format description (the 125 fields of Buchungsstapel version 13 with
their types, lengths and decimals), and its sums checked against --summary; a text too long for
the batch or with a character Windows-1252 lacks, in a month open and locked.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/datev_test.py
"""

import csv
import io
import re
import sys
import tempfile
import unittest
from decimal import Decimal
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (Saldimora, configuration, month_file, open_month, run_command,  # noqa: E402
                     save_under_the_same_name)

# (name, kind, length, decimals): Betrag and Zahl count integer digits, Text characters,
# Konto digits; Datum is TTMM (field 10) or TTMMJJJJ.
BELEGINFO = [(f"Beleginfo - {w} {i}", "Text", 20 if w == "Art" else 210, 0)
             for i in range(1, 9) for w in ("Art", "Inhalt")]
# DATEV's own headings write the content column without the blank before the dash.
ZUSATZ = [(f"Zusatzinformation - Art {i}" if w == "Art" else f"Zusatzinformation- Inhalt {i}",
           "Text", 20 if w == "Art" else 210, 0)
          for i in range(1, 21) for w in ("Art", "Inhalt")]
FIELDS = [
    ("Umsatz (ohne Soll/Haben-Kz)", "Betrag", 10, 2), ("Soll/Haben-Kennzeichen", "Text", 1, 0),
    ("WKZ Umsatz", "Text", 3, 0), ("Kurs", "Zahl", 4, 6), ("Basis-Umsatz", "Betrag", 10, 2),
    ("WKZ Basis-Umsatz", "Text", 3, 0), ("Konto", "Konto", 9, 0),
    ("Gegenkonto (ohne BU-Schlüssel)", "Konto", 9, 0), ("BU-Schlüssel", "Text", 4, 0),
    ("Belegdatum", "Datum", 4, 0), ("Belegfeld 1", "Text", 36, 0), ("Belegfeld 2", "Text", 12, 0),
    ("Skonto", "Betrag", 8, 2), ("Buchungstext", "Text", 60, 0), ("Postensperre", "Zahl", 1, 0),
    ("Diverse Adressnummer", "Text", 9, 0), ("Geschäftspartnerbank", "Zahl", 3, 0),
    ("Sachverhalt", "Zahl", 2, 0), ("Zinssperre", "Zahl", 1, 0), ("Beleglink", "Text", 210, 0),
    *BELEGINFO,
    ("KOST1 - Kostenstelle", "Text", 36, 0), ("KOST2 - Kostenstelle", "Text", 36, 0),
    ("Kost-Menge", "Zahl", 12, 4), ("EU-Land u. UStID (Bestimmung)", "Text", 15, 0),
    ("EU-Steuersatz (Bestimmung)", "Zahl", 2, 2), ("Abw. Versteuerungsart", "Text", 1, 0),
    ("Sachverhalt L+L", "Zahl", 3, 0), ("Funktionsergänzung L+L", "Zahl", 3, 0),
    ("BU 49 Hauptfunktionstyp", "Zahl", 1, 0), ("BU 49 Hauptfunktionsnummer", "Zahl", 2, 0),
    ("BU 49 Funktionsergänzung", "Zahl", 3, 0),
    *ZUSATZ,
    ("Stück", "Zahl", 8, 0), ("Gewicht", "Zahl", 8, 2), ("Zahlweise", "Zahl", 2, 0),
    ("Forderungsart", "Text", 10, 0), ("Veranlagungsjahr", "Zahl", 4, 0),
    ("Zugeordnete Fälligkeit", "Datum", 8, 0), ("Skontotyp", "Zahl", 1, 0),
    ("Auftragsnummer", "Text", 30, 0), ("Buchungstyp", "Text", 2, 0),
    ("USt-Schlüssel (Anzahlungen)", "Zahl", 2, 0), ("EU-Land (Anzahlungen)", "Text", 2, 0),
    ("Sachverhalt L+L (Anzahlungen)", "Zahl", 3, 0), ("EU-Steuersatz (Anzahlungen)", "Zahl", 2, 2),
    ("Erlöskonto (Anzahlungen)", "Konto", 8, 0), ("Herkunft-Kz", "Text", 2, 0),
    ("Buchungs GUID", "Text", 36, 0), ("KOST-Datum", "Datum", 8, 0),
    ("SEPA-Mandatsreferenz", "Text", 35, 0), ("Skontosperre", "Zahl", 1, 0),
    ("Gesellschaftername", "Text", 76, 0), ("Beteiligtennummer", "Zahl", 4, 0),
    ("Identifikationsnummer", "Text", 11, 0), ("Zeichnernummer", "Text", 20, 0),
    ("Postensperre bis", "Datum", 8, 0), ("Bezeichnung SoBil-Sachverhalt", "Text", 30, 0),
    ("Kennzeichen SoBil-Buchung", "Zahl", 2, 0), ("Festschreibung", "Zahl", 1, 0),
    ("Leistungsdatum", "Datum", 8, 0), ("Datum Zuord. Steuerperiode", "Datum", 8, 0),
    ("Fälligkeit", "Datum", 8, 0), ("Generalumkehr (GU)", "Text", 1, 0), ("Steuersatz", "Zahl", 2, 2),
    ("Land", "Text", 2, 0), ("Abrechnungsreferenz", "Text", 50, 0),
    ("BVV-Position", "Zahl", 1, 0), ("EU-Land u. UStID (Ursprung)", "Text", 15, 0),
    ("EU-Steuersatz (Ursprung)", "Zahl", 2, 2), ("Abw. Skontokonto", "Konto", 9, 0),
]
BELEGFELD = re.compile(r"[A-Z0-9_$&%*+\-/]{1,36}")

MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]
DAYS_IN = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]  # 2024
TEXTS = ["Porto", "Miete Laden", "Verkauf", "Bäckerei Öhler", 'Brot "frisch"', "Brot; Milch",
         "Gebühr 13b", "x" * 27, "Kaffee ½ Pfund", "Zinsen"]
SETTINGS = """; Kanzlei Muster, Mandant Laden
Beraternummer = 29098
Mandantennummer = 55003
Wirtschaftsjahresbeginn = 01.01.
Sachkontenlaenge = 4
Kontenrahmen = SKR03
Einnahmen = 8400
Ausgaben = 4980

[Gegenkonten]
Porto = 4910 9
Miete* = 4210
Zinsen = 2650
"""


def split_fields(line: str):
    """Fields of a line: (value, quoted). A quote inside a text is doubled; anything else between
    the quotes or in an unquoted field that breaks the form is an error."""
    fields, i = [], 0
    while True:
        if i < len(line) and line[i] == '"':
            j, value = i + 1, []
            while True:
                k = line.index('"', j)
                value.append(line[j:k])
                if line[k + 1:k + 2] == '"':
                    value.append('"')
                    j = k + 2
                    continue
                i = k + 1
                break
            fields.append(("".join(value), True))
        else:
            k = line.find(";", i)
            k = len(line) if k < 0 else k
            value = line[i:k]
            assert '"' not in value, f"quote inside an unquoted field: {line!r}"
            fields.append((value, False))
            i = k
        if i == len(line):
            return fields
        assert line[i] == ";", f"no separator after a field at {i}: {line!r}"
        i += 1


def check_field(number: int, value: str, quoted: bool):
    name, kind, length, decimals = FIELDS[number - 1]
    where = f"field {number} {name}: {value!r}"
    if value == "" and not quoted:
        return
    if kind == "Text":
        assert quoted, where
        assert len(value) <= length, where
        assert not any(ord(c) < 0x20 for c in value), where
    else:
        assert not quoted, where
        if kind == "Betrag" or (kind == "Zahl" and decimals):
            assert re.fullmatch(rf"\d{{1,{length}}},\d{{{decimals}}}", value), where
        elif kind in ("Zahl", "Konto"):
            assert re.fullmatch(rf"\d{{1,{length}}}", value), where
        else:
            assert re.fullmatch(rf"\d{{{length}}}", value), where


def read_batch(data: bytes):
    """The header fields and the bookings (dicts by column heading) of a batch, every line
    checked against the field table."""
    assert data.endswith(b"\r\n")
    assert b"\n" not in data.replace(b"\r\n", b""), "a line end other than CR LF"
    text = data.decode("cp1252")  # fails on a byte Windows-1252 does not define
    lines = text[:-2].split("\r\n")
    header = [v for v, _ in split_fields(lines[0])]
    assert len(header) == 31
    quoted_header = [q for _, q in split_fields(lines[0])]
    for n in (1, 4, 8, 9, 10, 17, 18, 22, 24, 27, 30, 31):
        assert quoted_header[n - 1], f"header field {n} unquoted"
    assert header[:5] == ["EXTF", "700", "21", "Buchungsstapel", "13"], header[:5]
    assert re.fullmatch(r"\d{17}", header[5]), header[5]
    assert len(header[7]) <= 2 and len(header[8]) <= 25 and len(header[16]) <= 30
    headings = lines[1].split(";")
    assert headings == [f[0] for f in FIELDS], "column headings"
    bookings = []
    for line in lines[2:]:
        fields = split_fields(line)
        assert len(fields) == 125, f"{len(fields)} fields: {line!r}"
        for n, (value, quoted) in enumerate(fields, 1):
            check_field(n, value, quoted)
        booking = {FIELDS[n][0]: v for n, (v, _) in enumerate(fields)}
        assert booking["Soll/Haben-Kennzeichen"] in ("S", "H")
        assert BELEGFELD.fullmatch(booking["Belegfeld 1"]), booking["Belegfeld 1"]
        bookings.append(booking)
    return header, bookings


def year_2024():
    """Twelve months carried over, with every text of TEXTS and April's impossible days."""
    balance, year = 50000, []
    for m, name in enumerate(MONTHS):
        opening, bookings = balance, []
        for n in range(8 + m % 3):
            text = TEXTS[(m + n) % len(TEXTS)]
            amount = (1 if text in ("Verkauf", "Zinsen") or n % 4 == 0 else -1) * (m * 977 + n * 131 + 1)
            day = min(DAYS_IN[m], 1 + n * 3)
            bookings.append((amount, day, text))
            balance += amount
        year.append((f"{name[:3].upper()}24.SAL".replace("Ä", "AE"), name, opening, bookings))
    april = year[3][3]
    april[0] = (april[0][0], 0, april[0][2])
    april[2] = (april[2][0], 31, april[2][2])
    return year


class DatevBatch(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="saldimora-datev-")
        self.drive = Path(self._tmp.name)
        self.year = year_2024()
        for name, month, opening, bookings in self.year:
            (self.drive / name).write_bytes(month_file("Kasse Laden", 1, month, "2024", opening,
                                                       bookings))
        (self.drive / "DATEV.INI").write_text(SETTINGS, encoding="utf-8")
        self.files = [name for name, _, _, _ in self.year]

    def tearDown(self):
        self._tmp.cleanup()

    def run_saldimora(self, *args):
        return run_command(self.drive, *args)

    def test_a_year_reads_back_field_by_field_and_adds_up_as_the_summary(self):
        result = self.run_saldimora("--export", "datev", *sorted(self.files))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        header, bookings = read_batch(result.stdout)
        self.assertEqual(header[10:16], ["29098", "55003", "20240101", "4", "20240101", "20241231"])
        self.assertEqual(header[16], "Kasse Laden 01/2024-12/2024")
        self.assertEqual(header[20], "0")  # no month is locked in a change log
        expected = [(m + 1, n, b) for m, (_, _, _, month) in enumerate(self.year)
                    for n, b in enumerate(month, 1)]
        self.assertEqual(len(bookings), len(expected))
        for booking, (month, n, (amount, day, text)) in zip(bookings, expected):
            self.assertEqual(booking["Buchungstext"], text)
            self.assertEqual(booking["Belegfeld 1"], f"2024{month:02d}-{n:03d}")
            self.assertEqual(booking["Konto"], "1000")
            self.assertEqual(booking["Soll/Haben-Kennzeichen"], "S" if amount > 0 else "H")
            if text == "Porto":
                self.assertEqual((booking["Gegenkonto (ohne BU-Schlüssel)"],
                                  booking["BU-Schlüssel"]), ("4910", "9"))
            if day >= 1 and day <= DAYS_IN[month - 1]:
                self.assertEqual(booking["Belegdatum"], f"{day:02d}{month:02d}")
        stderr = result.stderr.decode()
        self.assertIn("Hinweis: APR24.SAL, Buchung 1: Tag 0 gibt es im April 2024 nicht", stderr)
        self.assertIn("Hinweis: APR24.SAL, Buchung 3: Tag 31 gibt es im April 2024 nicht", stderr)
        self.assertIn("Anfangsbestand 500,00 ist keine Buchung", stderr)

        # S less H of each month is its closing less its opening balance in --summary.
        summary = self.run_saldimora("--summary", *self.files)
        self.assertEqual(summary.returncode, 0, summary.stdout.decode())
        # Datei, Monat, Jahr, Buchungen, Anfangsbestand, Einnahmen, Ausgaben, Endbestand, ...
        rows = {line.split()[0]: line.split() for line in summary.stdout.decode().splitlines()
                if line.split() and line.split()[0] in self.files}
        for m, (name, _, _, _) in enumerate(self.year):
            moved = sum(Decimal(b["Umsatz (ohne Soll/Haben-Kz)"].replace(",", "."))
                        * (1 if b["Soll/Haben-Kennzeichen"] == "S" else -1)
                        for b in bookings if b["Belegdatum"][2:] == f"{m + 1:02d}")
            opening, closing = Decimal(rows[name][4]), Decimal(rows[name][7])
            self.assertEqual(moved, closing - opening, name)

    def test_nothing_is_written_when_a_contra_account_is_missing_a_text_gets_stand_ins(self):
        (self.drive / "DATEV.INI").write_text(SETTINGS.replace("Ausgaben = 4980\n", ""),
                                              encoding="utf-8")
        uncovered = self.run_saldimora("--export", "datev", *self.files)
        self.assertEqual(uncovered.returncode, 1)
        self.assertEqual(uncovered.stdout, b"")
        stderr = uncovered.stderr.decode()
        self.assertIn('Ausgabe "Bäckerei Öhler": keine Regel und kein Ausgaben-Konto', stderr)
        self.assertIn("kein Buchungsstapel geschrieben", stderr)

        name, month, opening, bookings = self.year[5]
        bookings[2] = (bookings[2][0], bookings[2][1], "Kasse ═ Bank")
        (self.drive / name).write_bytes(month_file("Kasse Laden", 1, month, "2024", opening,
                                                   bookings))
        (self.drive / "DATEV.INI").write_text(SETTINGS, encoding="utf-8")
        written = self.run_saldimora("--export", "datev", *self.files)
        self.assertEqual(written.returncode, 0, written.stderr.decode())
        _, bookings = read_batch(written.stdout)
        june = [b for b in bookings if b["Belegfeld 1"] == "202406-003"]
        self.assertEqual([b["Buchungstext"] for b in june], ["Kasse - Bank"])
        self.assertIn('JUN24.SAL, Buchung 3 "Kasse ═ Bank": das Zeichen "═" (U+2550) gibt es in '
                      'Windows-1252 nicht, im Stapel steht "-"', written.stderr.decode())

    def test_settings_missing_wrong_or_named_on_the_command_line(self):
        (self.drive / "DATEV.INI").unlink()
        missing = self.run_saldimora("--export", "datev", *self.files)
        self.assertEqual((missing.returncode, missing.stdout), (1, b""))
        self.assertIn("DATEV.INI gibt es nicht", missing.stderr.decode())
        self.assertIn("Beraternummer = 29098", missing.stderr.decode())

        other = self.drive / "kanzlei.ini"
        other.write_text(SETTINGS.replace("Sachkontenlaenge = 4", "Sachkontenlaenge = 12"),
                         encoding="utf-8")
        wrong = self.run_saldimora("--export", "datev", "--datev-settings", str(other), *self.files)
        self.assertEqual((wrong.returncode, wrong.stdout), (1, b""))
        self.assertIn(f"{other}, Zeile 5: Sachkontenlaenge \"12\" ist keine Zahl von 4 bis 8",
                      wrong.stderr.decode())

        other.write_text(SETTINGS.replace("Kontenrahmen = SKR03", "Kontenrahmen = SKR04\nKasse = 1600"),
                         encoding="utf-8")
        named = self.run_saldimora("--export", "datev", "--datev-settings", str(other),
                                   self.files[0])
        self.assertEqual(named.returncode, 0, named.stderr.decode())
        header, bookings = read_batch(named.stdout)
        self.assertEqual(header[26], "04")
        self.assertEqual({b["Konto"] for b in bookings}, {"1600"})

        usage = self.run_saldimora("--datev-settings", str(other), "--summary", *self.files)
        self.assertEqual(usage.returncode, 2)


LONG = "Porto Briefmarken und Einschreiben an das Finanzamt, Beleg 17 vom Jan."  # 70


class TextsOfAnyMonth(unittest.TestCase):
    """A month whose texts DATEV does not take as they are still makes its batch, and so does
    one that is locked and can no longer be changed."""

    CASES = [
        # (bookings, (Buchungstext, Zusatzinformation - Inhalt 1) per line, what stderr names)
        ([(-500, 2, LONG), (-100, 3, "Porto")],
         [(LONG[:60], LONG), ("Porto", "")],
         ["JAN25.SAL, Buchung 1: der Buchungstext ist länger als 60 Zeichen (70); im "
          "Buchungstext stehen die ersten 60, der ganze Text in Zusatzinformation 1"]),
        ([(300, 3, "Kasse ═ Bank │ Σ"), (-100, 4, "Porto")],
         [("Kasse - Bank | S", ""), ("Porto", "")],
         ['JAN25.SAL, Buchung 1 "Kasse ═ Bank │ Σ": das Zeichen "═" (U+2550) gibt es in '
          'Windows-1252 nicht, im Stapel steht "-"; das Zeichen "│" (U+2502) gibt es in '
          'Windows-1252 nicht, im Stapel steht "|"; das Zeichen "Σ" (U+03A3) gibt es in '
          'Windows-1252 nicht, im Stapel steht "S"']),
    ]

    def batch_of(self, bookings, locked):
        month = month_file("Kasse Laden", 1, "Januar", "2025", 10000, bookings)
        with Saldimora(files={"SALDI15.INF": configuration(), "JAN25.SAL": month,
                              "DATEV.INI": SETTINGS.encode()}) as app:
            if locked:
                # The first save starts the month's change log; the month stays as it was.
                open_month(app, 1)
                app.wait_for("Esc = Ende       F1 = Hilfe", row=24)
                save_under_the_same_name(app)
                self.assertEqual(app.host_file("JAN25.SAL"), month)
                lock = run_command(app.drive, "--lock", "JAN25.SAL")
                self.assertEqual(lock.returncode, 0, lock.stderr.decode())
            return run_command(app.drive, "--export", "datev", "JAN25.SAL")

    def test_long_texts_and_stand_ins_in_open_and_locked_months(self):
        for bookings, lines, named in self.CASES:
            for locked in (False, True):
                with self.subTest(text=bookings[0][2], locked=locked):
                    result = self.batch_of(bookings, locked)
                    stderr = result.stderr.decode()
                    self.assertEqual(result.returncode, 0, stderr)
                    self.assertNotIn("kein Buchungsstapel", stderr)
                    for message in named:
                        self.assertIn("saldimora: Hinweis: " + message + "\n", stderr)
                    header, _ = read_batch(result.stdout)
                    self.assertEqual(header[20], "1" if locked else "0")
                    rows = list(csv.reader(io.StringIO(result.stdout.decode("cp1252"),
                                                       newline=""), delimiter=";"))
                    self.assertEqual([len(r) for r in rows[1:]], [125] * (1 + len(lines)))
                    self.assertEqual(rows[1][47:49], ["Zusatzinformation - Art 1",
                                                      "Zusatzinformation- Inhalt 1"])
                    for row, (text, whole) in zip(rows[2:], lines):
                        self.assertEqual((row[13], row[47], row[48]),
                                         (text, "Buchungstext" if whole else "", whole))


if __name__ == "__main__":
    unittest.main()
