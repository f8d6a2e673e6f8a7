"""The program beside its peers, in one run: each round runs every command once, in turns, so
that all of them meet the machine in the same state; the medians of the rounds are compared.

  the statement as PDF  against cups-filters' texttopdf (where installed) and bench/cairo_floor,
                        both given the statement's text ready-made (pdftotext -layout of ours)
  --print in a crowded  against `ls -f` over the same folder
  folder
  the cash report of    as PDF and as text, against `hledger bal -M` on the year's journal
  twelve full months    (written by `saldimora --export journal`)
"""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

TEXTTOPDF = Path("/usr/lib/cups/filter/texttopdf")
CONFIGURATION = b"\r\n 1 \r\n 1 \r\n3\r\n"  # printer type 1, top margin 3


def number_item(value: int) -> bytes:
    return (("-" if value < 0 else " ") + str(abs(value)) + " ").encode()


def month_bytes(bookings: int) -> bytes:
    """A month like the statement benchmark's: amounts swinging around zero, full-length texts."""
    out = [b"Girokonto Haushalt\r\n 1 \r\nDezember\r\n1993\r\n", number_item(123456), b"\r\n"]
    balance = 123456
    for i in range(1, bookings + 1):
        amount = (-1 if i % 3 else 2) * (1000 + 37 * i)
        balance += amount
        text = f"Buchungstext Nummer {i}......".ljust(27, ".")[:27]
        out += [number_item(amount), b"\r\n", number_item(balance), b"\r\n",
                f" {i % 31 + 1} \r\n".encode(), text.encode(), b"\r\n"]
    return b"".join(out)


MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
          "Oktober", "November", "Dezember"]


def year_bytes(bookings: int) -> dict:
    """Twelve months of 1994 carried over one to the next, bookings as month_bytes has them."""
    files, balance = {}, 123456
    for m, name in enumerate(MONTHS, 1):
        out = [f"Girokonto Haushalt\r\n {m} \r\n{name}\r\n1994\r\n".encode("cp437"),
               number_item(balance), b"\r\n"]
        for i in range(1, bookings + 1):
            amount = (-1 if i % 3 else 2) * (1000 + 37 * i)
            balance += amount
            text = f"Buchungstext Nummer {i}......".ljust(27, ".")[:27]
            out += [number_item(amount), b"\r\n", number_item(balance), b"\r\n",
                    f" {i % 28 + 1} \r\n".encode(), text.encode(), b"\r\n"]
        files[f"M{m:02d}94.SAL"] = b"".join(out)
    return files


def spawn(args, cwd: Path, stdout: Path | None, env=None) -> float:
    """Runs args once; its wall seconds. A failure stops the benchmark."""
    actions = []
    if stdout is not None:
        actions.append((os.POSIX_SPAWN_OPEN, 1, str(stdout), os.O_WRONLY | os.O_CREAT | os.O_TRUNC,
                        0o600))
    else:
        actions.append((os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0))
    previous = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(args[0], args, env or os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(previous)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"failed: {' '.join(map(str, args))}")
    return elapsed


def peak_kib(args, cwd: Path, stdout: Path | None, env=None) -> int:
    """The peak RSS of one run, taken by GNU time: a child of this process would start its
    count from this process's own size."""
    with tempfile.NamedTemporaryFile("r") as report:
        spawn(["/usr/bin/time", "-f", "%M", "-o", report.name, *args], cwd, stdout, env)
        return int(report.read().split()[-1])


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def interleaved(commands: dict, rounds: int) -> dict:
    """commands: name -> (args, cwd, stdout, env, output). Returns name -> median ms, peak KiB
    (of one run apart) and the size of its output."""
    times = {name: [] for name in commands}
    names = list(commands)
    for r in range(rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        for name in order:
            args, cwd, stdout, env, output = commands[name]
            if output is not None and output.exists():
                output.unlink()
            times[name].append(spawn(args, cwd, stdout, env))
    result = {}
    for name, (args, cwd, stdout, env, output) in commands.items():
        result[name] = {"ms": median(times[name]) * 1000, "KiB": peak_kib(args, cwd, stdout, env),
                        "bytes": output.stat().st_size if output is not None else 0}
    return result


def pdf_rows(build_dir: Path, rounds: int = 21) -> dict:
    """The 999-booking statement and a 10-booking one as PDF: ours, texttopdf, the floor."""
    build_dir = build_dir.resolve()
    program = str(build_dir / "saldimora")
    floor = str(build_dir / "cairo_floor")
    work = Path(tempfile.mkdtemp(prefix="saldimora-peers-"))
    try:
        (work / "SALDI15.INF").write_bytes(CONFIGURATION)
        out = {}
        for name, bookings in (("full", 999), ("one_page", 10)):
            folder = work / name
            folder.mkdir()
            (folder / "DEZ93.SAL").write_bytes(month_bytes(bookings))
            shutil.copy(work / "SALDI15.INF", folder)
            ours = folder / "LPT1.PDF"
            ours_args = [program, "--drive", f"C={folder}", "--printer", str(ours), "--print",
                         "DEZ93.SAL"]
            spawn(ours_args, folder, None)
            text = folder / "statement.txt"
            subprocess.run(["pdftotext", "-layout", str(ours), str(text)], check=True)
            commands = {
                "ours": (ours_args, folder, None, None, ours),
                "floor": ([floor, str(text), str(folder / "floor.pdf")], folder, None, None,
                          folder / "floor.pdf"),
            }
            if TEXTTOPDF.is_file():
                env = dict(os.environ, CHARSET="utf-8", CONTENT_TYPE="text/plain", PPD="")
                commands["texttopdf"] = (
                    [str(TEXTTOPDF), "1", "bench", "statement", "1", "media=A4 cpi=10 lpi=6",
                     str(text)], folder, folder / "texttopdf.pdf", env, folder / "texttopdf.pdf")
            out[name] = interleaved(commands, rounds)
        return out
    finally:
        shutil.rmtree(work, ignore_errors=True)


def folder_rows(build_dir: Path, rounds: int = 21) -> dict:
    """--print among 10,000 names: of an aliased name, and of an existing host path (in a
    crowded and in a small folder, a name that fits and one that needs an alias), each beside
    `ls -f` over its folder."""
    build_dir = build_dir.resolve()
    program = str(build_dir / "saldimora")
    ls = shutil.which("ls")
    work = Path(tempfile.mkdtemp(prefix="saldimora-peers-"))
    try:
        month = month_bytes(10)
        aliased = work / "aliased"
        crowded = work / "crowded"
        small = work / "small"
        for folder in (aliased, crowded, small):
            folder.mkdir()
            (folder / "SALDI15.INF").write_bytes(CONFIGURATION)
        for i in range(10000):
            (aliased / f"Beleg {i:05d} vom Januar.txt").touch()
            (crowded / f"M{i:05d}.{('SAL', 'FTS', 'TXT', 'INF')[i % 4]}").touch()
        (aliased / "Kasse März 1994.sal").write_bytes(month)
        (crowded / "DEZ93.SAL").write_bytes(month)
        (small / "DEZ93.SAL").write_bytes(month)
        (small / "Kasse März 1994.sal").write_bytes(month)

        def print_run(folder: Path, name: str):
            return ([program, "--drive", f"C={folder}", "--printer", str(folder / "LPT1.PRN"),
                     "--print", name], folder, None, None, None)

        commands = {
            "aliased": print_run(aliased, "Kasse März 1994.sal"),
            "ls_aliased": ([ls, "-f", str(aliased)], work, None, None, None),
            "host_path": print_run(crowded, str(crowded / "DEZ93.SAL")),
            "ls_crowded": ([ls, "-f", str(crowded)], work, None, None, None),
            "host_path_small": print_run(small, str(small / "DEZ93.SAL")),
            # A host path whose name needs an alias: opened by its path, no folder read.
            "host_path_aliased": print_run(aliased, str(aliased / "Kasse März 1994.sal")),
            "host_path_small_aliased": print_run(small, str(small / "Kasse März 1994.sal")),
        }
        return interleaved(commands, rounds)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report_rows(build_dir: Path, rounds: int = 21) -> dict:
    """The cash report of twelve 999-booking months as PDF and as text, beside `hledger bal -M`
    on the same year's journal; without hledger when it is not installed."""
    build_dir = build_dir.resolve()
    program = str(build_dir / "saldimora")
    hledger = shutil.which("hledger")
    work = Path(tempfile.mkdtemp(prefix="saldimora-peers-"))
    try:
        for name, data in year_bytes(999).items():
            (work / name).write_bytes(data)
        names = sorted(year_bytes(0))
        base = [program, "--drive", f"C={work}"]
        journal = work / "jahr.journal"
        spawn([*base, "--export", "journal", *names], work, journal)
        commands = {
            "pdf": ([*base, "--printer", str(work / "BERICHT.PDF"), "--bericht", *names], work,
                    None, None, work / "BERICHT.PDF"),
            "text": ([*base, "--bericht", "--text", *names], work, work / "bericht.txt", None,
                     work / "bericht.txt"),
        }
        if hledger:
            commands["hledger"] = ([hledger, "-f", str(journal), "bal", "-M"], work,
                                   work / "hledger.txt", None, work / "hledger.txt")
        return interleaved(commands, rounds)
    finally:
        shutil.rmtree(work, ignore_errors=True)
