#!/usr/bin/python3
"""Times the workbook reader against its peers on the same two 100,000-line sales lists.

Makes bench workbooks on the first run (BUILD_DIR/data/sales100k.xlsx by XlsxWriter,
sales100k.xls by xlwt) and installs SheetJS into BUILD_DIR/sheetjs. Then, for each file, every
program counts the non-empty cell values of every worksheet: `vantrel-cli dump --count` against
SheetJS and openpyxl (.xlsx) or SheetJS and xlrd (.xls); `vantrel-cli dump --all` (reading and
printing every cell) is timed beside them. The counts must agree; a line says so when they don't.

Whole programs are timed, start-up included, all the same way: in each round every program runs
once, one after the other (the order reversed every other round, so a drifting machine load falls
on both sides of a pair), and the table gives the median wall time, the median processor time
(user + system) and the peak memory (max RSS). The ratio is the median over the rounds of the
peer's time divided by vantrel's time in the same round.

Usage: compare.py BUILD_DIR [ROUNDS]   (a Release build; ROUNDS defaults to 5)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
SHEETJS_VERSION = "0.18.5"


def prepare(build):
    data = os.path.join(build, "data")
    os.makedirs(data, exist_ok=True)
    files = {}
    for kind in ("xlsx", "xls"):
        path = os.path.join(data, "sales100k." + kind)
        if not os.path.exists(path):
            subprocess.run([PYTHON, os.path.join(HERE, kind, "make_sales_list.py"), path],
                           check=True)
        files[kind] = path
    sheetjs = os.path.join(build, "sheetjs")
    if not os.path.isdir(os.path.join(sheetjs, "node_modules", "xlsx")):
        os.makedirs(sheetjs, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--silent",
                        "xlsx@" + SHEETJS_VERSION], cwd=sheetjs, check=True,
                       stdout=subprocess.DEVNULL)
    return files, sheetjs


def run(command, keep):
    """Runs a command; wall s, processor s, peak KiB and, when `keep`, the start of its output
    (else the output goes to /dev/null)."""
    with tempfile.TemporaryFile() if keep else open(os.devnull, "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            sys.exit("failed (exit %d): %s" % (process.returncode, " ".join(command)))
        text = ""
        if keep:
            out.seek(0)
            text = out.read(1 << 16).decode("utf-8", "replace")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, text


def counts_of(text):
    """{(index, name): n} from "sheet<TAB>INDEX<TAB>NAME<TAB>N" lines."""
    result = {}
    for line in text.splitlines():
        parts = line.split("\t")
        if len(parts) == 4 and parts[0] == "sheet":
            result[(int(parts[1]), parts[2])] = int(parts[3])
    return result


def compare(title, programs, rounds):
    """programs: [(name, command, counts)]; the first is vantrel --count, the second --all."""
    names = [p[0] for p in programs]
    walls = {n: [] for n in names}
    cpus = {n: [] for n in names}
    peaks = {n: 0 for n in names}
    outputs = {}
    # One warm-up round fills the file cache and is not counted.
    for r in range(rounds + 1):
        order = programs if r % 2 == 0 else programs[::-1]
        for name, command, counted in order:
            wall, cpu, peak, text = run(command, counted)
            outputs.setdefault(name, text)
            if r == 0:
                continue
            walls[name].append(wall)
            cpus[name].append(cpu)
            peaks[name] = max(peaks[name], peak)

    ours = names[0]
    reference = counts_of(outputs[ours])
    total = sum(reference.values())
    print()
    print("%s: %d non-empty cells in %d worksheet(s), %d rounds" %
          (title, total, len(reference), rounds))
    print("  %-22s %9s %9s %10s  %s" % ("program", "wall s", "cpu s", "peak MiB",
                                         "vantrel --count is ... faster / smaller"))
    for name, _, counted in programs:
        ratio = ""
        if name == names[1]:
            ratio = "(reads and prints every cell)"
        elif name != ours:
            paired = statistics.median(p / o for p, o in zip(walls[name], walls[ours]))
            paired_cpu = statistics.median(p / o for p, o in zip(cpus[name], cpus[ours]))
            ratio = "%6.1fx wall %6.1fx cpu %6.1fx memory" % (
                paired, paired_cpu, peaks[name] / peaks[ours])
        print("  %-22s %9.3f %9.3f %10.1f  %s" % (name, statistics.median(walls[name]),
                                                 statistics.median(cpus[name]),
                                                 peaks[name] / 1024, ratio))
        if counted and counts_of(outputs[name]) != reference:
            print("  COUNTS DIFFER: %s gave %s, vantrel %s" %
                  (name, sorted(counts_of(outputs[name]).items()), sorted(reference.items())))
    # Printing everything against a bare count by SheetJS.
    sheetjs = next(n for n in names if n.startswith("SheetJS"))
    paired = statistics.median(p / o for p, o in zip(walls[sheetjs], walls[names[1]]))
    print("  SheetJS reading takes %.1fx the time of vantrel-cli dump --all" % paired)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    files, sheetjs = prepare(build)
    cli = os.path.join(build, "bin", "vantrel-cli")
    peers = {
        "xlsx": [("openpyxl", [PYTHON, os.path.join(HERE, "peers", "openpyxl_count.py")])],
        "xls": [("xlrd", [PYTHON, os.path.join(HERE, "peers", "xlrd_count.py")])],
    }
    print("load before: " + open("/proc/loadavg").read().strip())
    for kind, path in files.items():
        programs = [
            ("vantrel dump --count", [cli, "dump", "--count", path], True),
            ("vantrel dump --all", [cli, "dump", "--all", path], False),
            ("SheetJS " + SHEETJS_VERSION,
             ["node", os.path.join(HERE, "peers", "sheetjs_count.js"), sheetjs, path], True),
        ] + [(name, command + [path], True) for name, command in peers[kind]]
        compare("." + kind + " " + os.path.basename(path), programs, rounds)
    print("load after: " + open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    main()
