#!/usr/bin/env bash
# Builds Velmora and starts its main job: the editor with the sample label.
# Without a display the sample label is rendered to PNG and PDF instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
build="${VELMORA_BUILD_DIR:-$root/build}"
sample="$build/data/sample.vmd"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/velmora" "$sample"
fi
out="$build/sample-render"
mkdir -p "$out"
"$build/velmora-cli" render "$sample" --scale 187 --outline -o "$out/sample.png"
"$build/velmora-cli" render "$sample" --dpi 300 --outline -o "$out/sample.pdf"
echo "No display: the sample label's disc face (with its cut line) was rendered instead of opening the editor."
echo "PNG: $out/sample.png"
echo "PDF: $out/sample.pdf"
