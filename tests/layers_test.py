"""The layer direction of the sources: shell and books -> files -> ledger -> screen -> platform."""
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
import check_layers  # noqa: E402


def tree(files):
    folder = tempfile.TemporaryDirectory()
    for name, text in files.items():
        path = pathlib.Path(folder.name) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return folder


class LayersTest(unittest.TestCase):
    def test_sources_keep_the_direction(self):
        self.assertEqual(check_layers.violations(ROOT / "src"), [])

    def test_an_upward_include_is_named_with_file_and_line(self):
        with tree({
            "platform/dos_files.cpp": '#include "platform/dos_files.h"\n#include "shell/errors.h"\n',
            "ledger/editor.cpp": '#include "screen/screen.h"\n#include "files/month_file.h"\n',
            "files/month_file.cpp": '#include "ledger/ledger.h"\n#include <string>\n',
            "shell/export.cpp": '#include "books/csv.h"\n',
            "books/csv.cpp": '#include "files/month_file.h"\n',
            "main.cpp": '#include "shell/program.h"\n#include "books/csv.h"\n',
        }) as root:
            self.assertEqual(check_layers.violations(pathlib.Path(root)), [
                "ledger/editor.cpp:2: ledger/ must not include files/month_file.h",
                "platform/dos_files.cpp:2: platform/ must not include shell/errors.h",
                "shell/export.cpp:1: shell/ must not include books/csv.h",
            ])


if __name__ == "__main__":
    unittest.main()
