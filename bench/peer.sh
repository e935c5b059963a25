# Shared by the comparison scripts. Both sides are measured in CPU time (user
# plus system), the best of several runs: on a shared machine wall time
# mostly measures the other load. Peers run with one thread, so their CPU
# time is their working time.

# best_ms COUNT COMMAND... — the peer's best CPU time of COUNT runs, in milliseconds.
best_ms() {
  local count="$1"; shift
  python3 - "$count" "$@" <<'PY'
import resource, subprocess, sys
count = int(sys.argv[1]); cmd = sys.argv[2:]
best = None
for _ in range(count):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    ms = ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000
    best = ms if best is None or ms < best else best
print(f"{best:.1f}")
PY
}

# bench_ms BINARY FILTER — the benchmark's best CPU time of five runs, in milliseconds.
bench_ms() {
  "$1" --benchmark_filter="$2\$" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
data = json.load(sys.stdin)
times = [b["cpu_time"] for b in data["benchmarks"] if b.get("run_type") == "iteration"]
print(f"{min(times):.1f}")'
}

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

# noise_rgb WIDTH HEIGHT OUT.v — a grey-noise RGB picture for the peers.
noise_rgb() {
  local dir; dir="$(dirname "$3")"
  vips gaussnoise "$dir/noise.v" "$1" "$2" --mean 128 --sigma 40
  vips cast "$dir/noise.v" "$dir/noise8.v" uchar
  vips bandjoin "$dir/noise8.v $dir/noise8.v $dir/noise8.v" "$3"
}
