#!/usr/bin/env bash
# Checks that the C++ files are laid out as .clang-format says (clang-format
# of Debian's clang 14). Without arguments every tracked .cc and .h file is
# checked; with FILE... only those. Ends 1 and names the files that differ;
# `clang-format -i FILE` lays one out.
#
#   bash scripts/check-format.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "no clang-format: run scripts/install-deps.sh" >&2; exit 2; }

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.cc' '*.h')
fi
differ=()
for file in "${files[@]}"; do
  [[ $file == *.cc || $file == *.h ]] || continue
  [ -f "$file" ] || continue
  clang-format --style=file "$file" | cmp -s - "$file" || differ+=("$file")
done
if [ ${#differ[@]} -gt 0 ]; then
  echo "check-format: ${#differ[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} file(s) as .clang-format says"
