#!/usr/bin/env python3
"""Regenerates docs/benchmarks.md and its plots from Google Benchmark's JSON.

    python3 bench/report.py build/bench-results docs

Every <program>.json in the results directory is one family.  A benchmark's
name says what it measures, on which case, and whose implementation ran
(bench/README.md, "Naming"):

    Measurement_Implementation[/case...]     GuidToString_vks, ManyStars_fnmatch/256
    measurement/case.../Implementation        load/50x20/vksutils INI

An implementation whose name starts with "vks" is the module's, one that
starts with "floor" is a physical reference; every other one is a peer.
Runs of one measurement and case are one row group; the ratio of each row is
its median time over the median time of the module's first implementation in
the group (above 1: the module is faster).  A measurement whose cases are all
whole numbers is also a series over that number: its growth is fitted
(time = a * n^k) and drawn as a PNG with gnuplot.
"""

import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys

SUFFIXES = re.compile(r"^(real_time|process_time|manual_time|iterations:\d+|repeats:\d+|min_time:.*)$")
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def role(implementation):
    if implementation.startswith("vks"):
        return "module"
    if implementation.startswith("floor"):
        return "reference"
    return "peer"


def split_name(name):
    """(measurement, case, implementation) of a run name."""
    parts = [p for p in name.split("/") if not SUFFIXES.match(p)]
    first = parts[0]
    if first.startswith("BM_"):
        first = first[3:]
    if "_" in first:
        measurement, implementation = first.split("_", 1)
        return measurement, "/".join(parts[1:]), implementation
    if len(parts) == 1:
        return first, "", first
    return first, "/".join(parts[1:-1]), parts[-1]


def load_family(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    order = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        key = b.get("run_name", b["name"])
        if key not in runs:
            runs[key] = {"times": [], "counters": {}, "error": None}
            order.append(key)
        entry = runs[key]
        if b.get("error_occurred"):
            entry["error"] = b.get("error_message", "error")
            continue
        entry["times"].append(b["real_time"] * UNITS.get(b.get("time_unit", "ns"), 1e-9))
        for counter, value in b.items():
            if counter in ("name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
                           "iterations", "real_time", "cpu_time", "time_unit", "family_index",
                           "per_family_instance_index", "aggregate_name", "error_occurred",
                           "error_message", "label", "aggregate_unit"):
                continue
            if isinstance(value, (int, float)):
                entry["counters"].setdefault(counter, []).append(value)
    return data.get("context", {}), runs, order


def seconds(value):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if value >= scale:
            return f"{value / scale:.3g} {unit}"
    return f"{value / 1e-9:.3g} ns"


def rate(counters):
    if "bytes_per_second" in counters:
        return f"{statistics.median(counters['bytes_per_second']) / 1e6:.4g} MB/s"
    if "items_per_second" in counters:
        return f"{statistics.median(counters['items_per_second']) / 1e6:.4g} M/s"
    return ""


def fit(points):
    """k and a of time = a * n^k, least squares on the logarithms."""
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(t) for _, t in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx == 0:
        return None
    k = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    return k, math.exp(my - k * mx)


def plot(program, measurement, series, docs):
    """A log-log PNG of time over n, one line per implementation; its name, or None."""
    if shutil.which("gnuplot") is None:
        return None
    os.makedirs(os.path.join(docs, "plots"), exist_ok=True)
    stem = re.sub(r"[^A-Za-z0-9]+", "-", f"{program}-{measurement}").strip("-")
    image = os.path.join("plots", stem + ".png")
    lines = []
    data = []
    for index, (implementation, points) in enumerate(series.items()):
        rows = "\n".join(f"{n} {t}" for n, t in sorted(points))
        data.append(rows + "\ne\n")
        title = implementation.replace('"', "'")
        lines.append(f"'-' using 1:2 with linespoints title \"{title}\"")
    script = (
        "set terminal png size 900,560 noenhanced\n"
        f"set output '{os.path.join(docs, image)}'\n"
        "set logscale xy\nset grid\nset key left top\nset format y '%.0e'\n"
        f"set title \"{program}: {measurement} (median time of one run)\"\n"
        "set xlabel 'n'\nset ylabel 'seconds'\n"
        "plot " + ", ".join(lines) + "\n" + "".join(data)
    )
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    return image


def family_report(program, runs, order, docs):
    groups = {}
    group_order = []
    for name in order:
        measurement, case, implementation = split_name(name)
        key = (measurement, case)
        if key not in groups:
            groups[key] = []
            group_order.append(key)
        groups[key].append((implementation, runs[name]))

    out = [f"## {program}", ""]
    out.append("| measurement | case | implementation | median | spread | rate | ratio |")
    out.append("|---|---|---|---|---|---|---|")
    behind = []
    counters_rows = []
    for key in group_order:
        measurement, case = key
        rows = groups[key]
        module = next((r for i, r in rows if role(i) == "module" and r["times"]), None)
        base = statistics.median(module["times"]) if module else None
        for implementation, run in rows:
            label = implementation if role(implementation) != "module" else f"**{implementation}**"
            if role(implementation) == "reference":
                label += " (reference)"
            if run["error"] and not run["times"]:
                out.append(f"| {measurement} | {case} | {label} | {run['error']} | | | |")
                continue
            median = statistics.median(run["times"])
            spread = (max(run["times"]) - min(run["times"])) / 2 / median * 100 if median else 0
            ratio = ""
            if base and role(implementation) != "module" or (base and run is not module):
                ratio = f"{median / base:.2f}"
                if role(implementation) == "peer" and median < base:
                    behind.append((measurement, case, implementation, median / base))
            out.append(f"| {measurement} | {case} | {label} | {seconds(median)} | ±{spread:.0f}% "
                       f"({len(run['times'])}) | {rate(run['counters'])} | {ratio} |")
            extra = {c: v for c, v in run["counters"].items()
                     if c not in ("bytes_per_second", "items_per_second")}
            if extra:
                counters_rows.append((measurement, case, implementation, extra))
    out.append("")
    if counters_rows:
        out.append("Counters (medians):")
        out.append("")
        out.append("| measurement | case | implementation | counter | value |")
        out.append("|---|---|---|---|---|")
        for measurement, case, implementation, extra in counters_rows:
            for counter, values in extra.items():
                out.append(f"| {measurement} | {case} | {implementation} | {counter} | "
                           f"{statistics.median(values):.4g} |")
        out.append("")

    # Series over a whole-number case: fit and plot.
    by_measurement = {}
    for (measurement, case), rows in groups.items():
        by_measurement.setdefault(measurement, []).append((case, rows))
    for measurement, cases in by_measurement.items():
        if len(cases) < 3 or not all(c.isdigit() for c, _ in cases):
            continue
        series = {}
        for case, rows in cases:
            for implementation, run in rows:
                if run["times"]:
                    series.setdefault(implementation, []).append((int(case), statistics.median(run["times"])))
        out.append(f"Growth of {measurement} with n (time = a·n^k over n = "
                   f"{min(int(c) for c, _ in cases)} … {max(int(c) for c, _ in cases)}; "
                   "the last column fits the two largest n alone, where the growth shows most):")
        out.append("")
        out.append("| implementation | k | a | k of the last step |")
        out.append("|---|---|---|---|")
        for implementation, points in series.items():
            fitted = fit(points) if len(points) >= 2 else None
            if fitted:
                last = fit(sorted(points)[-2:])
                tail = f"{last[0]:.2f}" if last else ""
                out.append(f"| {implementation} | {fitted[0]:.2f} | {fitted[1]:.3g} s | {tail} |")
        out.append("")
        image = plot(program, measurement, series, docs)
        if image:
            out.append(f"![{program} {measurement}]({image})")
            out.append("")
    if behind:
        out.append("Rows where a peer is faster than the module:")
        out.append("")
        for measurement, case, implementation, ratio in behind:
            out.append(f"- {measurement} {case}: {implementation} takes {ratio:.2f} of the module's time")
        out.append("")
    return out


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    docs = sys.argv[2] if len(sys.argv) > 2 else "docs"
    files = sorted(f for f in os.listdir(results) if f.endswith(".json"))
    os.makedirs(docs, exist_ok=True)
    out = ["# Benchmarks", "",
           "Generated by `make bench` (bench/run.sh, then bench/report.py) from Google Benchmark's "
           "JSON in build/bench-results/; do not edit by hand.  Every figure is the median of the "
           "repetitions of one run, spread is half the range of the repetitions around the median "
           "(their number in brackets), and every ratio compares two rows of the same run: the "
           "row's median time over the module's (above 1: the module is faster).  The module's "
           "rows are in bold; a reference row is a physical floor (read() of the same bytes, "
           "memcpy of the same units).  The machine is shared with other builds and noisy: "
           "differences under about 20% are not significant.", ""]
    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            out.append(f.read().rstrip())
            out.append("")
    for name in files:
        context, runs, order = load_family(os.path.join(results, name))
        if name == files[0]:
            out.append(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
                       f"run {context.get('date', '?')}.")
            out.append("")
        out.extend(family_report(name[:-5], runs, order, docs))
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
