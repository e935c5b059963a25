#!/usr/bin/env bash
# Prints the ratios of bench_music_import: the folder import against TagLib's
# FileRef over the same 1,000 files (target <= 1.3), and the property-list
# playlist against libxml2 parsing the same 20,000 tracks (target <= 2).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
source "$root/bench/peer.sh"
bin="$build/bench/bench_music_import"
ours=$(bench_ms "$bin" FolderImport)
peer=$(bench_ms "$bin" FolderPeerFileRef)
echo "folder of 1000 tagged MP3 files: ours ${ours} ms, TagLib FileRef ${peer} ms, ratio $(ratio "$ours" "$peer") (target <= 1.3)"
ours=$(bench_ms "$bin" LibraryPlaylist)
peer=$(bench_ms "$bin" LibraryPeerLibxml2)
echo "library of 20000 tracks: ours ${ours} ms, libxml2 ${peer} ms, ratio $(ratio "$ours" "$peer") (target <= 2)"
