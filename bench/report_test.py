#!/usr/bin/env python3
"""The report's reading of benchmark names and its table of goals, on small
made-up families (no benchmark runs, no plots drawn).

    python3 bench/report_test.py
"""

import os
import sys
import unittest

# Nothing is left in the tree: no compiled copy of the report beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402


def iteration(name, seconds, **counters):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "real_time": seconds * 1e9,
             "time_unit": "ns"}
    entry.update(counters)
    return entry


def family(entries, repetitions=3):
    """(runs, order) of entries repeated as Google Benchmark repeats them."""
    runs, order = {}, []
    for entry in entries:
        runs[entry["name"]] = {"times": [entry["real_time"] * 1e-9] * repetitions, "error": None,
                               "counters": {c: [v] * repetitions for c, v in entry.items()
                                            if c not in ("name", "run_name", "run_type",
                                                         "real_time", "time_unit")}}
        order.append(entry["name"])
    return runs, order


def settings_family(server, floor):
    return family([iteration("server/50/vksutils", server), iteration("server/50/floor", floor)])


def registry_family(one, eight, floor_eight):
    return family([
        iteration("GetComponent_vks Registrar/real_time/threads:1", 1, items_per_second=one),
        iteration("GetComponent_vks Registrar/real_time/threads:8", 1, items_per_second=eight),
        iteration("GetComponent_floor shared_mutex + unordered_map/real_time/threads:8", 1,
                  items_per_second=floor_eight),
    ])


def goal_row(lines, work):
    return next(line for line in lines if line.startswith(f"| {work}"))


class SeriesPoints(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("10", ("n", 10)),
            ("10000", ("n", 10000)),
            ("10/threads:8", ("n", 10)),
            ("threads:8", ("threads", 8)),
            ("100x100x2000", None),
            ("", None),
            ("10/20", None),
            ("threads:2/threads:4", None),
        ]
        for case, expected in cases:
            with self.subTest(case=case):
                self.assertEqual(report.series_point(case), expected)

    def test_a_measurement_over_threads_is_fitted_on_its_rates(self):
        runs, order = family([
            iteration(f"Lookup_vks Registrar/real_time/threads:{t}", 1e-6, items_per_second=1e6 * t)
            for t in (1, 2, 4, 8)])
        before = family([
            iteration(f"Lookup_vks Registrar/real_time/threads:{t}", 1e-6, items_per_second=1e6)
            for t in (1, 2, 4, 8)])
        saved, report.plot = report.plot, lambda *arguments: None
        try:
            lines = report.family_report("registry", runs, order, "unused", before)
        finally:
            report.plot = saved
        self.assertIn("| vks Registrar | 1.00 | 1 M/s | 8.00x |", lines)
        self.assertIn("| vks Registrar (before) | 0.00 | 1 M/s | 1.00x |", lines)


class Goals(unittest.TestCase):
    def table(self, families, baselines):
        return report.goals_report(families, baselines, "a test")

    def test_a_time_row_shows_before_and_after_beside_their_floors(self):
        families = {"settings_bench": ({}, settings_family(10e-6, 7e-6)[0])}
        baselines = {"settings_bench": ({}, settings_family(21e-6, 7e-6)[0])}
        row = goal_row(self.table(families, baselines), "vksGetServerSettings")
        self.assertEqual(row.split(" | ")[2:], ["21 µs", "7 µs", "3.00x", "10 µs", "7 µs", "1.43x",
                                                "≤ 1.6x its floor", "yes |"])

    def test_a_time_row_above_its_goal_is_not_met(self):
        families = {"settings_bench": ({}, settings_family(14e-6, 7e-6)[0])}
        row = goal_row(self.table(families, {}), "vksGetServerSettings")
        self.assertTrue(row.endswith("| 2.00x | ≤ 1.6x its floor | no |"), row)
        self.assertIn("| — | — | — |", row)

    def test_a_row_whose_runs_are_missing_is_not_run(self):
        row = goal_row(self.table({}, {}), "INI lookup of a 2 KB value")
        self.assertTrue(row.endswith("| not run |"), row)

    def test_scaling_is_judged_only_with_as_many_free_cores_as_threads(self):
        cases = [
            ({"free_cores": "13.0"}, 6.5e6, "yes"),
            ({"free_cores": "13.0"}, 2e6, "level: yes; scaling: no"),
            ({"free_cores": "3.5"}, 6.5e6, "level: yes; scaling not judged (3.5 free cores)"),
            ({}, 6.5e6, "level: yes; scaling not judged (free cores unknown)"),
        ]
        for context, eight, expected in cases:
            with self.subTest(context=context, eight=eight):
                runs = registry_family(1e6, eight, 1.5e6)[0]
                row = goal_row(self.table({"registry_reads_bench": (context, runs)}, {}),
                               "GetComponent")
                self.assertTrue(row.endswith(f"| {expected} |"), row)

    def test_a_rate_behind_its_floor_says_how_far(self):
        runs = registry_family(1e6, 1.22e6, 8.02e6)[0]
        row = goal_row(self.table({"registry_reads_bench": ({}, runs)}, {}), "GetComponent")
        self.assertIn("| 0.15 (6.6x behind) |", row)
        self.assertTrue(row.endswith("| no |"), row)

    def test_the_peak_heap_row_takes_the_larger_construction(self):
        runs = family([
            iteration("FirstMerge_vks Registrar/10000", 0.2, heap_per_component=2000.0,
                      peak_heap_to_file=4.0),
            iteration("UnchangedMerge_vks Registrar/10000", 0.1, heap_per_component=1000.0,
                      peak_heap_to_file=2.0),
        ])[0]
        lines = self.table({"registrar_construction_bench": ({}, runs)}, {})
        row = goal_row(lines, "peak heap")
        self.assertIn("| 40 MB | 10 MB | 4.00x | ≤ 3x the file | no |", row)
        self.assertIn("- peak heap of a construction, 10,000 products, after: the larger, of FirstMerge",
                      lines)

    def test_a_construction_row_takes_its_counters(self):
        runs = family([iteration("UnchangedMerge_vks Registrar/10000", 0.06, floor_ms=13.0,
                                 to_floor=4.5)])[0]
        row = goal_row(self.table({"registrar_construction_bench": ({}, runs)}, {}),
                       "unchanged construction")
        self.assertIn("| 60 ms | 13 ms | 4.50x | ≤ 2.5x its floor | no |", row)


if __name__ == "__main__":
    unittest.main()
