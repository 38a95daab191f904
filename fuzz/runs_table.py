#!/usr/bin/env python3
"""The README's table of fuzzing runs, from libFuzzer's logs and the coverage report.

    fuzz/runs_table.py LOG-DIR REPORT-DIR

LOG-DIR holds one log a process, <target>.<n>.log, each of a run started with
-print_final_stats=1; REPORT-DIR is what fuzz/coverage.sh wrote
(<target>.txt). A run stopped with SIGINT still gives its statistics; a log
without them (a run still going, or killed) is counted from its last status
line and marked "stopped".
"""

import pathlib
import re
import sys

FAST = {"page_access", "work_build", "single_image"}
# scrambled_slot drives slot 0 alone; the other targets not fast drive the
# programs themselves.
KIND = {"scrambled_slot": "slot 0 alone"}


def read_log(path):
    text = path.read_text(errors="replace")
    runs = re.search(r"stat::number_of_executed_units:\s*(\d+)", text)
    done = re.search(r"Done (\d+) runs in (\d+) second", text)
    status = re.findall(r"^#(\d+)\s+\S+\s+cov: (\d+) ft: \d+ corp: (\d+)/", text, re.M)
    finding = re.search(r"^==\d+==\s*ERROR|deadly signal|Test unit written to", text, re.M)
    rate = re.search(r"stat::average_exec_per_sec:\s*(\d+)", text)
    peak = re.search(r"stat::peak_rss_mb:\s*(\d+)", text)
    slowest = re.search(r"stat::slowest_unit_time_sec:\s*(\d+)", text)
    return {
        "runs": int(runs.group(1)) if runs else (int(status[-1][0]) if status else 0),
        # A run stopped with SIGINT once its target had run enough says no
        # "Done", but still gives its statistics.
        "seconds": int(done.group(2)) if done
        else (round(int(runs.group(1)) / int(rate.group(1))) if runs and rate and int(rate.group(1))
              else None),
        "edges": int(status[-1][1]) if status else 0,
        "corpus": int(status[-1][2]) if status else 0,
        "finished": bool(runs),
        "finding": bool(finding),
        "peak_mb": int(peak.group(1)) if peak else None,
        "slowest": int(slowest.group(1)) if slowest else None,
    }


def lines_covered(report_dir, target):
    path = report_dir / f"{target}.txt"
    if not path.exists():
        return "–"
    total = path.read_text().strip().splitlines()[-1].split()
    # TOTAL regions missed % functions missed % lines missed %
    lines, missed = int(total[7]), int(total[8])
    return f"{100.0 * (lines - missed) / lines:.1f}%"


def main():
    logs = pathlib.Path(sys.argv[1])
    reports = pathlib.Path(sys.argv[2])
    by_target = {}
    for path in sorted(logs.glob("*.log")):
        target = path.name.split(".")[0]
        by_target.setdefault(target, []).append(read_log(path))
    print("| Target | Kind | Processes | Executions | Time a process | Inputs a second a process "
          "| Edges | Corpus | Slowest input | Lines of the system's folders | Findings |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    order = sorted(by_target, key=lambda t: (t in FAST, t))
    for target in order:
        runs = by_target[target]
        executions = sum(r["runs"] for r in runs)
        seconds = [r["seconds"] for r in runs if r["seconds"]]
        longest = max(seconds) if seconds else 0
        rate = sum(r["runs"] / r["seconds"] for r in runs if r["seconds"]) / max(1, len(seconds))
        slowest = max((r["slowest"] or 0) for r in runs)
        unfinished = sum(not r["finished"] for r in runs)
        findings = sum(r["finding"] for r in runs)
        note = f" ({unfinished} stopped)" if unfinished else ""
        print(f"| `{target}` | {'fast' if target in FAST else KIND.get(target, 'whole program')} | {len(runs)}{note} "
              f"| {executions:,} | {longest // 60} min {longest % 60} s | {rate:,.0f} "
              f"| {max(r['edges'] for r in runs)} | {max(r['corpus'] for r in runs)} | {slowest} s "
              f"| {lines_covered(reports, target)} | {findings or 'none'} |")


if __name__ == "__main__":
    main()
