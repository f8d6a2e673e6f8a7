"""Hostile printers and destinations through the built binary: a printer that hangs up,
statements without bound, control bytes in texts, links planted at the PDF destination, and a
real spooler. Each table starts with the case that first showed the fault.

    SALDIMORA_BIN=build/saldimora python3 -m unittest tests/e2e/hostile_printer_test.py
"""

import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from harness import ROOT, Saldimora, configuration, pdf_info, pdf_text  # noqa: E402
from hostile import STAND_IN, month, big_month, raw_month, plain_environment, Folder  # noqa: E402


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
