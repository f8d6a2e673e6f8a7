"""The terminal side: leaving restores the terminal, signals end the run without writing,
a too small terminal gets a notice, keys reach the program through the decoder."""

import os
import signal
import unittest

from harness import Saldimora, configuration


def assert_restored(test, app):
    test.assertFalse(app.alternate_screen(), "back on the normal screen")
    test.assertTrue(app.cursor()[2], "the cursor is shown again")
    modes = app.terminal_modes().split()
    for mode in ("icanon", "echo", "isig", "icrnl", "opost"):
        test.assertIn(mode, modes, "line mode is back")


class TerminalTest(unittest.TestCase):
    def test_normal_end_restores_the_terminal(self):
        with Saldimora(files={"SALDI15.INF": configuration()}) as app:
            app.wait_for("5 = Ende")
            self.assertTrue(app.alternate_screen())
            self.assertFalse(app.cursor()[2])
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            assert_restored(self, app)

    def test_signals_restore_and_write_nothing(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name), Saldimora() as app:
                app.wait_for("Bildschirmadaptertest")
                app.type("j")
                app.wait_for("Druckereinstellung")
                os.kill(app.pid(), sig)
                self.assertEqual(app.wait_exit(), 128 + sig)
                assert_restored(self, app)
                self.assertFalse(app.host_path("SALDI15.INF").exists())

    def test_too_small_terminal_shows_notice_and_swallows_keys(self):
        with Saldimora(files={"SALDI15.INF": configuration()}) as app:
            app.wait_for("5 = Ende")
            menu = app.settle()
            app.resize(70, 20)
            app.wait_for("Bitte das Terminal auf mindestens 80 x 25 Zeichen", row=1)
            app.type("5")  # would end the program if it got through
            app.settle()
            self.assertIsNone(app.exited())
            app.resize(80, 25)
            app.wait_for("5 = Ende")
            self.assertEqual(app.settle(), menu)
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)

    def test_larger_terminal_shows_screen_at_top_left(self):
        with Saldimora(files={"SALDI15.INF": configuration()}, width=100, height=30) as app:
            app.wait_for("5 = Ende")
            app.settle()
            self.assertEqual(app.row(14)[23:46], "1 = Neuen Monat anlegen")
            self.assertEqual(app.row(26).strip(), "")
            self.assertEqual(app.row(14)[80:].strip(), "")

    def test_keypad_and_escape_sequences_reach_the_program(self):
        # The adapter test takes only J/N: sequences that decode to other keys must not
        # leak stray characters; a lone Esc is no answer either.
        with Saldimora() as app:
            app.wait_for("Bildschirmadaptertest")
            before = app.settle()
            app.press("Escape", "F5", "Up", "KP5", "M-n", "Home", "DC")
            self.assertEqual(app.settle(), before)
            app.type("N")
            app.wait_for("Druckereinstellung")
            app.press("KP3")  # the keypad's 3 answers the printer choice
            app.wait_for("5 = Ende")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.host_file("SALDI15.INF"), b"\r\n 0 \r\n 3 \r\n\r\n")


if __name__ == "__main__":
    unittest.main()
