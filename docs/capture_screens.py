#!/usr/bin/env python3
"""Captures the screen pictures of BEDIENUNG.md from the built program, at 80 x 25 in tmux.

    docs/capture_screens.py                 # prints every picture with its name
    docs/capture_screens.py --only hauptmenue
    docs/capture_screens.py --write         # puts them into docs/BEDIENUNG.md
    docs/capture_screens.py --check         # exit 1 and a diff where the manual differs

Each picture has a marker line `<!-- bild: NAME -->` in BEDIENUNG.md right before its ```text
block; --write replaces that block and leaves all text around it alone. Every picture comes from a
fresh run on a temporary drive holding the same example files (MAI94.SAL of section 15, a
STANDARD.FTS and a configuration). The program shows today's date and has no way to be given
another, so the "Datum: dd.mm.yyyy" on the pictures is replaced by DATE afterwards; that is the
only change made to what the terminal shows. The binary is build/saldimora unless SALDIMORA_BIN
names another (see tests/e2e/harness.py). tests/e2e/guide_test.py runs the check with the tests,
so that a change on a screen shows up as a failing test until the manual is rewritten.
"""

import argparse
import difflib
import re
import sys
import tempfile
from pathlib import Path

DOCS = Path(__file__).resolve().parent
sys.path.insert(0, str(DOCS.parent / "tests" / "e2e"))

from harness import Saldimora, configuration  # noqa: E402

MANUAL = DOCS / "BEDIENUNG.md"
DATE = "07.03.1994"

MAI94 = ("Haushalt\r\n 1 \r\nMai\r\n1994\r\n 10000 \r\n"
         " 250000 \r\n 260000 \r\n 1 \r\nGehalt Mai\r\n"
         "-85000 \r\n 175000 \r\n 3 \r\nMiete\r\n"
         "-4299 \r\n 170701 \r\n 7 \r\nStrom Abschlag\r\n"
         "-1250 \r\n 169451 \r\n 12 \r\nZeitung\r\n").encode("cp437")
KEYS = "\r\n".join(["Miete", "Strom Abschlag", "Lebensmittel", "", "", "", "", "", "",
                    "Tanken"]).encode("cp437") + b"\r\n"
# Ends inside its header: refused with the file error.
BROKEN = b"Haushalt\r\n 1 \r\n"

BOOKING_STATUS = "Esc = Ende       F1 = Hilfe"
TEXT_STATUS = "Alt+F = Funktionstastenbelegung"


def files(first_run=False, extra=None):
    out = {"MAI94.SAL": MAI94, "STANDARD.FTS": KEYS}
    if not first_run:
        out["SALDI15.INF"] = configuration()
    out.update(extra or {})
    return out


# --- the way to each picture -----------------------------------------------------------------

def count_screen(app):
    """MAI94 counted (the example of the manual): the cursor still on the count of the cents."""
    app.wait_for("Zählung")
    app.press("Down", "Down")
    app.type("12")
    app.press("Down")
    app.type("8")
    app.press("Down")
    app.type("4")
    app.press("Down", "Down", "Down")
    app.type("4")
    app.press("Down", "Down")
    app.type("3")
    app.press("Down", "Down", "Down", "Down", "Down")
    app.type("1")
    app.wait_for("1.689,51")


def count_choice(app):
    """Seventeen hundreds against 1.694,51: what the surplus becomes."""
    app.wait_for("Zählung")
    app.press("Down", "Down")
    app.type("17")
    app.wait_for("1.700,00")
    app.press("F10")
    app.wait_for("3 = nicht buchen")


def menu(app):
    app.wait_for("5 = Ende")


def dialog(app, title):
    app.wait_for(title)
    app.wait_for(" Dateiauswahl ")
    app.settle()


def pick(app, downs):
    """The entry `downs` below the drive entry of an open file list."""
    for _ in range(downs):
        app.press("Down")
    app.settle()
    app.press("Enter")


def new_month_blank(app):
    menu(app)
    app.type("1")
    app.wait_for("Vormonats laden.")
    app.settle()
    app.type("n")
    app.wait_for("Konto :")


def new_giro(app, opening="50000"):
    """A new month "Giro", page 1, May 1994, with the opening balance given."""
    new_month_blank(app)
    app.settle()
    for field in ("Giro", "1", "5", "1994"):
        app.press("Escape")  # month and year come with today's proposed
        app.type(field)
        app.press("Enter")
        app.settle()
    if opening is not None:
        app.wait_for("Plus oder die Minustaste", row=24)
        app.type("+" + opening)
        app.press("Enter")
        app.wait_for(BOOKING_STATUS, row=24)


def book(app, sign, cents, day, text):
    app.type(sign + cents)
    app.press("Enter")
    app.settle()
    app.type(day)
    app.press("Enter")
    app.wait_for(TEXT_STATUS, row=24)
    if text is not None:
        app.type(text)
        app.press("Enter")
        app.wait_for(BOOKING_STATUS, row=24)


def opened_month(app, ups=2):
    """MAI94 opened, the cursor moved up from the empty line (by default onto booking 3)."""
    menu(app)
    app.type("2")
    dialog(app, "Vorhandenen Monat laden")
    pick(app, 1)
    app.wait_for(BOOKING_STATUS, row=24)
    app.settle()
    for _ in range(ups):
        app.press("Up")
        app.settle()


def adapter_test(app):
    app.wait_for("Bildschirmadaptertest")


def printer_choice(app):
    adapter_test(app)
    app.type("j")
    app.wait_for("Druckereinstellung")


def previous_month_question(app):
    menu(app)
    app.type("1")
    app.wait_for("Vormonats laden.")


def opening_balance(app):
    new_giro(app, opening=None)
    app.wait_for("Plus oder die Minustaste", row=24)


def previous_month_dialog(app):
    previous_month_question(app)
    app.settle()
    app.type("j")
    dialog(app, "Vormonat auswählen")


def carried_over(app):
    previous_month_dialog(app)
    pick(app, 1)
    app.wait_for(BOOKING_STATUS, row=24)


def open_dialog(app):
    menu(app)
    app.type("2")
    dialog(app, "Vorhandenen Monat laden")


def help_window(app):
    opened_month(app, ups=0)
    app.press("F1")
    app.wait_for("Die Tastenbelegung")


def booking_text(app):
    new_giro(app)
    book(app, "+", "250000", "1", None)


def limit_message(app):
    new_giro(app)
    book(app, "+", "250000", "1", "Gehalt")
    app.type("+99999999")
    app.press("Enter")
    app.wait_for("zu Groß werden würde")


def delete_question(app):
    opened_month(app)
    app.press("DC")
    app.wait_for("wirklich löschen ?")


def insert_booking(app):
    opened_month(app)
    app.press("IC")
    app.wait_for("Buchung einfügen", row=24)


def function_key_menu(app):
    opened_month(app)
    app.press("IC")
    app.wait_for("Buchung einfügen", row=24)
    book(app, "-", "999", "", None)
    app.press("M-f")
    app.wait_for("Funktionstastenbelegung")


def function_key_save(app):
    function_key_menu(app)
    app.settle()
    app.type("2")
    app.wait_for("Name:")


def function_key_load(app):
    function_key_menu(app)
    app.settle()
    app.type("3")
    app.wait_for(" Dateiauswahl ")
    app.wait_for("STANDARD.FTS")


def end_booking(app):
    new_giro(app)
    book(app, "+", "250000", "1", "Gehalt")
    app.press("Escape")
    app.wait_for("S = Speichern", row=24)


def save_dialog(app):
    end_booking(app)
    app.type("s")
    app.wait_for("Name:")


def save_list(app):
    save_dialog(app)
    app.settle()
    app.press("Escape")
    app.wait_for("MAI94   .SAL")


def overwrite_question(app):
    save_dialog(app)
    app.settle()
    app.type("MAI94")
    app.press("Enter")
    app.wait_for("berschreiben")


def delete_dialog(app):
    menu(app)
    app.type("4")
    dialog(app, "Datei löschen")


def drive_change(app):
    delete_dialog(app)
    app.press("Enter")
    app.wait_for("Laufwerk wechseln")


def print_margin(app):
    menu(app)
    app.type("3")
    dialog(app, "Saldimora ausdrucken")
    pick(app, 1)
    app.wait_for("Bitte geben Sie den oberen Rand ein.")


def printing(app):
    print_margin(app)
    app.settle()
    app.press("Enter")
    app.wait_for("Bitte warten es wird gedruckt")


def delete_file_question(app):
    delete_dialog(app)
    pick(app, 1)
    app.wait_for("wirklich löschen ?")


def file_error(app):
    menu(app)
    app.type("2")
    dialog(app, "Vorhandenen Monat laden")
    pick(app, 1)  # KAPUTT.SAL comes before MAI94.SAL
    app.wait_for("Falscher Dateiname oder Laufwerksfehler weiter mit ENTER")


# Name, how to get there, and what the run needs besides the example files.
PICTURES = [
    ("adaptertest", adapter_test, {"first_run": True}),
    ("druckereinstellung", printer_choice, {"first_run": True}),
    ("hauptmenue", menu, {}),
    ("vormonat-frage", previous_month_question, {}),
    ("neuer-monat", new_month_blank, {}),
    ("anfangsbestand", opening_balance, {}),
    ("vormonat-auswahl", previous_month_dialog, {}),
    ("vormonat-uebernommen", carried_over, {}),
    ("monat-laden", open_dialog, {}),
    ("buchungsschirm", opened_month, {}),
    ("hilfe", help_window, {}),
    ("buchungstext", booking_text, {}),
    ("bestandsgrenze", limit_message, {}),
    ("buchung-loeschen", delete_question, {}),
    ("buchung-einfuegen", insert_booking, {}),
    ("funktionstastenmenue", function_key_menu, {}),
    ("funktionstasten-laden", function_key_load, {}),
    ("funktionstasten-speichern", function_key_save, {}),
    ("buchen-beenden", end_booking, {}),
    ("speichern", save_dialog, {}),
    ("speichern-auswahl", save_list, {}),
    ("ueberschreiben", overwrite_question, {}),
    ("dateiauswahl", delete_dialog, {"args": "drive-a"}),
    ("laufwerk", drive_change, {"args": "drive-a"}),
    ("oberer-rand", print_margin, {}),
    ("drucken", printing, {"args": "slow-printer"}),
    ("datei-loeschen", delete_file_question, {}),
    ("dateifehler", file_error, {"extra": {"KAPUTT.SAL": BROKEN}}),
    ("zaehlmaske", count_screen, {"args": "count"}),
    ("zaehlung-differenz", count_choice, {"args": "count"}),
]


def capture(name, way, options, work):
    release = work / "weiter"
    args = []
    if options.get("args") == "drive-a":
        drive_a = work / "a"
        drive_a.mkdir(exist_ok=True)
        args = ["--drive", f"A={drive_a}"]
    elif options.get("args") == "count":
        args = ["--kassensturz", "MAI94.SAL", "--gezaehlt-von", "Anna"]
    elif options.get("args") == "slow-printer":
        # A printer command that waits for the capture (at most 20 s), so the waiting window
        # stays up however slow the machine is.
        args = ["--printer", f"|i=0; while [ ! -e '{release}' ] && [ $i -lt 400 ]; do sleep 0.05;"
                             f" i=$((i + 1)); done; cat > '{work / 'drucker.prn'}'"]
    with Saldimora(files=files(options.get("first_run", False), options.get("extra")),
                   args=args) as app:
        try:
            way(app)
            app.settle()
            rows = [line.rstrip() for line in app.lines()]
        finally:
            release.touch()
    text = "\n".join(rows)
    return re.sub(r"Datum: \d\d\.\d\d\.\d{4}", "Datum: " + DATE, text)


def manual_pictures(manual=None):
    """The pictures of the manual by name, as the text between their ```text and ``` lines."""
    manual = MANUAL.read_text(encoding="utf-8") if manual is None else manual
    pattern = re.compile(r"^<!-- bild: ([a-z0-9-]+) -->\n```text\n(.*?)\n?^```$", re.S | re.M)
    return {m.group(1): m.group(2) for m in pattern.finditer(manual)}


def capture_one(name):
    """The picture of that name as the program shows it now."""
    way, options = {n: (w, o) for n, w, o in PICTURES}[name]
    with tempfile.TemporaryDirectory(prefix="saldimora-bild-") as work:
        return capture(name, way, options, Path(work))


def difference(name, shown, written):
    """Empty when the manual's picture is what the program shows, else a diff of the two."""
    if shown == written:
        return ""
    return "\n".join(difflib.unified_diff(written.splitlines(), shown.splitlines(),
                                          f"BEDIENUNG.md: {name}", f"Programm: {name}",
                                          lineterm=""))


def write_manual(pictures):
    manual = MANUAL.read_text(encoding="utf-8")
    missing = []
    for name, picture in pictures.items():
        pattern = re.compile(r"(^<!-- bild: " + re.escape(name) + r" -->\n```text\n).*?(^```$)",
                             re.S | re.M)
        manual, count = pattern.subn(lambda m: m.group(1) + picture + "\n" + m.group(2), manual)
        if count != 1:
            missing.append(name)
    MANUAL.write_text(manual, encoding="utf-8")
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append", help="capture only this picture")
    parser.add_argument("--write", action="store_true", help="rewrite the pictures in the manual")
    parser.add_argument("--check", action="store_true",
                        help="compare with the manual; exit 1 where a picture differs")
    options = parser.parse_args()
    if options.check:
        written = manual_pictures()
        names = [p[0] for p in PICTURES if not options.only or p[0] in options.only]
        problems = [f"no capture for the picture {n}" for n in written if n not in names
                    and not options.only]
        for name in names:
            if name not in written:
                problems.append(f"no picture {name} in {MANUAL.name}")
                continue
            diff = difference(name, capture_one(name), written[name])
            if diff:
                problems.append(diff)
        for problem in problems:
            print(problem, file=sys.stderr)
        return 1 if problems else 0
    wanted = [p for p in PICTURES if not options.only or p[0] in options.only]
    pictures = {}
    for name, way, extra in wanted:
        with tempfile.TemporaryDirectory(prefix="saldimora-bild-") as work:
            pictures[name] = capture(name, way, extra, Path(work))
        if not options.write:
            print(f"<!-- bild: {name} -->\n```text\n{pictures[name]}\n```\n")
    if options.write:
        missing = write_manual(pictures)
        for name in missing:
            print(f"no marker for {name} in {MANUAL.name}", file=sys.stderr)
        return 1 if missing else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
