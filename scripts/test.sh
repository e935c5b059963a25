#!/usr/bin/env bash
# Builds everything and runs every test (unit, gui, interop, slow).
# Extra arguments go to ctest (for example: -L unit, -R Cfb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${VELMORA_BUILD_DIR:-$root/build}"
# Every peer the tests compare against is installed above, so a missing one
# is a failure here, never a silent skip.
export VELMORA_REQUIRE_PEERS=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
