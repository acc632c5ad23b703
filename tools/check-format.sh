#!/usr/bin/env bash
# Fails when a C++ source of the tree is not in the house format
# (.clang-format), naming each file. `clang-format-14 -i FILE` mends one.
# The version is pinned: other versions lay some lines out differently.
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
while IFS= read -r -d '' f; do
  files+=("$f")
done < <(find Quorvel QuorvelExtension platform tests tools bench \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -type f -print0 | sort -z)

unformatted=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 64 -P "$(nproc)" clang-format-14 --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)

if [ -n "$unformatted" ]; then
  echo "Not in the house format (mend with clang-format-14 -i):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
