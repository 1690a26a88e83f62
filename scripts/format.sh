#!/usr/bin/env bash
# Formats the sources: prettier for TypeScript, TSX and MJS, clang-format for C and C++.
# With --check it changes nothing and fails, naming the files, when any is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = "--check" ] && check=true
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$clang_format" ] || { echo "clang-format-14 is missing: run scripts/deps.sh" >&2; exit 1; }
[ -x node_modules/.bin/prettier ] || { echo "prettier is missing: run npm ci" >&2; exit 1; }

mapfile -t web < <(git ls-files '*.ts' '*.tsx' '*.mjs')
mapfile -t native < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
status=0
if $check; then
  node_modules/.bin/prettier --check --log-level warn "${web[@]}" || status=1
  "$clang_format" --dry-run --Werror "${native[@]}" || status=1
else
  node_modules/.bin/prettier --write --log-level warn "${web[@]}"
  "$clang_format" -i "${native[@]}"
fi
exit $status
