#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one
# for the given number of seconds (default 60). Every target runs even when
# an earlier one finds something; the script then lists the findings (kept
# in build-fuzz/findings/<target>/) and exits with 1.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets without "fuzz_")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# Leaks in the program's own code are findings too; undefined behaviour
# already aborts (the build makes it fatal).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
shopt -s nullglob
failed=()
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  short="${name#fuzz_}"
  if (($#)) && [[ " $* " != *" $short "* ]]; then
    continue
  fi
  corpus="$root/fuzz/corpus/$short"
  work="$build/corpus/$short"
  findings="$build/findings/$short"
  mkdir -p "$work" "$findings"
  echo "== $name for ${seconds}s"
  dirs=("$work")
  [ -d "$corpus" ] && dirs+=("$corpus")
  before=$(find "$findings" -type f | wc -l)
  # Slow inputs are findings as well, not only crashes and timeouts.
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -report_slow_units=5 \
      -artifact_prefix="$findings/" "${dirs[@]}"; then
    failed+=("$short")
  elif (($(find "$findings" -type f | wc -l) > before)); then
    failed+=("$short")
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]} (inputs under $build/findings/)" >&2
  exit 1
fi
echo "fuzzing found nothing"
