#!/usr/bin/env bash
# Checks the direction of includes between the source folders.
#
# Each folder may include only itself and the folders listed for it below
# (the ladder core <- canvas <- graphics <- objects <- paper <- document <-
# editor <- print <- app / cli; album uses core only and is used by the
# programs). Tests, benchmarks, fuzz targets and tools may include
# anything. A folder holding C++ sources that has no rule here fails the
# check, so a new folder gets its place on purpose. Prints every offending
# file and include; exits 1 if there is one.
#
# Usage: scripts/check-layers.sh [TREE]   (the repository's tree by default)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

ladder=(core canvas graphics objects paper document editor print)
declare -A allowed
below=""
for folder in "${ladder[@]}"; do
  below="$below $folder"
  allowed[$folder]="$below"
done
allowed[album]="core album"
allowed[app]="$below album app"
allowed[cli]="$below album cli"
anything="tests bench fuzz tools"

status=0
# The sources: files under version control where there is a repository,
# otherwise every C++ file of the tree (a source archive, a test's tree).
if git rev-parse --show-toplevel >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
  sources() { git ls-files --cached --others --exclude-standard -- "$@"; }
else
  sources() { find "${@:-.}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) -not -path './build*' 2>/dev/null | sed 's#^\./##'; }
fi
folders=$(sources | grep -E '\.(cpp|h|h\.in)$' | grep / | cut -d/ -f1 | sort -u)
for folder in $folders; do
  case " $anything " in *" $folder "*) continue ;; esac
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$folder/: a source folder without a layer rule (add it to scripts/check-layers.sh)"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$hit")
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *)
        include=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*//' <<<"$hit")
        echo "$file: $include (${folder}/ may use only:${allowed[$folder]})"
        status=1
        ;;
    esac
  done < <(sources "$folder" | grep -E '\.(cpp|h|h\.in)$' | while IFS= read -r f; do
             grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$f" | sed "s#^#$f:#"
           done)
done
exit $status
