"""Hostile and careless input through the built binary: a printer that hangs up, statements
without bound, names typed in UTF-8, months that the journal peers read differently, commands
short of memory, links planted at the PDF destination, leftovers of killed runs, and the
smaller faults. Each table starts with the case that first showed the fault.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/hostile_input_test.py
"""

import csv
import io
import os
import pty
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import (ROOT, Saldimora, binary, configuration, entries, month_file,  # noqa: E402
                     pdf_info, pdf_text)

TITLE = "Kontoabrechnung Mai 1993"
MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]
STAND_IN = "?"  # what a control byte inside a text or the account name prints as


def month(name="Haushalt", year="1993", bookings=((1234, 4, "Lohn"), (-50, 5, "Brötchen"))):
    return month_file(name, 1, "Mai", year, 900, list(bookings))


def big_month(text_length=20):
    """999 bookings: a statement of 36 pages, larger than any pipe buffer."""
    return month(bookings=[(100, 1, f"Buchung {i:03} " + "x" * text_length) for i in range(999)])


def raw_month(text: bytes, name=b"Haushalt") -> bytes:
    """A month file from outside: one booking whose text holds whatever bytes it is given."""
    return (name + b"\r\n 1 \r\nMai\r\n1993\r\n 0 \r\n 100 \r\n 100 \r\n 1 \r\n" + text + b"\r\n")


def plain_environment(**extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LC_", "SALDIMORA_")) and k != "LANG"}
    env.update(extra)
    return env


class Folder(unittest.TestCase):
    """A drive folder with the configuration in it; run() starts the program there."""

    printer_type = 1

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="saldimora-hostile-")
        self.tmp = Path(self._tmp.name)
        self.drive = self.tmp / "c"
        self.drive.mkdir()
        (self.drive / "SALDI15.INF").write_bytes(configuration(printer=self.printer_type))

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, name, data: bytes):
        path = self.drive / name
        path.write_bytes(data)
        return path

    def command(self, *args):
        return [str(binary()), "--drive", f"C={self.drive}", *args]

    def run_program(self, *args, env=None, timeout=60, prefix=(), cwd=None, **kwargs):
        kwargs.setdefault("capture_output", True)
        return subprocess.run([*prefix, *self.command(*args)], cwd=cwd or self.drive,
                              env=env or plain_environment(), stdin=subprocess.DEVNULL,
                              timeout=timeout, **kwargs)

    def leftovers(self, folder=None):
        return sorted(p.name for p in (folder or self.tmp).iterdir()
                      if p.name.startswith(".") and ".pdf." in p.name.lower())


# --- 1. a printer that stops reading ---------------------------------------------------------

class PrinterThatHangsUp(Folder):
    def setUp(self):
        super().setUp()
        self.write("BIG.SAL", big_month(text_length=40))

    def reader_of(self, fifo):
        return subprocess.Popen(["sh", "-c", f"head -c 100 < '{fifo}' > /dev/null"])

    def test_broken_pipe_on_every_destination_is_printer_error_57(self):
        fifo = self.tmp / "p.fifo"
        os.mkfifo(fifo)
        for name, destination in (("FIFO", str(fifo)),
                                  ("command", "|head -c 100 > /dev/null"),
                                  ("PDF to a command", "pdf|head -c 100 > /dev/null"),
                                  ("standard output", "-")):
            with self.subTest(name):
                reader = self.reader_of(fifo) if name == "FIFO" else None
                run = subprocess.Popen(self.command("--printer", destination, "--print",
                                                    "BIG.SAL"),
                                       cwd=self.drive, env=plain_environment(),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
                if name == "standard output":
                    run.stdout.read(100)
                run.stdout.close()
                status = run.wait(timeout=30)
                stderr = run.stderr.read().decode()
                run.stderr.close()
                if reader:
                    reader.wait(timeout=10)
                self.assertEqual(status, 1, f"ended by SIGPIPE? {status} {stderr}")
                self.assertIn("Fehler 57", stderr)

    def test_from_menu_3_the_program_goes_on_and_restores_the_terminal(self):
        fifo = self.tmp / "p.fifo"
        os.mkfifo(fifo)
        reader = self.reader_of(fifo)
        settings_before = (self.drive / "SALDI15.INF").read_bytes()
        with Saldimora(drive=self.drive, args=["--printer", str(fifo)],
                       env={"SALDIMORA_PRINTER_TIMEOUT": "5"}) as app:
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("3")
            app.wait_for("Dateiauswahl")
            app.press("Down", "Enter")
            app.wait_for("Bitte geben Sie den oberen Rand ein.")
            app.type("2")
            app.press("Enter")
            # Error 57 is a file error: its window, then the main menu again.
            app.wait_for("Falscher Dateiname oder Laufwerksfehler", timeout=15)
            app.press("Enter")
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("5")
            self.assertEqual(app.wait_exit(timeout=10), 0)
            modes = app.terminal_modes().split()
            self.assertIn("icanon", modes)
            self.assertIn("echo", modes)
            self.assertFalse(app.alternate_screen())
        reader.wait(timeout=10)
        # The session's settings were written: the top margin typed for the print job.
        self.assertNotEqual((self.drive / "SALDI15.INF").read_bytes(), settings_before)
        self.assertTrue((self.drive / "SALDI15.INF").read_bytes().endswith(b"\r\n2\r\n"))


# --- 2. a statement without bound, control bytes in texts ----------------------------------

class StatementWithoutBound(Folder):
    LIMIT = ("prlimit", "--as=536870912")

    def test_job_past_the_bounds_is_a_clear_printer_error(self):
        for name, text in (("two million form feeds", b"X\f" * 2_000_000),
                           ("two million escapes", b"X\x1b" * 2_000_000),
                           ("a text of four million characters", b"X" * 4_000_000)):
            with self.subTest(name):
                self.write("HUGE.SAL", raw_month(text))
                out = self.tmp / "huge.pdf"
                run = self.run_program("--printer", str(out), "--print", "HUGE.SAL",
                                       prefix=self.LIMIT, timeout=120)
                stderr = run.stderr.decode()
                self.assertEqual(run.returncode, 1, stderr)
                self.assertIn("zu groß", stderr)
                self.assertIn("Fehler 57", stderr)
                self.assertFalse(out.exists())
                self.assertEqual(self.leftovers(), [])

    def long_job(self):
        """The largest statement within the bounds: every booking with a long text."""
        self.write("LONG.SAL", month(bookings=[(100, 1, "%03d " % i + "x" * 1500)
                                               for i in range(999)]))

    def drawing(self):
        """The PDF of the job has begun to arrive in its temporary file."""
        for name in self.leftovers():
            try:
                if (self.tmp / name).stat().st_size > 0:
                    return True
            except FileNotFoundError:
                pass
        return False

    def test_a_signal_or_the_time_out_ends_the_rendering_soon(self):
        self.long_job()
        out = self.tmp / "long.pdf"
        for name, env, action in (
                ("SIGTERM", {}, signal.SIGTERM),
                ("SIGINT", {}, signal.SIGINT),
                ("time-out", {"SALDIMORA_PRINTER_TIMEOUT": "0.05"}, None)):
            # The pages go to the destination as they are drawn: the time-out is that of a
            # destination that stops taking them (a command that never reads).
            printer = str(out) if action else "pdf|sleep 30"
            with self.subTest(name):
                out.unlink(missing_ok=True)
                run = subprocess.Popen([*self.LIMIT, *self.command("--printer", printer,
                                                                   "--print", "LONG.SAL")],
                                       cwd=self.drive, env=plain_environment(**env),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE)
                # The whole job takes a few tenths of a second: the signal goes once the first
                # piece of the PDF is in the job's temporary file, while the pages are drawn.
                begun = time.monotonic()
                while (action and not self.drawing() and run.poll() is None
                       and time.monotonic() - begun < 10):
                    time.sleep(0.001)
                since = time.monotonic()
                if action:
                    run.send_signal(action)
                status = run.wait(timeout=60)
                took = time.monotonic() - since
                stderr = run.stderr.read().decode()
                run.stderr.close()
                print(f"\n  {name}: ended {took:.3f} s after the {name}", file=sys.stderr)
                if action:
                    self.assertEqual(status, -action, stderr)
                else:
                    self.assertEqual(status, 1, stderr)
                    self.assertIn("System Fehler 24", stderr)
                self.assertLess(took, 3.0, "ended soon, not after the whole rendering")
                self.assertFalse(out.exists())
                self.assertEqual(self.leftovers(), [])

    def test_control_bytes_in_texts_print_as_one_stand_in(self):
        text = b"Brot\x1b(s5H\x0eA\x14B\x0cC\nD\x07E\x00F\x1bE"  # a CR would end the line
        self.write("CTRL.SAL", raw_month(text, name=b"Haus\x1b@halt\x0c"))
        shown = "Brot?(s5H?A?B?C?D?E?F?E".replace("?", STAND_IN)
        account = "Konto: Haus?@halt?".replace("?", STAND_IN)
        for printer_type in (1, 2, 3):
            with self.subTest(printer_type=printer_type):
                (self.drive / "SALDI15.INF").write_bytes(configuration(printer=printer_type))
                out = self.tmp / f"raw{printer_type}.prn"
                run = self.run_program("--printer", str(out), "--print", "CTRL.SAL")
                self.assertEqual(run.returncode, 0, run.stderr)
                raw = out.read_bytes()
                self.assertIn(shown.encode(), raw)
                self.assertIn(account.encode(), raw)
                # The statement's own commands are all that is left: line ends, form feeds,
                # the title's and the reset's sequences.
                own = re.sub(rb"\x1b\(s\d+[QH]|\x1b[@E]|\r\n|\x0c|\x0e", b"", raw)
                self.assertIsNone(re.search(rb"[\x00-\x1f]", own), own[:200])
        out = self.tmp / "ctrl.pdf"
        run = self.run_program("--printer", str(out), "--print", "CTRL.SAL")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(pdf_info(out)["Pages"], "1")
        text = pdf_text(out)
        self.assertIn(shown, text)
        self.assertIn(account, " ".join(text.split()))


# --- 3. names as the dialog shows them ---------------------------------------------------------

class NamesTypedInUtf8(Folder):
    def test_dialog_names_work_on_the_command_line(self):
        for host, argument in (("märz94.sal", "MÄRZ94.SAL"),
                               ("Müller Kasse.SAL", "MÜLLER~1.SAL"),
                               ("Müller Kasse.SAL", "müller~1.sal"),
                               ("märz94.sal", "C:\\MÄRZ94.SAL")):
            with self.subTest(argument=argument):
                for old in self.drive.glob("*.[sS][aA][lL]"):
                    old.unlink()
                self.write(host, month())
                run = self.run_program("--summary", argument)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                self.assertIn(argument, run.stdout.decode())

    def test_name_that_code_page_437_cannot_hold_gets_a_clear_message(self):
        for argument in ("€URO.SAL".encode(), b"\xff\xfeX.SAL"):
            with self.subTest(argument=argument):
                run = subprocess.run([os.fsencode(binary()), b"--drive",
                                      f"C={self.drive}".encode(), b"--summary", argument],
                                     cwd=self.drive, env=plain_environment(),
                                     capture_output=True, timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertIn("Codepage 437", run.stderr.decode())


# --- 4. the journal read by both peers ------------------------------------------------------

class JournalForBothPeers(Folder):
    def peers(self, journal: bytes):
        hledger = subprocess.run(["hledger", "-f", "-", "check"], input=journal,
                                 capture_output=True)
        ledger = subprocess.run(["ledger", "-f", "-", "bal"], input=journal, capture_output=True)
        return hledger, ledger

    def test_blanks_in_the_account_name_are_cleaned_for_both_peers(self):
        for name in ("Haus\xa0 halt", "Haus \xa0halt", "Haus\xa0\xa0halt", "\xa0Kasse\xa0",
                     "Haus\t\xa0halt"):
            with self.subTest(name=name):
                self.write("MAI93.SAL", month(name=name))
                summary = self.run_program("--summary", "MAI93.SAL")
                self.assertEqual(summary.returncode, 0)
                journal = self.run_program("--export", "journal", "MAI93.SAL")
                self.assertEqual(journal.returncode, 0, journal.stderr)
                for peer in self.peers(journal.stdout):
                    self.assertEqual(peer.returncode, 0, peer.stderr.decode())

    def test_years_before_1400_are_a_data_error_for_the_journal(self):
        for year, said in (("1000", "vor 1400"), ("1", "nicht erkennbar"), ("1399", "vor 1400"),
                           ("1400", None)):
            accepted = said is None
            with self.subTest(year=year):
                self.write("ALT.SAL", month(year=year))
                journal = self.run_program("--export", "journal", "ALT.SAL")
                if accepted:
                    self.assertEqual(journal.returncode, 0, journal.stderr)
                    for peer in self.peers(journal.stdout):
                        self.assertEqual(peer.returncode, 0, peer.stderr.decode())
                else:
                    self.assertEqual(journal.returncode, 1)
                    self.assertIn("ALT.SAL", journal.stderr.decode())
                    self.assertIn(said, journal.stderr.decode())
                    self.assertNotIn(f"{int(year):04}-05", journal.stdout.decode())
                table = self.run_program("--export", "csv", "ALT.SAL")
                self.assertEqual(table.returncode, 0, table.stderr)
                rows = list(csv.DictReader(io.StringIO(table.stdout.decode()), delimiter=";"))
                self.assertEqual(len(rows), 2)
                self.assertEqual({r["Datum"] for r in rows},
                                 {"04.05.1400", "05.05.1400"} if accepted else {""})

    def test_a_file_given_twice_is_named_once_and_read_once(self):
        self.write("MAI93.SAL", month())
        self.write("Müller Kasse.SAL", month(name="Müller"))
        for names in (["MAI93.SAL", "MAI93.SAL"],
                      ["MAI93.SAL", str(self.drive / "MAI93.SAL")],
                      ["mai93.sal", "C:\\MAI93.SAL"],
                      ["MÜLLER~1.SAL", "Müller Kasse.SAL"]):
            with self.subTest(names=names):
                summary = self.run_program("--summary", *names)
                self.assertEqual(summary.returncode, 0, summary.stderr.decode())
                stderr = summary.stderr.decode()
                self.assertEqual(len(stderr.strip().splitlines()), 1, stderr)
                self.assertIn(names[1], stderr)
                rows = re.findall(r"^\S.* 1993 ", summary.stdout.decode(), re.M)
                self.assertEqual(len(rows), 1, summary.stdout.decode())
                journal = self.run_program("--export", "journal", *names)
                self.assertEqual(journal.returncode, 0, journal.stderr)
                self.assertEqual(len(journal.stderr.decode().strip().splitlines()), 1)
                for peer in self.peers(journal.stdout):
                    self.assertEqual(peer.returncode, 0, peer.stderr.decode())
                table = self.run_program("--export", "csv", *names)
                self.assertEqual(len(table.stdout.decode().strip().splitlines()), 3)


# --- 5. commands short of memory -----------------------------------------------------------

class CommandsShortOfMemory(Folder):
    def test_ten_thousand_empty_months_within_500_mb(self):
        names = []
        for i in range(10_000):
            names.append(f"M{i:05}.SAL")
            self.write(names[-1], month_file("Haushalt", 1, MONTHS[i % 12], str(1500 + i // 12),
                                             900, []))
        out, err = self.tmp / "summary.out", self.tmp / "summary.err"
        with open(out, "wb") as stdout, open(err, "wb") as stderr:
            run = subprocess.Popen(["prlimit", "--as=524288000",
                                    *self.command("--summary", *names)],
                                   cwd=self.drive, env=plain_environment(),
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
            _, status, usage = os.wait4(run.pid, 0)
            run.returncode = os.waitstatus_to_exitcode(status)
        # Memory is measured in the benchmarks; the figure is shown here for the record.
        print(f"\n  peak {usage.ru_maxrss / 1024:.1f} MB", file=sys.stderr)
        self.assertEqual(run.returncode, 0, err.read_bytes()[-300:])
        self.assertIn("Alle Bestände stimmen.", out.read_text())

    def test_internal_failure_is_a_message_and_status_1(self):
        full = month(bookings=[(100, 1, f"Buchung Nummer {i:03} mit Text") for i in range(999)])
        names = []
        for i in range(400):
            names.append(f"V{i:03}.SAL")
            self.write(names[-1], full)
        self.write("LONG.SAL", month(bookings=[(100, 1, "%03d " % i + "x" * 1500)
                                               for i in range(999)]))
        # 400 full months need more than 20 MiB however compactly they are kept; a statement is
        # drawn page by page, so only a limit below what printing needs at all makes it fail.
        books, printing = ("prlimit", "--data=20971520"), ("prlimit", "--data=5242880")
        for args, limit in ((("--summary", *names), books),
                            (("--export", "csv", *names), books),
                            (("--export", "journal", *names), books),
                            (("--printer", str(self.tmp / "long.pdf"), "--print", "LONG.SAL"),
                             printing)):
            with self.subTest(command=args[0]):
                run = self.run_program(*args, prefix=limit, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, capture_output=False,
                                       timeout=120)
                stderr = run.stderr.decode()
                self.assertEqual(run.returncode, 1, stderr[-300:])
                self.assertRegex(stderr, r"saldimora: .*Speicher")
                self.assertEqual(self.leftovers(), [])


# --- 6. links at the PDF destination -------------------------------------------------------

@unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                     "needs root to set up the users and setpriv to drop to nobody")
class PdfDestinationInAStickyFolder(Folder):
    def setUp(self):
        super().setUp()
        os.chmod(self.tmp, 0o755)
        self.nobody = pwd.getpwnam("nobody")
        self.shared = self.tmp / "shared"
        self.shared.mkdir()
        os.chmod(self.shared, 0o1777)
        os.chown(self.drive, self.nobody.pw_uid, self.nobody.pw_gid)
        self.write("MAI93.SAL", month())
        self.mine = self.drive / "mine"
        self.mine.mkdir()
        os.chown(self.mine, self.nobody.pw_uid, self.nobody.pw_gid)

    def as_nobody(self, path):
        os.chown(path, self.nobody.pw_uid, self.nobody.pw_gid, follow_symlinks=False)
        return path

    def link(self, name, target, owner):
        path = self.shared / name
        path.symlink_to(target)
        os.chown(path, owner, owner, follow_symlinks=False)
        return path

    def test_links_and_special_files_at_the_pdf_path(self):
        victim = self.mine / "victim.txt"
        victim.write_bytes(b"mine")
        self.as_nobody(victim)
        other = 1  # daemon: neither the folder's owner nor the one who prints
        cases = (
            ("link of someone else", lambda: self.link("out.pdf", victim, other), False, None),
            ("own link", lambda: self.link("own.pdf", self.mine / "own.pdf", self.nobody.pw_uid),
             True, self.mine / "own.pdf"),
            ("own dangling link", lambda: self.link("new.pdf", self.mine / "new.pdf",
                                                    self.nobody.pw_uid),
             True, self.mine / "new.pdf"),
            ("dangling into a missing folder",  # as a missing folder: not responding
             lambda: self.link("gone.pdf", self.mine / "nix" / "gone.pdf", self.nobody.pw_uid),
             False, "System Fehler 24"),
            ("FIFO", lambda: self.as_nobody(self.fifo(self.shared / "x.pdf")), False, None),
            ("folder", lambda: self.as_nobody(self.folder(self.shared / "d.pdf")), False, None),
            ("device", lambda: self.link("null.pdf", "/dev/null", self.nobody.pw_uid), False,
             None),
        )
        for name, make, accepted, result in cases:
            with self.subTest(name):
                path = make()
                before = os.lstat(path)
                run = self.run_program(
                    "--printer", str(path), "--print", "MAI93.SAL", timeout=20,
                    prefix=("setpriv", f"--reuid={self.nobody.pw_uid}",
                            f"--regid={self.nobody.pw_gid}", "--clear-groups"))
                stderr = run.stderr.decode()
                after = os.lstat(path)
                self.assertEqual(stat.S_IFMT(after.st_mode), stat.S_IFMT(before.st_mode))
                if accepted:
                    self.assertEqual(run.returncode, 0, stderr)
                    self.assertTrue(result.read_bytes().startswith(b"%PDF"))
                else:
                    self.assertEqual(run.returncode, 1, stderr)
                    self.assertIn(result or "Fehler 57", stderr)
                self.assertEqual(victim.read_bytes(), b"mine")
                self.assertEqual(self.leftovers(self.shared), [])
                self.assertEqual(self.leftovers(self.mine), [])

    @staticmethod
    def fifo(path):
        os.mkfifo(path)
        return path

    @staticmethod
    def folder(path):
        path.mkdir()
        return path


# --- 7. leftovers ----------------------------------------------------------------------------

class Leftovers(Folder):
    def test_signals_during_a_pdf_print_leave_no_temporary_file(self):
        self.write("BIG.SAL", big_month())
        out = self.tmp / "Auszug.pdf"
        kills = [(sig, delay / 1000) for delay in range(0, 40, 3)
                 for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)][:40]
        for sig, delay in kills:
            run = subprocess.Popen(self.command("--printer", str(out), "--print", "BIG.SAL"),
                                   cwd=self.drive, env=plain_environment(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            time.sleep(delay)
            run.send_signal(sig)
            status = run.wait(timeout=30)
            self.assertIn(status, (0, -sig, 128 + sig))
            self.assertEqual(self.leftovers(), [], f"after {sig.name} at {delay * 1000:.0f} ms")

    def test_a_leftover_month_of_a_killed_save_is_offered_or_removed(self):
        complete = month(bookings=((500, 3, "gerettet"),))
        self.write(".saldimora-Ab12Cd", complete)
        self.write(".saldimora-Xy34Zw", complete[: len(complete) - 9])  # cut in the last text
        self.write(".saldimora-Qr56St", b"Haushalt\r\n 1 \r\n")  # cut in the header
        self.write("RETTNG01.SAL", month())  # taken: the next number is used
        # The killed saves noted their temporary files in the folder's journal.
        self.write(".saldimora-zwischendateien", b".saldimora-Ab12Cd\n.saldimora-Xy34Zw\n"
                   b".saldimora-Qr56St\n")
        with Saldimora(drive=self.drive) as app:
            app.wait_for("3 = Saldimora ausdrucken", row=18)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            shown = app.text()
        self.assertEqual((self.drive / "RETTNG02.SAL").read_bytes(), complete)
        self.assertEqual((self.drive / "RETTNG01.SAL").read_bytes(), month())
        self.assertEqual([n for n in entries(self.drive) if n.startswith(".")],
                         [])
        self.assertIn("RETTNG02.SAL", shown)


# --- 8. smaller faults -----------------------------------------------------------------------

class SmallerFaults(Folder):
    def test_printer_time_out_below_one_millisecond_counts_as_one(self):
        self.write("MAI93.SAL", month())
        for value in ("0.0001", "1e9"):
            with self.subTest(value=value):
                out = self.tmp / "t.prn"
                out.unlink(missing_ok=True)
                run = self.run_program("--printer", str(out), "--print", "MAI93.SAL",
                                       env=plain_environment(SALDIMORA_PRINTER_TIMEOUT=value))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(b"Kontoabrechnung", out.read_bytes())

    def test_csv_escapes_controls_only_on_a_terminal_and_guards_formulas_on_request(self):
        self.write("MAI93.SAL", month(bookings=((100, 1, "\x1b]0;pwned\x07"), (-100, 2, "=1+1"),
                                                (100, 3, "@SUM(A1)"), (100, 4, "+49 Tel"),
                                                (-2000, 5, "-Miete"))))
        piped = self.run_program("--export", "csv", "MAI93.SAL")
        self.assertIn(b"\x1b]0;pwned\x07", piped.stdout)
        self.assertIn(b";=1+1", piped.stdout)
        safe = self.run_program("--export", "csv", "--csv-safe", "MAI93.SAL")
        self.assertEqual(safe.returncode, 0, safe.stderr)
        rows = list(csv.DictReader(io.StringIO(safe.stdout.decode()), delimiter=";"))
        self.assertEqual([r["Text"] for r in rows][1:],
                         ["'=1+1", "'@SUM(A1)", "'+49 Tel", "'-Miete"])
        self.assertEqual(rows[4]["Bestand"], "-9,00")  # a number stays a number
        self.assertEqual(rows[0]["Text"], "\x1b]0;pwned\x07")  # the rest as it is
        leader, follower = pty.openpty()
        try:
            shown = subprocess.run(self.command("--export", "csv", "MAI93.SAL"), cwd=self.drive,
                                   env=plain_environment(), stdin=subprocess.DEVNULL,
                                   stdout=follower, stderr=subprocess.PIPE, timeout=30)
            os.close(follower)
            follower = -1
            data = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                data += chunk
        finally:
            os.close(leader)
            if follower >= 0:
                os.close(follower)
        self.assertEqual(shown.returncode, 0)
        self.assertNotIn(b"\x1b", data)
        self.assertNotIn(b"\x07", data)
        self.assertIn(b"pwned", data)

    def test_too_large_and_too_deep_say_so(self):
        self.write("GROSS.SAL", month() + b" " * (4 * 1024 * 1024))
        run = self.run_program("--summary", "GROSS.SAL")
        self.assertEqual(run.returncode, 1)
        self.assertIn("zu groß", run.stderr.decode())
        self.assertIn("4 MiB", run.stderr.decode())
        parts = ["d" * 200] * 25
        deep = self.drive
        fd = os.open(deep, os.O_RDONLY)
        for part in parts:  # deeper than PATH_MAX: made step by step
            os.mkdir(part, dir_fd=fd)
            next_fd = os.open(part, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = next_fd
        os.close(fd)
        run = subprocess.run(self.command("--summary", "X.SAL"), env=plain_environment(),
                             cwd=self.drive, stdin=subprocess.DEVNULL, capture_output=True,
                             preexec_fn=lambda: [os.chdir(p) for p in parts], timeout=30)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("zu lang", run.stderr.decode())
        shutil.rmtree(self.drive / parts[0])

    def test_docs_agree_on_the_default_printer(self):
        for doc in ("docs/saldimora.1", "docs/BEDIENUNG.md", "README.md"):
            with self.subTest(doc=doc):
                text = (ROOT / doc).read_text()
                self.assertFalse("LPT1.PRN" in text, "the man page names LPT1.PRN")
                self.assertIn("LPT1.PDF", text)

    def test_job_title_reaches_lp_and_every_pdf_command(self):
        self.write("MAI93.SAL", month())
        bin_dir = self.tmp / "bin"
        bin_dir.mkdir()
        fake = bin_dir / "lp"
        fake.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{self.tmp}/lp.args'\n"
                        f"cat > '{self.tmp}/lp.pdf'\n")
        fake.chmod(0o755)
        env = plain_environment(PATH=f"{bin_dir}:{os.environ['PATH']}")
        for printer in (None, "pdf|lp -d TEST"):
            with self.subTest(printer=printer):
                args = ["--printer", printer] if printer else []
                run = self.run_program(*args, "--print", "MAI93.SAL", env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(f"-t\n{TITLE}\n", (self.tmp / "lp.args").read_text())
                self.assertEqual(pdf_info(self.tmp / "lp.pdf")["Title"], TITLE)
        run = self.run_program("--printer",
                               f"pdf|printf %s \"$SALDIMORA_JOB_TITLE\" > '{self.tmp}/title'; "
                               "cat > /dev/null", "--print", "MAI93.SAL", env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((self.tmp / "title").read_text(), TITLE)

    def test_texts_and_account_names_of_255_bytes_print_in_full(self):
        text = "".join(chr(ord("a") + i % 26) for i in range(250)) + "ENDE!"
        name = "".join(chr(ord("A") + i % 26) for i in range(250)) + "KONTO"
        self.write("LANG.SAL", month(name=name, bookings=((100, 1, text),)))
        for printer_type in (1, 2, 3):
            with self.subTest(printer_type=printer_type):
                (self.drive / "SALDI15.INF").write_bytes(configuration(printer=printer_type))
                out = self.tmp / f"lang{printer_type}.prn"
                run = self.run_program("--printer", str(out), "--print", "LANG.SAL")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(text.encode(), out.read_bytes())
                self.assertIn(name.encode(), out.read_bytes())
        out = self.tmp / "lang.pdf"
        run = self.run_program("--printer", str(out), "--print", "LANG.SAL")
        self.assertEqual(run.returncode, 0, run.stderr)
        joined = "".join(pdf_text(out).split())
        self.assertIn(text, joined)
        self.assertIn(name, joined)


@unittest.skipUnless(shutil.which("cupsd") and shutil.which("lp"), "cups is not installed")
class RealSpooler(Folder):
    QUEUE = "SALDIMORA_TEST"

    def setUp(self):
        super().setUp()
        # The spooler's filters run as its own user and read the job from the spool folder:
        # the folders above it must let them through (a temporary folder is private).
        self.tmp.chmod(0o755)
        self.spool = self.tmp / "spool"
        start = subprocess.run([str(ROOT / "scripts" / "test_spooler.sh"), "start",
                                str(self.spool), self.QUEUE], capture_output=True, text=True,
                               timeout=60)
        if start.returncode != 0:
            self.skipTest(f"cupsd does not start here: {start.stderr.strip()}")
        self.addCleanup(subprocess.run, [str(ROOT / "scripts" / "test_spooler.sh"), "stop",
                                         str(self.spool)])
        self.socket = start.stdout.strip()

    def test_default_route_arrives_as_a_pdf_with_text_and_title(self):
        self.write("MAI93.SAL", month())
        env = plain_environment(CUPS_SERVER=self.socket)
        since = time.time() - 1
        run = self.run_program("--printer", f"pdf|lp -d {self.QUEUE}", "--print", "MAI93.SAL",
                               env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        job = re.search(rf"{self.QUEUE}-(\d+)", run.stdout.decode())
        self.assertIsNotNone(job, run.stdout)
        # cups-pdf writes the PDF under its final name as it goes: it is whole once the
        # spooler counts the job as completed.
        deadline = time.monotonic() + 30
        completed = ""
        while job.group(0) not in completed.split() and time.monotonic() < deadline:
            time.sleep(0.2)
            completed = subprocess.run(["lpstat", "-W", "completed", "-o", self.QUEUE],
                                       env=env, capture_output=True, text=True).stdout
        self.assertIn(job.group(0), completed.split(), "the job never completed")
        # Job numbers start again with each spooler: only a file of this run counts.
        out_dir = Path(pwd.getpwuid(os.getuid()).pw_dir) / "PDF"
        found = [p for p in sorted(out_dir.glob(f"*-job_{job.group(1)}.pdf"))
                 if p.stat().st_mtime >= since]
        self.assertEqual(len(found), 1, f"no PDF of job {job.group(1)} in {out_dir}")
        self.addCleanup(found[0].unlink)
        # The queue names its files after the job's title (cups-pdf's TitlePref=1): the title
        # given to lp -t. cups-pdf makes the PDF anew from PostScript, so the title of the PDF's
        # own metadata does not come through; the name is where the job's title shows.
        self.assertTrue(found[0].name.startswith("Kontoabrechnung_Mai_1993-job_"), found[0].name)
        self.assertEqual(pdf_info(found[0])["Pages"], "1")
        text = " ".join(pdf_text(found[0]).split())
        self.assertIn("Konto: Haushalt", text)
        self.assertIn("Brötchen", text)


if __name__ == "__main__":
    unittest.main()
