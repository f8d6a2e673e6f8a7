"""What the hostile-input journeys share: the months they feed the program, an environment
without locale or program settings, and a drive folder with the configuration in it."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import binary, configuration, month_file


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
