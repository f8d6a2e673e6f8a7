"""The command line: help, version and a wrong option work without a terminal."""

import subprocess
import unittest

from harness import binary


def run(*args):
    return subprocess.run([str(binary()), *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=10)


class CommandLineTest(unittest.TestCase):
    def test_help(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"--drive", result.stdout)
        self.assertIn(b"--print DATEI.SAL", result.stdout)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout.rstrip().splitlines()[-1].startswith(b"Fehler melden"),
                        result.stdout)

    def test_version(self):
        result = run("--version")
        self.assertEqual(result.returncode, 0)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], "saldimora (Saldimora) 1.5.0")
        self.assertTrue(lines[1].startswith("Copyright (C) "), lines)
        self.assertIn("GPLv3+", lines[2])

    def test_bad_options_exit_2_with_one_line(self):
        for args in (["--bogus"], ["--drive"], ["--drive", "Q=/tmp"], ["--drive", "nonsense"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_without_a_terminal_fails_cleanly(self):
        # No controlling terminal at all: a message, not a hang or a raw-mode mess.
        result = subprocess.run([str(binary())], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10, start_new_session=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"Terminal", result.stderr)


if __name__ == "__main__":
    unittest.main()
