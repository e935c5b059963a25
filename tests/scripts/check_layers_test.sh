#!/usr/bin/env bash
# The layering check must name an upward include and a folder without a
# rule, and accept includes that go down the ladder.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/objects" "$tree/paper" "$tree/tests"
printf '#include "core/A.h"\n#include "objects/B.h"\n' >"$tree/paper/C.cpp"
printf '#include "core/A.h"\n' >"$tree/objects/B.h"
printf '#include "paper/C.h"\n' >"$tree/tests/T.cpp"
: >"$tree/core/A.h"
"$check" "$tree" || { echo "a tree that goes down the ladder was refused"; exit 1; }

printf '#include "paper/C.h"\n' >>"$tree/objects/B.h"
mkdir -p "$tree/gadgets" && : >"$tree/gadgets/G.cpp"
if out=$("$check" "$tree"); then
  echo "an upward include and a folder without a rule passed"; exit 1
fi
grep -q '^objects/B.h: #include "paper/C.h"' <<<"$out" || { echo "the upward include is not named: $out"; exit 1; }
grep -q '^gadgets/: ' <<<"$out" || { echo "the folder without a rule is not named: $out"; exit 1; }
echo ok
