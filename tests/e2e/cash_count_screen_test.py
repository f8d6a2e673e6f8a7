"""The cash count on the screen: saldimora --kassensturz FILE.SAL opens the count screen in
tmux; what is typed there is counted, booked and printed as the answers say, and --verify
judges the log it leaves, also once a count in it has been altered and the chain mended."""

import hashlib
import json
import tempfile
import unittest
from pathlib import Path

from harness import Saldimora, configuration, entries, month_file, pdf_text, run_command

# Days 3, 5, 5, 12 from 100,00: the balance after the last booking (day 12) is 143,00.
MAI = month_file("Vereinskasse", 1, "Mai", "1994", 10000,
                 [(2500, 3, "Beitrag"), (-1200, 5, "Porto"), (5000, 5, "Spende"),
                  (-2000, 12, "Miete")])


def kinds(log: bytes) -> list:
    return [json.loads(line)["art"] for line in log.decode().splitlines()]


def rehashed(lines: list) -> list:
    """The lines chained anew by the log's rule: each line's hash is the SHA-256 of the line
    without its hash member, and each names the hash of the line before."""
    out, previous = [], ""
    for line in lines:
        record = json.loads(line)
        record.pop("hash")
        record["vorher"] = previous
        text = json.dumps(record, ensure_ascii=False, separators=(",", ":"))
        digest = hashlib.sha256(text.encode()).hexdigest()
        out.append(text[:-1] + f',"hash":"{digest}"}}')
        previous = digest
    return out


class CountScreenTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="saldimora-count-screen-")
        self.drive = Path(self._dir.name)
        (self.drive / "SALDI15.INF").write_bytes(configuration())
        (self.drive / "MAI94.SAL").write_bytes(MAI)

    def tearDown(self):
        self._dir.cleanup()

    def count_screen(self, *args):
        app = Saldimora(self.drive, args=("--kassensturz", "MAI94.SAL", *args))
        app.start()
        self.addCleanup(app.close)
        app.wait_for("Zählung")
        app.wait_for("143,00")
        return app

    def type_count(self, app):
        """One hundred, two twenties and a five: 145,00 against 143,00."""
        app.press("Down", "Down")
        app.type("1")
        app.press("Down", "Down")
        app.type("2")
        app.press("Down", "Down")
        app.type("1")
        app.wait_for("145,00")
        app.wait_for("2,00")

    def verify(self):
        return run_command(self.drive, "--verify", "MAI94.SAL")

    def test_a_count_typed_and_booked_as_difference(self):
        app = self.count_screen("--gezaehlt-von", "Anna")
        self.assertIn("Anna", app.text())
        self.type_count(app)
        app.press("F10")
        app.wait_for("2 = als Kassendifferenz buchen")
        self.assertIn("1 = als Tageseinnahme buchen", app.text())
        app.type("2")
        app.wait_for("Zählprotokoll drucken ? [J/N]")
        app.type("N")
        self.assertEqual(app.wait_exit(), 0)
        shown = app.text()
        self.assertRegex(shown, r"Ist \(gezählt\): +145,00")
        self.assertIn("Kassendifferenz Zählung 1", shown)
        self.assertEqual(kinds((self.drive / "MAI94.LOG").read_bytes()),
                         ["uebernommen", "kassensturz", "gebucht", "gespeichert"])
        month = (self.drive / "MAI94.SAL").read_bytes()
        self.assertIn(b"Kassendifferenz Z\x84hlung 1", month)
        self.assertIn("MAI94.BAK", entries(self.drive))
        verified = self.verify()
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)

    def test_daily_takings_with_the_protocol_as_pdf(self):
        app = self.count_screen("--printer", "PROTOKOLL.PDF")
        self.type_count(app)
        app.press("F10")
        app.wait_for("1 = als Tageseinnahme buchen")
        app.type("1")
        app.wait_for("Zählprotokoll drucken ? [J/N]")
        app.type("J")
        self.assertEqual(app.wait_exit(), 0)
        text = pdf_text(self.drive / "PROTOKOLL.PDF")
        self.assertIn("Tageseinnahme Zählung 1", text)
        self.assertRegex(text, r"Kette: [0-9a-f]{16}")
        self.assertEqual(self.verify().returncode, 0)

    def test_leaving_with_esc_writes_nothing(self):
        before = {n: (self.drive / n).read_bytes() for n in entries(self.drive)}
        app = self.count_screen()
        app.type("7")
        app.press("Escape")
        app.wait_for("verwerfen")
        app.type("J")
        self.assertEqual(app.wait_exit(), 0)
        self.assertIn("nicht gezählt", app.text())
        self.assertEqual({n: (self.drive / n).read_bytes() for n in entries(self.drive)}, before)

    def test_a_difference_of_nothing_asks_only_for_the_protocol(self):
        app = self.count_screen()
        app.press("Down", "Down")
        app.type("1")
        app.press("Down", "Down")
        app.type("2")
        app.press("Down", "Down", "Down", "Down", "Down")
        app.type("6")  # 0,50 x 6 = 3,00: 143,00 in all
        app.press("F10")
        app.wait_for("Zählprotokoll drucken ? [J/N]")
        app.type("N")
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(kinds((self.drive / "MAI94.LOG").read_bytes()),
                         ["uebernommen", "kassensturz", "gespeichert"])
        self.assertEqual((self.drive / "MAI94.SAL").read_bytes(), MAI)

    def test_a_locked_month_is_refused_before_the_screen(self):
        self.assertEqual(run_command(self.drive, "--kassensturz", "MAI94.SAL", "--zaehlung",
                                     "100=1").returncode, 0)
        self.assertEqual(run_command(self.drive, "--lock", "MAI94.SAL").returncode, 0)
        app = Saldimora(self.drive, args=("--kassensturz", "MAI94.SAL"))
        app.start()
        self.addCleanup(app.close)
        self.assertEqual(app.wait_exit(), 1)
        self.assertIn("festgeschrieben", app.text())
        self.assertNotIn("Zählung", app.text())

    def test_an_altered_count_with_its_chain_mended_is_named(self):
        app = self.count_screen()
        self.type_count(app)
        app.press("F10")
        app.wait_for("2 = als Kassendifferenz buchen")
        app.type("2")
        app.wait_for("Zählprotokoll drucken ? [J/N]")
        app.type("N")
        self.assertEqual(app.wait_exit(), 0)
        log = self.drive / "MAI94.LOG"
        lines = log.read_bytes().decode().splitlines()
        self.assertEqual(json.loads(lines[1])["art"], "kassensturz")
        # The till said 145,00; the altered record claims the book said so too, and the chain
        # is made to hold again: only what the count's figures say gives it away.
        lines[1] = lines[1].replace('"soll":14300', '"soll":14500')
        log.write_text("\n".join(rehashed(lines)) + "\n", encoding="utf-8")
        verified = self.verify()
        self.assertEqual(verified.returncode, 1)
        out = verified.stdout.decode()
        self.assertIn("Eintrag 2: Kassensturz: Soll 145.00 ist nicht der Bestand nach Buchung 4 "
                      "(richtig: 143.00)", out)
        self.assertIn("Eintrag 3: Betrag 2.00 ist nicht die Differenz des Kassensturzes von "
                      "Eintrag 2", out)


if __name__ == "__main__":
    unittest.main()
