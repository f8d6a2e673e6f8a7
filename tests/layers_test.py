"""The rules of the rooms: which room may include which, and where outside headers belong."""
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


# (file, what it includes, allowed): one case per rule.
CASES = [
    # the platform base includes nothing of the project
    ("platform/text.cpp", '"platform/dos/dos_files.h"', False),
    # the device rooms use the process room and the base, never each other
    ("platform/terminal/terminal_console.cpp", '"platform/process/cleanup.h"', True),
    ("platform/terminal/terminal_console.cpp", '"platform/printer/print_jobs.h"', False),
    ("platform/printer/printer_device.cpp", '"platform/dos/host_files.h"', False),
    ("platform/dos/dos_files.cpp", '"platform/terminal/keys.h"', False),
    ("platform/process/cleanup.cpp", '"platform/terminal/console.h"', False),
    # the month model sits on the base only: no screen, no files
    ("ledger/month_format.cpp", '"platform/text_items.h"', True),
    ("ledger/month_format.cpp", '"screen/screen.h"', False),
    ("ledger/ledger.cpp", '"platform/dos/dos_files.h"', False),
    # the change log on the month model and the DOS room; the month model knows no log
    ("changelog/audit.cpp", '"ledger/month_format.h"', True),
    ("changelog/append_session.cpp", '"platform/dos/log_file.h"', True),
    ("changelog/audit.cpp", '"files/month_file.h"', False),
    ("changelog/append_session.cpp", '"files/change_log_file.h"', False),
    ("changelog/audit.cpp", '"books/month_set.h"', False),
    ("ledger/ledger.cpp", '"changelog/change_log_records.h"', False),
    # the files above the change log: its file access uses the log's idea
    ("files/change_log_file.cpp", '"changelog/save_records.h"', True),
    # the files read and write through the DOS room, without a screen
    ("files/month_file.cpp", '"platform/dos/dos_files.h"', True),
    ("files/month_file.cpp", '"screen/file_error.h"', False),
    ("files/month_file.cpp", '"dialogs/save_dialog.h"', False),
    # the screen shows through the terminal room only
    ("screen/window_stack.cpp", '"platform/terminal/text_screen.h"', True),
    ("screen/window_stack.cpp", '"platform/printer/printer_port.h"', False),
    ("screen/window_stack.cpp", '"ledger/ledger.h"', False),
    # the editor on the screen and the model, below the dialogs and the shell
    ("editor/booking_entry.cpp", '"ledger/ledger.h"', True),
    ("editor/booking_entry.cpp", '"files/month_file.h"', False),
    ("editor/booking_entry.cpp", '"dialogs/file_dialog.h"', False),
    # the dialogs on the screen and the files, never the editor
    ("dialogs/save_dialog.cpp", '"files/month_file.h"', True),
    ("dialogs/save_dialog.cpp", '"editor/editor.h"', False),
    # the shell uses everything but the books; the books nothing of the screen or the shell
    ("shell/month_flows.cpp", '"editor/editor.h"', True),
    ("shell/export.cpp", '"books/csv.h"', False),
    ("books/csv.cpp", '"files/month_file.h"', True),
    ("books/csv.cpp", '"screen/screen.h"', False),
    ("books/csv.cpp", '"shell/program.h"', False),
    ("books/csv.cpp", '"platform/printer/printer_port.h"', False),
    # the cash count over the files, the log and the printer; the screen's flow calls it
    ("till/till_count.cpp", '"changelog/append_session.h"', True),
    ("till/count_protocol.cpp", '"platform/printer/printer_port.h"', True),
    ("till/till_count.cpp", '"screen/screen.h"', False),
    ("till/count_command.cpp", '"books/month_set.h"', False),
    ("till/till_count.cpp", '"platform/terminal/console.h"', False),
    ("shell/count_flow.cpp", '"till/till_count.h"', True),
    ("books/summary.cpp", '"till/till_count.h"', False),
    # the report above the books draws through the printer room; neither knows the report
    ("report/report_command.cpp", '"books/verify_command.h"', True),
    ("report/report_pdf.cpp", '"platform/printer/drawing.h"', True),
    ("report/report_command.cpp", '"screen/screen.h"', False),
    ("report/report_command.cpp", '"shell/program.h"', False),
    ("books/summary.cpp", '"report/year_report.h"', False),
    ("platform/printer/drawing.cpp", '"report/report_pdf.h"', False),
    ("report/report_pdf.cpp", "<cairo.h>", False),
    # outside headers kept to their rooms
    ("platform/terminal/terminal_console.cpp", "<term.h>", True),
    ("screen/text_output.cpp", "<curses.h>", False),
    ("platform/printer/pdf_renderer.cpp", "<cairo.h>", True),
    ("platform/terminal/painter.cpp", "<cairo.h>", False),
    ("platform/dos/folder_listing.cpp", "<dirent.h>", True),
    ("platform/printer/printer_device.cpp", "<dirent.h>", False),
    ("changelog/log_hash.cpp", "<openssl/evp.h>", True),
    ("changelog/change_log_reading.cpp", "<nlohmann/json.hpp>", True),
    ("files/change_log_file.cpp", "<nlohmann/json.hpp>", False),
    ("screen/window_stack.cpp", "<nlohmann/json.hpp>", False),
    ("ledger/ledger.cpp", "<openssl/evp.h>", False),
    ("books/datev_settings.cpp", "<ini.h>", True),
    ("platform/dos/host_files.cpp", "<fstream>", True),
    ("books/datev_command.cpp", "<fstream>", False),
    ("shell/configuration.cpp", "<ini.h>", False),
    # operating-system headers in the platform rooms only
    ("platform/dos/host_files.cpp", "<unistd.h>", True),
    ("shell/rescue.cpp", "<unistd.h>", False),
    ("books/summary.cpp", "<sys/stat.h>", False),
    ("shell/rescue.cpp", "<string>", True),
    # the root sees everything
    ("main.cpp", '"shell/program.h"', True),
]


class LayersTest(unittest.TestCase):
    def test_sources_keep_the_rules(self):
        self.assertEqual(check_layers.violations(ROOT / "src"), [])

    def test_each_rule_names_the_file_and_line(self):
        for name, header, allowed in CASES:
            with self.subTest(file=name, include=header):
                with tree({name: f"#include <vector>\n#include {header}\n"}) as root:
                    found = check_layers.violations(pathlib.Path(root))
                    if allowed:
                        self.assertEqual(found, [])
                    else:
                        self.assertEqual(len(found), 1)
                        self.assertTrue(found[0].startswith(f"{name}:2: "), found[0])
                        self.assertIn(header.strip('"'), found[0])

    def test_a_folder_that_is_no_room_is_named(self):
        with tree({"gadgets/widget.cpp": '#include "ledger/ledger.h"\n'}) as root:
            self.assertEqual(check_layers.violations(pathlib.Path(root)),
                             ["gadgets/widget.cpp:1: gadgets/ is no known room"])


if __name__ == "__main__":
    unittest.main()
