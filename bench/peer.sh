# Shared by the comparison scripts: timing helpers.
# best_ms COUNT COMMAND... — the best wall time of COUNT runs, in milliseconds.
best_ms() {
  local count="$1"; shift
  python3 - "$count" "$@" <<'PY'
import subprocess, sys, time
count = int(sys.argv[1]); cmd = sys.argv[2:]
best = None
for _ in range(count):
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ms = (time.perf_counter() - t) * 1000
    best = ms if best is None or ms < best else best
print(f"{best:.1f}")
PY
}

# bench_ms BINARY FILTER — the benchmark's best real time of five runs in
# milliseconds (best of several on both sides, so that other load on the
# machine disturbs the ratio as little as possible).
bench_ms() {
  "$1" --benchmark_filter="$2\$" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
data = json.load(sys.stdin)
times = [b["real_time"] for b in data["benchmarks"] if b.get("run_type") == "iteration"]
print(f"{min(times):.1f}")'
}

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
