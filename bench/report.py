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
whole numbers (or "threads:N", or a number with one "threads:T" behind it)
is also a series over that number: its growth is fitted (time = a * n^k, or
over threads the rate) and drawn as a PNG with gnuplot.

    python3 bench/report.py build/bench-results docs bench/baseline

The third directory (bench/baseline beside this script when not given) holds
the same programs' JSON from the tree before the costs of the table of
goals (GOALS below) were worked on: its rows are the "before" of that table,
and its series are drawn as dashed lines beside the run's own.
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


# The costs the module is held to, each beside its floor: one row per work,
# the runs that measure it (names without Google Benchmark's suffixes) and
# its goal.  Kinds:
#   to_floor  a construction: its time, its floor_ms and to_floor counters;
#             goal: to_floor at most
#   heap      the most the heap grew in the constructions named, over the
#             registration file (peak_heap_to_file); goal: at most
#   time      the run's median time over the floor run's; goal: at most
#   rate      the run's rate over the floor run's; goal: at least, and with
#             "scaling", the rate over that of the run "one" (one thread),
#             judged when the run had as many free cores as threads
GOALS = [
    {"work": "unchanged construction (every boot), 10,000 products", "kind": "to_floor",
     "program": "registrar_construction_bench", "run": "UnchangedMerge_vks Registrar/10000",
     "floor": "read and split vks.vkr, list the directory, one stat per product", "goal": 2.5},
    {"work": "first construction, 10,000 products", "kind": "to_floor",
     "program": "registrar_construction_bench", "run": "FirstMerge_vks Registrar/10000",
     "floor": "read every product, write and sync vks.vkr", "goal": 3.0},
    {"work": "peak heap of a construction, 10,000 products", "kind": "heap",
     "program": "registrar_construction_bench",
     "runs": ["FirstMerge_vks Registrar/10000", "UnchangedMerge_vks Registrar/10000"],
     "components": 20000, "floor": "the size of vks.vkr", "goal": 3.0},
    {"work": "GetComponent, 8 threads, 20,001 components", "kind": "rate",
     "program": "registry_reads_bench", "run": "GetComponent_vks Registrar/threads:8",
     "floor_run": "GetComponent_floor shared_mutex + unordered_map/threads:8",
     "one": "GetComponent_vks Registrar/threads:1", "threads": 8,
     "floor": "shared_mutex + unordered_map, the same deep copy", "goal": 1.0, "scaling": 4.0},
    {"work": "enumeration, 8 threads, 10,001 of 20,001 components", "kind": "rate",
     "program": "registry_reads_bench", "run": "Enumerate_vks Registrar/threads:8",
     "floor_run": "Enumerate_floor shared_mutex + unordered_map/threads:8",
     "floor": "shared_mutex + unordered_map, the same deep copy", "goal": 1.0},
    {"work": "vksGetServerSettings, 50 keys", "kind": "time", "program": "settings_bench",
     "run": "server/50/vksutils", "floor_run": "server/50/floor",
     "floor": "open, lock, read, split, look up, for both files", "goal": 1.6},
    {"work": "vksGetClientCacheSettings, 50 keys", "kind": "time", "program": "settings_bench",
     "run": "cache/50/vksutils", "floor_run": "cache/50/floor",
     "floor": "the same for its one file", "goal": 1.6},
    {"work": "INI lookup of a 2 KB value", "kind": "time", "program": "ini_bench",
     "run": "lookup/100x100x2000/vksutils INI", "floor_run": "lookup/100x100x2000/floor memcpy",
     "floor": "memcpy of the value", "goal": 1.3},
]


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


def plot(program, measurement, series, docs, over_threads=False, before=None):
    """A log-log PNG of time over n (or of the rate over threads), one line per
    implementation and a dashed one per series of before; its name, or None."""
    if shutil.which("gnuplot") is None:
        return None
    os.makedirs(os.path.join(docs, "plots"), exist_ok=True)
    stem = re.sub(r"[^A-Za-z0-9]+", "-", f"{program}-{measurement}").strip("-")
    image = os.path.join("plots", stem + ".png")
    lines = []
    data = []
    # An implementation and its before share a colour; the before has open
    # points and a dashed line (where the terminal draws dashes).
    colours = {}
    for implementation in list(series) + list(before or {}):
        colours.setdefault(implementation, len(colours) + 1)
    drawn = [(implementation, points, f"linespoints lc {colours[implementation]} pt 7")
             for implementation, points in series.items()]
    drawn += [(implementation + " (before)", points,
               f"linespoints lc {colours[implementation]} pt 6 dashtype 2")
              for implementation, points in (before or {}).items()]
    for implementation, points, style in drawn:
        rows = "\n".join(f"{n} {t}" for n, t in sorted(points))
        data.append(rows + "\ne\n")
        title = implementation.replace('"', "'")
        lines.append(f"'-' using 1:2 with {style} title \"{title}\"")
    if over_threads:
        labels = ("set xlabel 'threads'\nset ylabel 'items per second, all threads'\n"
                  "set xtics (1, 2, 4, 8)\nset xrange [0.9:9]\n")
        what = "median rate of one run"
    else:
        labels = "set xlabel 'n'\nset ylabel 'seconds'\n"
        what = "median time of one run"
    script = (
        "set terminal png size 900,560 noenhanced\n"
        f"set output '{os.path.join(docs, image)}'\n"
        "set logscale xy\nset grid\nset key left top\nset format y '%.0e'\n"
        f"set title \"{program}: {measurement} ({what})\"\n"
        + labels +
        "plot " + ", ".join(lines) + "\n" + "".join(data)
    )
    subprocess.run(["gnuplot"], input=script.encode(), check=True)
    return image


def series_point(case):
    """("n", n) of a case that is a whole number, alone or with one "threads:T"
    behind it; ("threads", T) of a case that is "threads:T" alone; else None."""
    parts = case.split("/") if case else []
    numbers = [p for p in parts if p.isdigit()]
    threads = [p for p in parts if re.fullmatch(r"threads:\d+", p)]
    if len(numbers) == 1 and len(threads) <= 1 and len(parts) == 1 + len(threads):
        return "n", int(numbers[0])
    if not numbers and len(threads) == 1 and len(parts) == 1:
        return "threads", int(threads[0].split(":")[1])
    return None


def series_of(cases, over_threads):
    """Each implementation's points over the cases of one measurement: the
    median time over n, or the median rate over threads.  A construction's
    floor_ms counter is a series of its own, "<implementation> floor"."""
    series = {}
    for case, rows in cases:
        n = series_point(case)[1]
        for implementation, run in rows:
            if not run["times"]:
                continue
            if over_threads:
                rates = run["counters"].get("items_per_second")
                if rates:
                    series.setdefault(implementation, []).append((n, statistics.median(rates)))
                continue
            series.setdefault(implementation, []).append((n, statistics.median(run["times"])))
            floors = run["counters"].get("floor_ms")
            if floors:
                series.setdefault(implementation + " floor", []).append(
                    (n, statistics.median(floors) * 1e-3))
    return series


def measurements_of(runs, order):
    """{measurement: [(case, [(implementation, run)])]} in the order of the runs."""
    groups = {}
    for name in order:
        measurement, case, implementation = split_name(name)
        cases = groups.setdefault(measurement, {})
        cases.setdefault(case, []).append((implementation, runs[name]))
    return {m: list(cases.items()) for m, cases in groups.items()}


def series_axis(cases):
    """"n" or "threads" when every case of a measurement is a point of one
    series of at least three, else None."""
    points = [series_point(c) for c, _ in cases]
    if len(points) < 3 or None in points or len({axis for axis, _ in points}) != 1:
        return None
    return points[0][0]


def family_report(program, runs, order, docs, before=None):
    """The family's section; before is (runs, order) of its baseline, whose
    series are drawn and fitted beside the run's."""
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
    before_measurements = measurements_of(*before) if before else {}
    for measurement, cases in measurements_of(runs, order).items():
        axis = series_axis(cases)
        if axis is None:
            continue
        over_threads = axis == "threads"
        series = series_of(cases, over_threads)
        before_cases = before_measurements.get(measurement)
        before_series = (series_of(before_cases, over_threads)
                         if before_cases and series_axis(before_cases) == axis else {})
        ns = [series_point(c)[1] for c, _ in cases]
        if over_threads:
            out.append(f"Growth of {measurement} with threads (rate = a·threads^k over "
                       f"{min(ns)} … {max(ns)} threads, total of all threads; the last column is "
                       "the rate of the most threads over that of the fewest):")
            out.append("")
            out.append("| implementation | k | a | most over fewest |")
        else:
            out.append(f"Growth of {measurement} with n (time = a·n^k over n = "
                       f"{min(ns)} … {max(ns)}; "
                       "the last column fits the two largest n alone, where the growth shows most):")
            out.append("")
            out.append("| implementation | k | a | k of the last step |")
        out.append("|---|---|---|---|")
        for label, table in (("", series), (" (before)", before_series)):
            for implementation, points in table.items():
                fitted = fit(points) if len(points) >= 2 else None
                if not fitted:
                    continue
                ordered = sorted(points)
                if over_threads:
                    tail = f"{ordered[-1][1] / ordered[0][1]:.2f}x"
                    scale = f"{fitted[1] / 1e6:.3g} M/s"
                else:
                    last = fit(ordered[-2:])
                    tail = f"{last[0]:.2f}" if last else ""
                    scale = f"{fitted[1]:.3g} s"
                out.append(f"| {implementation}{label} | {fitted[0]:.2f} | {scale} | {tail} |")
        out.append("")
        image = plot(program, measurement, series, docs, over_threads, before_series)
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


def plain_name(name):
    """A run's name without Google Benchmark's suffixes, as GOALS names runs."""
    return "/".join(p for p in name.split("/") if not SUFFIXES.match(p))


def median_of(run, counter=None):
    if run is None or not run["times"]:
        return None
    values = run["counters"].get(counter) if counter else run["times"]
    return statistics.median(values) if values else None


def measured(goal, family):
    """(value, floor, ratio, note) of a goal's row in one run's family, the
    value and floor as text; None when the family lacks its runs."""
    if family is None:
        return None
    context, runs = family
    named = {plain_name(name): run for name, run in runs.items()}
    kind = goal["kind"]
    if kind == "to_floor":
        run = named.get(goal["run"])
        time, floor_ms, ratio = median_of(run), median_of(run, "floor_ms"), median_of(run, "to_floor")
        if None in (time, floor_ms, ratio):
            return None
        return seconds(time), seconds(floor_ms * 1e-3), ratio, ""
    if kind == "heap":
        worst = None
        for name in goal["runs"]:
            run = named.get(name)
            per_component, to_file = median_of(run, "heap_per_component"), median_of(run, "peak_heap_to_file")
            if None in (per_component, to_file):
                return None
            peak = per_component * goal["components"]
            if worst is None or to_file > worst[2]:
                worst = (peak, peak / to_file, to_file, split_name(name)[0])
        peak, size, to_file, which = worst
        return f"{peak / 1e6:.3g} MB", f"{size / 1e6:.3g} MB", to_file, f"the larger, of {which}"
    run, floor_run = named.get(goal["run"]), named.get(goal["floor_run"])
    if kind == "time":
        time, floor = median_of(run), median_of(floor_run)
        if None in (time, floor):
            return None
        return seconds(time), seconds(floor), time / floor, ""
    mine, floor = median_of(run, "items_per_second"), median_of(floor_run, "items_per_second")
    if None in (mine, floor):
        return None
    note = ""
    if "one" in goal:
        one = median_of(named.get(goal["one"]), "items_per_second")
        if one:
            note = f"{mine / one:.2f}x one thread ({one / 1e6:.3g} M/s)"
            if "free_cores" in context:
                note += f", {context['free_cores']} free cores"
    return f"{mine / 1e6:.3g} M/s", f"{floor / 1e6:.3g} M/s", mine / floor, note


def goal_met(goal, after, context):
    """"yes", "no", or why the row is not judged."""
    if after is None:
        return "not run"
    ratio = after[2]
    if goal["kind"] == "rate":
        if ratio < goal["goal"]:
            return "no"
        if "scaling" not in goal:
            return "yes"
        if "free_cores" not in context:
            return "level: yes; scaling not judged (free cores unknown)"
        free = float(context["free_cores"])
        if free < goal["threads"]:
            return f"level: yes; scaling not judged ({free:g} free cores)"
        scaled = float(after[3].split("x", 1)[0])
        return "yes" if scaled >= goal["scaling"] else "level: yes; scaling: no"
    return "yes" if ratio <= goal["goal"] else "no"


def goal_text(goal):
    if goal["kind"] == "rate":
        text = "at least level" if goal["goal"] == 1 else f"≥ {goal['goal']:g}x its floor"
        if "scaling" in goal:
            text += (f"; {goal['threads']} threads ≥ {goal['scaling']:g}x one thread "
                     f"with {goal['threads']} free cores")
        return text
    if goal["kind"] == "heap":
        return f"≤ {goal['goal']:g}x the file"
    return f"≤ {goal['goal']:g}x its floor"


def ratio_text(goal, ratio):
    if goal["kind"] == "rate":
        return f"{ratio:.2f}" if ratio >= 1 else f"{ratio:.2f} ({1 / ratio:.1f}x behind)"
    return f"{ratio:.2f}x"


def goals_report(families, baselines, baseline_note):
    """The section of the goals: each row before (the baseline's run) and
    after (this run), each beside the floor measured in its own run."""
    out = ["## Costs against their floors, before and after", "",
           "Each row is one work the module is held to, beside its floor measured in the same "
           "run: the before comes from bench/baseline/ (" + baseline_note + "), the after from "
           "this run.  A ratio is the row's figure over its floor's (for rates, the module's "
           "rate over the floor's: at least 1 is level or ahead); for a construction it is the "
           "median of the repetitions' to_floor.  Figures of a loaded machine move by about 20%.",
           "", "| work | its floor | before | floor | ratio | after | floor | ratio | goal | met |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    notes = []
    for goal in GOALS:
        before = measured(goal, baselines.get(goal["program"]))
        after = measured(goal, families.get(goal["program"]))
        cells = [goal["work"], goal["floor"]]
        for result in (before, after):
            if result is None:
                cells += ["—", "—", "—"]
            else:
                cells += [result[0], result[1], ratio_text(goal, result[2])]
        context = families.get(goal["program"], ({}, {}))[0]
        cells += [goal_text(goal), goal_met(goal, after, context)]
        out.append("| " + " | ".join(cells) + " |")
        for label, result in (("before", before), ("after", after)):
            if result and result[3]:
                notes.append(f"- {goal['work']}, {label}: {result[3]}")
    out.append("")
    if notes:
        out.extend(notes)
        out.append("")
    return out


def load_families(directory):
    """{program: (context, runs, order)} of every <program>.json of a directory."""
    families = {}
    if directory and os.path.isdir(directory):
        for name in sorted(f for f in os.listdir(directory) if f.endswith(".json")):
            families[name[:-5]] = load_family(os.path.join(directory, name))
    return families


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    docs = sys.argv[2] if len(sys.argv) > 2 else "docs"
    baseline = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "baseline")
    families = load_families(results)
    baselines = load_families(baseline)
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
    if families:
        context = next(iter(families.values()))[0]
        out.append(f"Machine: {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
                   f"run {context.get('date', '?')}.")
        out.append("")
    dates = sorted({b[0].get("date", "?") for b in baselines.values()})
    baseline_note = ("the tree and machine its README names, run from " + dates[0]
                     if baselines else "none here")
    out.extend(goals_report({p: (f[0], f[1]) for p, f in families.items()},
                            {p: (b[0], b[1]) for p, b in baselines.items()}, baseline_note))
    notes = os.path.join(here, "notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            out.append(f.read().rstrip())
            out.append("")
    for program, (context, runs, order) in families.items():
        before = baselines.get(program)
        out.extend(family_report(program, runs, order, docs, before and (before[1], before[2])))
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
