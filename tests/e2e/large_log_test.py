"""The change log without a ceiling: a save onto a log past 4 MiB, then --verify over it; and
--lock started while a save is being answered, so that the two meet at the log's lock."""

import hashlib
import json
import subprocess
import unittest

from harness import (Saldimora, binary, book, configuration, month_file, open_month,
                     open_save_dialog, run_command, save_under_the_same_name)

MENU = "2 = Vorhandenen Monat bearbeiten"
STATUS = "Esc = Ende       F1 = Hilfe"
HAUS = month_file("Haushalt", 1, "Mai", "1994", 10000, [(2000, 3, "Start")])


def configured(**files) -> Saldimora:
    return Saldimora(files={"SALDI15.INF": configuration(colour=True, printer=1), **files})


def chained(record: dict, number: int, previous: str) -> str:
    """The record as line number, chained to previous: its hash over the line without it."""
    record = {k: v for k, v in record.items() if k != "hash"}
    record["nr"], record["vorher"] = number, previous
    body = json.dumps(record, ensure_ascii=False, separators=(",", ":"))
    digest = hashlib.sha256(body.encode("utf-8")).hexdigest()
    return body[:-1] + ',"hash":"' + digest + '"}'


def grown(log: bytes, size: int) -> bytes:
    """The log with its last record ("gespeichert") saved again and again up to size."""
    lines = log.decode("utf-8").splitlines()
    last = json.loads(lines[-1])
    out, number, previous = [log], last["nr"], last["hash"]
    total = len(log)
    while total < size:
        number += 1
        line = chained(last, number, previous)
        previous = json.loads(line)["hash"]
        out.append((line + "\n").encode("utf-8"))
        total += len(out[-1])
    return b"".join(out)


class LargeLogJourneys(unittest.TestCase):
    def test_a_save_onto_a_log_past_4_mib(self):
        with configured(**{"HAUS.SAL": HAUS}) as app:
            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            save_under_the_same_name(app)            # the log begins: taken over, saved
            log = grown(app.host_file("HAUS.LOG"), 5 << 20)
            app.write_host_file("HAUS.LOG", log)
            self.assertEqual(run_command(app.drive, "--verify", "HAUS.SAL").returncode, 0)

            open_month(app, 1)
            app.wait_for(STATUS, row=24)
            app.press("Down")
            book(app, "-", "300", "4", "Brot")
            save_under_the_same_name(app)
            self.assertNotIn("Falscher Dateiname", app.text())
            self.assertIn(b"Brot", app.host_file("HAUS.SAL"))
            after = app.host_file("HAUS.LOG")
            self.assertEqual(after[:len(log)], log)
            added = [json.loads(line) for line in after[len(log):].decode("utf-8").splitlines()]
            self.assertEqual([r["art"] for r in added], ["gebucht", "gespeichert"])
            verified = run_command(app.drive, "--verify", "HAUS.SAL")
            self.assertEqual(verified.returncode, 0, verified.stdout)
            self.assertIn(b"HAUS.SAL: in Ordnung", verified.stdout)

    def test_lock_racing_a_save(self):
        for round in range(3):
            with self.subTest(round=round), configured(**{"HAUS.SAL": HAUS}) as app:
                open_month(app, 1)
                app.wait_for(STATUS, row=24)
                save_under_the_same_name(app)
                open_month(app, 1)
                app.wait_for(STATUS, row=24)
                app.press("Down")
                book(app, "-", str(100 + round), "4", "Brot")
                open_save_dialog(app, shown="Name:")
                app.press("Enter")
                app.wait_for("berschreiben")
                # The lock starts as the overwrite is answered: both go for the log's lock.
                lock = subprocess.Popen([str(binary()), "--drive", f"C={app.drive}", "--lock",
                                         "HAUS.SAL"], cwd=app.drive, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                app.type("J")
                out, err = lock.communicate(timeout=20)
                app.wait_until(lambda: MENU in app.text() or "Falscher Dateiname" in app.text(),
                               what="the save's end")
                saved = b"Brot" in app.host_file("HAUS.SAL")
                verified = run_command(app.drive, "--verify", "HAUS.SAL")
                self.assertEqual(verified.returncode, 0, verified.stdout + err)
                if lock.returncode == 0:
                    # Whichever came first, the lock holds the state the file has.
                    self.assertIn(b"festgeschrieben (Eintrag", verified.stdout)
                    self.assertIn(b"in Ordnung", verified.stdout)
                    if not saved:
                        self.assertIn("Falscher Dateiname", app.text())
                else:
                    self.assertIn("nicht festgeschrieben", err.decode())
                    self.assertTrue(saved)


if __name__ == "__main__":
    unittest.main()
