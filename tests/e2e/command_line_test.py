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

    def test_wrong_combinations_are_named_exactly(self):
        hint = b" (saldimora --help zeigt die Aufrufform)\n"
        # The commands over month files, in the order of --help.
        over_months = ["--export", "--summary", "--verify", "--bericht", "--lock", "--beleg",
                       "--belege"]
        # Every command --print is named against, in the order of --help.
        every_but_print = over_months[:5] + ["--kassensturz"] + over_months[5:]

        def joined(names, word):
            return (", ".join(names[:-1]) + f" {word} " + names[-1]).encode()

        def listed(word):
            return joined(over_months, word)

        cases = [
            (["--csv-safe", "--export", "journal", "A.SAL"], b"--csv-safe geh\xc3\xb6rt zu --export csv"),
            (["--datev-settings=D.INI", "--summary", "A.SAL"],
             b"--datev-settings geh\xc3\xb6rt zu --export datev"),
            (["--allow-negative", "--lock", "A.SAL"], b"--allow-negative nur mit --verify"),
            (["--export", "csv", "--export=journal", "A.SAL"], b"--export nur einmal angeben"),
            (["--verify", "--lock", "A.SAL"], b"nur eines von " + listed("und")),
            (["--lock", "A.SAL", "--print", "A.SAL"],
             b"--print nicht zusammen mit " + joined(every_but_print, "oder")),
            (["--kassensturz", "A.SAL", "--lock", "A.SAL"],
             b"--kassensturz nicht zusammen mit " + joined(["--print"] + over_months, "oder")),
            (["--zaehlung", "50=1", "--summary", "A.SAL"],
             b"--zaehlung geh\xc3\xb6rt zu --kassensturz"),
            (["--kassensturz", "A.SAL", "--zaehlung", "50=1", "--zaehlung=7=1"],
             b"--zaehlung: 7 ist kein Schein und keine M\xc3\xbcnze"),
            (["--export", "ods"], b"--export kennt csv, journal und datev, nicht ods"),
            (["--summary=A.SAL"], b"unbekannte Angabe --summary=A.SAL"),
            (["--verify", "--printer"], b"zu --printer fehlt der Wert"),
            (["--print", "A.SAL", "B.SAL"], b"unbekannte Angabe B.SAL"),
            (["--summary", "--", "--help"], None),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.stdout, b"")
                if message is None:  # after "--" a name is a month file, here a missing one
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(b"--help: nicht gefunden", result.stderr)
                    continue
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, b"saldimora: " + message + hint)

    def test_without_a_terminal_fails_cleanly(self):
        # No controlling terminal at all: a message, not a hang or a raw-mode mess.
        result = subprocess.run([str(binary())], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10, start_new_session=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"Terminal", result.stderr)


if __name__ == "__main__":
    unittest.main()
