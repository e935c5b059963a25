#!/usr/bin/env bash
# Times the picture effects against vips (one thread) and the fills against
# QPainter in the same run, and prints the ratios:
#   4000 × 3000 RGB: a 3 × 3 box blur pass and an unsharp pass against
#   `vips conv` (integer precision) with the matching mask; brightness and
#   contrast and the mono-tone tint against `vips maplut`;
#   2835 × 2835 RGB: a 50 % blend against `vips ifthenelse --blend`, a turn
#   by 30° against `vips rotate` (nearest);
#   1200 × 1200 for print: each gradient kind against a QPainter gradient,
#   a tiled 2 × 2 picture against a texture-brush fill.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
bench="$build/bench/bench_effects"
source "$root/bench/peer.sh"
export VIPS_CONCURRENCY=1
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT

noise_rgb 4000 3000 "$work/photo.v"
mkdir -p "$work/disc" "$work/disc2"
noise_rgb 2835 2835 "$work/disc/disc.v"
noise_rgb 2835 2835 "$work/disc2/disc.v"
printf '3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n' >"$work/box.mat"
printf '3 3 9 0\n-1 -1 -1\n-1 17 -1\n-1 -1 -1\n' >"$work/sharpen.mat"
vips identity "$work/ramp.v"
vips bandjoin "$work/ramp.v $work/ramp.v $work/ramp.v" "$work/lut.v"
vips black "$work/zero.v" 2835 2835
vips linear "$work/zero.v" "$work/cond.v" 1 128 --uchar

line() { echo "$1: ours $2 ms, $3 $4 ms, ratio $(ratio "$2" "$4") (target <= $5)"; }

ours=$(bench_ms "$bench" "Blur/process_time/real_time")
peer=$(best_ms 5 vips conv "$work/photo.v" "$work/out.v" "$work/box.mat" --precision integer)
line "blur 4000x3000 RGB" "$ours" "vips conv" "$peer" 1.5

ours=$(bench_ms "$bench" "Unsharp/process_time/real_time")
peer=$(best_ms 5 vips conv "$work/photo.v" "$work/out.v" "$work/sharpen.mat" --precision integer)
line "unsharp 4000x3000 RGB" "$ours" "vips conv" "$peer" 1.5

peer=$(best_ms 5 vips maplut "$work/photo.v" "$work/out.v" "$work/lut.v")
ours=$(bench_ms "$bench" "BrightnessContrast/process_time/real_time")
line "brightness/contrast 4000x3000 RGB" "$ours" "vips maplut" "$peer" 1.5
ours=$(bench_ms "$bench" "MonoTone/process_time/real_time")
line "mono-tone 4000x3000 RGB" "$ours" "vips maplut" "$peer" 1.5

ours=$(bench_ms "$bench" "Blend/process_time/real_time")
peer=$(best_ms 5 vips ifthenelse "$work/cond.v" "$work/disc/disc.v" "$work/disc2/disc.v" "$work/out.v" --blend)
line "50% blend 2835x2835 RGB" "$ours" "vips ifthenelse --blend" "$peer" 1.5

ours=$(bench_ms "$bench" "Rotate/process_time/real_time")
peer=$(best_ms 5 vips rotate "$work/disc/disc.v" "$work/out.v" 30 --interpolate nearest)
line "rotate 30° 2835x2835 RGB" "$ours" "vips rotate" "$peer" 1.5

kinds=(simple box-to-rim box-to-center circle-to-rim circle-to-center cone-clockwise cone-counter-clockwise)
for k in 0 1 2 3 4 5 6; do
  ours=$(bench_ms "$bench" "GradientPrint/$k/process_time/real_time")
  peer=$(bench_ms "$bench" "GradientQPainter/$k/process_time/real_time")
  line "gradient ${kinds[$k]} 1200x1200 print" "$ours" "QPainter gradient" "$peer" 2
done

peer=$(bench_ms "$bench" "TextureBrush/process_time/real_time")
for shift in 0 1; do
  ours=$(bench_ms "$bench" "TiledPicture/$shift/process_time/real_time")
  line "tiled 2x2 picture 1200x1200 (shift $shift)" "$ours" "texture brush" "$peer" 1.5
done
