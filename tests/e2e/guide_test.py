"""The pictures of the user guide are what the program shows: each is captured afresh (fixed date,
fixed example files on a temporary drive) and compared with its block in docs/BEDIENUNG.md.
After a change on a screen, `docs/capture_screens.py --write` brings the guide up to date."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "docs"))

import capture_screens  # noqa: E402


class GuidePictures(unittest.TestCase):
    def test_every_picture_has_its_way_and_every_way_its_picture(self):
        written = set(capture_screens.manual_pictures())
        captured = {name for name, _, _ in capture_screens.PICTURES}
        self.assertEqual(written, captured)

    def test_each_picture_matches_the_program(self):
        written = capture_screens.manual_pictures()
        for name, _, _ in capture_screens.PICTURES:
            with self.subTest(picture=name):
                shown = capture_screens.capture_one(name)
                diff = capture_screens.difference(name, shown, written.get(name, ""))
                self.assertEqual(diff, "", "\n" + diff)


if __name__ == "__main__":
    unittest.main()
