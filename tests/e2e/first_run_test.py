"""First run, configuration file, and the start that follows it."""

import unittest

from harness import Saldimora, answer_first_run


class FirstRunTest(unittest.TestCase):
    def test_first_run_writes_configuration_and_next_start_skips_it(self):
        with Saldimora() as app:
            app.wait_for("Bildschirmadaptertest")
            before = app.settle()
            # Only J, j, N and n answer the adapter test.
            app.type("x1")
            app.press("F1", "Enter")
            self.assertEqual(app.settle(), before)
            app.type("n")
            app.wait_for("Druckereinstellung")
            before = app.settle()
            app.type("4n")
            app.press("Escape")
            self.assertEqual(app.settle(), before)
            app.type("2")
            app.wait_for("5 = Ende")
            self.assertFalse(app.host_path("SALDI15.INF").exists(),
                             "the configuration is written only at the end")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.host_file("SALDI15.INF"), b"\r\n 0 \r\n 2 \r\n\r\n")

            with Saldimora(drive=app.drive) as again:
                screen = again.wait_for("5 = Ende")
                self.assertNotIn("Bildschirmadaptertest", screen)
                again.type("5")
                self.assertEqual(again.wait_exit(), 0)
            self.assertEqual(app.host_file("SALDI15.INF"), b"\r\n 0 \r\n 2 \r\n\r\n")

    def test_colour_answer_and_epson_printer(self):
        with Saldimora() as app:
            answer_first_run(app, colour=True, printer="1")
            app.wait_for("5 = Ende")
            app.type("5")
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.host_file("SALDI15.INF"), b"\r\n 1 \r\n 1 \r\n\r\n")


if __name__ == "__main__":
    unittest.main()
