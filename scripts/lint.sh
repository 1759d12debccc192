#!/usr/bin/env bash
# Checks the layout of every C++ file against .clang-format and runs clang-tidy's checks
# (.clang-tidy) over src/, using the compile commands of the build in $1 (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
mapfile -t sources < <(git ls-files '*.cc' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
[ -f "$dir/compile_commands.json" ] || cmake -S . -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -quiet -p "$dir" -j "$(nproc)" "$PWD/src/" >"$dir/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$dir/clang-tidy.log" | sort -u >&2
  echo "lint.sh: clang-tidy found problems (whole output in $dir/clang-tidy.log)" >&2
  exit 1
}
