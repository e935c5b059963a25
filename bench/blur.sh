#!/usr/bin/env bash
# Times the recursive Gaussian blur against `vips gaussblur` (one thread) on a
# 2835 × 2835 RGB picture at radius 10 and 50 and prints the ratios. The peer
# gets the same Gaussian: sigma = (radius + 1) / sqrt(2 ln 255), cut at 1/255.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
source "$root/bench/peer.sh"
export VIPS_CONCURRENCY=1
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
noise_rgb 2835 2835 "$work/rgb.v"
for radius in 10 50; do
  sigma=$(python3 -c "import math; print(($radius + 1) / math.sqrt(2 * math.log(255)))")
  ours=$(bench_ms "$build/bench/bench_blur" "Blur/$radius/real_time")
  peer=$(best_ms 5 vips gaussblur "$work/rgb.v" "$work/out.v" "$sigma" --min-ampl 0.0039)
  echo "blur 2835x2835 RGB radius $radius: ours ${ours} ms, vips gaussblur ${peer} ms, ratio $(ratio "$ours" "$peer") (target <= 1.5)"
done
