#!/usr/bin/env bash
# Times the picture scaler against `vips resize` (one thread) on a 4000 × 3000
# RGB picture reduced to 200 × 150 and 1200 × 900, and prints the ratios.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
source "$root/bench/peer.sh"
export VIPS_CONCURRENCY=1
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
noise_rgb 4000 3000 "$work/rgb.v"
for size in "200 150" "1200 900"; do
  set -- $size
  ours=$(bench_ms "$build/bench/bench_resample" "Resample/$1/$2/real_time")
  scale=$(python3 -c "print($1 / 4000)")
  peer=$(best_ms 5 vips resize "$work/rgb.v" "$work/out.v" "$scale" --kernel cubic)
  echo "resample 4000x3000 -> $1x$2: ours ${ours} ms, vips resize ${peer} ms, ratio $(ratio "$ours" "$peer") (target <= 1.5)"
done
