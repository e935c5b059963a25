#!/usr/bin/env bash
# Times decoding a 4000 × 3000 JPEG at one eighth against `djpeg -scale 1/8`
# on the same file and prints the ratio.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
source "$root/bench/peer.sh"
export VIPS_CONCURRENCY=1
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# A photo-like picture: smoothed noise.
vips gaussnoise "$work/n.v" 4000 3000 --mean 128 --sigma 60
vips gaussblur "$work/n.v" "$work/s.v" 4
vips cast "$work/s.v" "$work/s8.v" uchar
vips bandjoin "$work/s8.v $work/s8.v $work/s8.v" "$work/rgb.v"
vips jpegsave "$work/rgb.v" "$work/photo.jpg" --Q 90
export VELMORA_BENCH_JPEG="$work/photo.jpg"
ours=$(bench_ms "$build/bench/bench_jpeg_thumbnail" "Thumbnail/real_time")
peer=$(best_ms 5 djpeg -scale 1/8 -outfile /dev/null "$work/photo.jpg")
echo "jpeg 4000x3000 at 1/8: ours ${ours} ms, djpeg ${peer} ms, ratio $(ratio "$ours" "$peer") (target <= 1.2)"
