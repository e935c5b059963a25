#!/usr/bin/env bash
# Runs the compound file benchmark and prints the ratios against its bounds:
# load + save of a 64 MB document at most 3x a cp of the same file, and
# opening a 100 MB file to read one small stream under 2 ms.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
cd "$build"
"$build/bench/bench_compound_file" --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    b = runs[name]
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    return b["real_time"] * scale
save, cp, open_ = ms("BM_LoadAndSave64MB"), ms("BM_Cp64MB"), ms("BM_OpenListRead100MB")
print(f"load+save 64 MB: {save:.1f} ms, cp: {cp:.1f} ms, ratio {save / cp:.2f} (bound 3)")
print(f"open 100 MB, list, read one stream: {open_:.3f} ms, ratio to 2 ms bound {open_ / 2:.3f} (bound 1)")
PY
