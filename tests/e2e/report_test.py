"""The cash report through the built binary: a year of twelve months with logs, counts and
categories as PDF (its text read back with pdftotext, every figure of the overview and the
categories against --summary and --export csv) and as text in tmux at 80 columns; the
refusals leave nothing written. The pages of such a PDF were looked at as images once, when
the report was made."""

import csv
import fnmatch
import io
import tempfile
import unittest
from pathlib import Path

from audit_test import chained, stored_month, taken_over
from harness import Saldimora, pdf_text, run_command

MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]
CATEGORIES = ("[Einnahmen]\n"
              "Beitrag* = Ideeller Bereich: Beiträge\n"
              "Spende* = Ideeller Bereich: Spenden\n"
              "*fest* = Wirtschaftlicher Geschäftsbetrieb\n"
              "[Ausgaben]\n"
              "Miete* = Vermögensverwaltung\n"
              "*fest* = Wirtschaftlicher Geschäftsbetrieb\n")
RULES = {True: [("Beitrag*", "Ideeller Bereich: Beiträge"), ("Spende*", "Ideeller Bereich: Spenden"),
                ("*fest*", "Wirtschaftlicher Geschäftsbetrieb")],
         False: [("Miete*", "Vermögensverwaltung"), ("*fest*", "Wirtschaftlicher Geschäftsbetrieb")]}


def german(cents: int) -> str:
    sign = "-" if cents < 0 else ""
    euros, rest = divmod(abs(cents), 100)
    return f"{sign}{euros:,}".replace(",", ".") + f",{rest:02d}"


def count_record(day, position, counted, soll, by, second=""):
    """A count on day against the balance after booking position (the last one by that day)."""
    pieces = [0] * 15
    pieces[14] = counted  # in cents
    return {"art": "kassensturz", "pos": position, "tag": day, "stueck": pieces, "ist": counted,
            "soll": soll, "gezaehlt-von": by, "zweite-person": second}


def year(root: Path):
    """Twelve months of the club's cash, each with its log; a count in March and December."""
    opening = 50000
    for m, name in enumerate(MONTHS):
        amounts = [(2400 + m, 3, "Beitrag Müller"), (-1250, 5, "Porto"),
                   (15000 * (m % 4 + 1), 10, "Spende Sommerfest" if m == 6 else "Spende"),
                   (-(4000 + 300 * m), 15, "Miete Vereinsheim"), (-3000, 20, "Getränke Sommerfest")]
        bookings, balance = [], opening
        for amount, day, text in amounts:
            balance += amount
            bookings.append((amount, balance, day, text))
        file = f"M{m + 1:02d}26.SAL"
        data = stored_month(name, "2026", opening, bookings)
        (root / file).write_bytes(data)
        records = taken_over(data, name, "2026", opening, bookings, name=file)
        if m in (2, 11):
            records.append(count_record(28, len(bookings), balance - 50, balance, "Anna", "Jörg"))
        (root / file.replace(".SAL", ".LOG")).write_bytes(chained(records))
        opening = balance
    (root / "KATEGORIEN.INI").write_text(CATEGORIES, encoding="utf-8")


def category_of(text: str, income: bool) -> str:
    for pattern, category in RULES[income]:
        if fnmatch.fnmatchcase(text.strip().lower(), pattern.lower()):
            return category
    return "Sonstige Einnahmen" if income else "Sonstige Ausgaben"


def cents(text: str) -> int:
    return round(float(text.replace(".", "").replace(",", ".")) * 100) if text else 0


class Report(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="saldimora-report-")
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        year(self.root)
        self.months = sorted(p.name for p in self.root.glob("M*.SAL"))

    def expected(self):
        """The figures as --summary and --export csv give them."""
        summary = run_command(self.root, "--summary", *self.months, text=True).stdout
        rows = [line.split() for line in summary.splitlines() if line.startswith("M")]
        total = next(line.split() for line in summary.splitlines() if line.startswith("Summe"))
        figures = {"Anfangsbestand": cents(rows[0][4].replace(".", ",")),
                   "Einnahmen": cents(total[2].replace(".", ",")),
                   "Ausgaben": cents(total[3].replace(".", ",")),
                   "Endbestand": cents(rows[-1][7].replace(".", ","))}
        exported = run_command(self.root, "--export", "csv", *self.months, text=True).stdout
        categories = {True: {}, False: {}}
        for row in csv.DictReader(io.StringIO(exported), delimiter=";"):
            income = bool(row["Einnahme"])
            name = category_of(row["Text"], income)
            side = categories[income]
            side[name] = side.get(name, 0) + cents(row["Einnahme"] or row["Ausgabe"])
        return figures, categories

    def test_the_pdf_holds_every_figure_of_summary_and_export(self):
        result = run_command(self.root, "--printer", "BERICHT.PDF", "--bericht", *self.months)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = pdf_text(self.root / "BERICHT.PDF")
        figures, categories = self.expected()
        lines = text.splitlines()
        for label, value in figures.items():
            self.assertTrue(any(label in line and line.rstrip().endswith(german(value))
                                for line in lines), f"{label} {german(value)}")
        # Each side's table in its part of the report: a category may stand on both.
        incomes, expenses = text.split("Einnahmen nach Kategorie", 1)[1].split(
            "Ausgaben nach Kategorie", 1)
        for income, part in ((True, incomes), (False, expenses)):
            total = figures["Einnahmen" if income else "Ausgaben"]
            self.assertEqual(sum(categories[income].values()), total)
            for name, value in categories[income].items():
                line = next((line for line in part.splitlines()
                             if line.strip().startswith(name)), None)
                self.assertIsNotNone(line, name)
                self.assertIn(german(value), line)
                tenths = (value * 2000 + total) // (2 * total)  # to the nearest tenth, up
                share = f"{tenths // 10},{tenths % 10} %"
                self.assertIn(share, line, name)
        for part in ("Kassenbericht", "Zeitraum", "Januar 2026 bis Dezember 2026", "in Ordnung",
                     "Einnahmen nach Kategorie", "Kassenstürze", "28.03.2026", "28.12.2026",
                     "Anna und Jörg", "Kassenwart", "Kassenprüfer", "Alle Bestände stimmen."):
            self.assertIn(part, text)
        self.assertEqual(text.count("in Ordnung"), 12)
        self.assertIn("-0,50", text)  # each count's difference

    def test_the_text_form_in_tmux_at_80_columns(self):
        expected = run_command(self.root, "--bericht", "--text", *self.months, text=True)
        self.assertEqual(expected.returncode, 0, expected.stderr)
        wanted = [line.rstrip() for line in expected.stdout.splitlines()]
        self.assertTrue(all(len(line) <= 80 for line in wanted))
        figures, categories = self.expected()
        for label, value in figures.items():
            self.assertTrue(any(line.startswith(label) and line.endswith(" " + german(value))
                                for line in wanted), f"{label} {german(value)}")
        for side in categories.values():
            for name, value in side.items():
                self.assertTrue(any(line.startswith(name) and f"  {german(value)}  " in line
                                    for line in wanted), name)
        with Saldimora(drive=self.root, args=["--bericht", "--text", *self.months],
                       height=len(wanted) + 2) as app:
            self.assertEqual(app.wait_exit(), 0)
            shown = [line.rstrip() for line in app.lines()]
        # Line for line as written: nothing wrapped at the edge, every block glyph intact.
        self.assertEqual(shown[:len(wanted)], wanted)
        chart = "\n".join(shown)
        for glyph in ("█", "▒", "■", "┤", "└"):
            self.assertIn(glyph, chart)
        self.assertIn("Jan Feb Mär Apr Mai Jun Jul Aug Sep Okt Nov Dez", chart)

    def test_refusals_write_nothing(self):
        old = b"%PDF- the report of last year"
        (self.root / "BERICHT.PDF").write_bytes(old)
        (self.root / "HAUS.SAL").write_bytes(stored_month("Juni", "2026", 0, []).replace(
            b"Kasse", b"Haushalt", 1))
        (self.root / "BAD.INI").write_text("[Ausgaben]\nMiete* = Raum\nMiete\n", encoding="utf-8")
        cases = [
            (["--bericht", "M0126.SAL", "HAUS.SAL"], 1, "zu zwei Konten"),
            (["--bericht", "M0126.SAL", "FEHLT.SAL"], 1, "FEHLT.SAL"),
            (["--bericht", "--kategorien", "BAD.INI", "M0126.SAL"], 1, "BAD.INI, Zeile 3"),
            (["--printer", str(self.root / "weg" / "B.PDF"), "--bericht", "M0126.SAL"], 1,
             "Fehler 24"),
            (["--printer", str(self.root / "LPT1"), "--bericht", "M0126.SAL"], 2, "nimmt keins"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                if "--printer" not in args:
                    args = ["--printer", "BERICHT.PDF", *args]
                result = run_command(self.root, *args, text=True)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual((self.root / "BERICHT.PDF").read_bytes(), old)
        self.assertFalse((self.root / "LPT1").exists())
        self.assertEqual([p.name for p in self.root.iterdir() if p.name.startswith(".B")], [])

    def test_a_count_made_by_the_program_is_in_the_report(self):
        month = "M0626.SAL"
        counted = run_command(self.root, "--kassensturz", month, "--zaehlung", "50=3 0,50=4",
                              "--buchen", "differenz", text=True)
        self.assertEqual(counted.returncode, 0, counted.stderr)
        result = run_command(self.root, "--bericht", "--text", *self.months, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        counts = result.stdout.split("Kassenstürze", 1)[1]
        self.assertIn("152,00", counts)


if __name__ == "__main__":
    unittest.main()
