#!/usr/bin/env bash
# Builds Velmora and starts its main job.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${VELMORA_BUILD_DIR:-$root/build}"
exec "$build/velmora-cli" --version
