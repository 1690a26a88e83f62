#!/usr/bin/env bash
# The suites, run inside scripts/test-env.sh. Every suite runs; the exit code says whether any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
suite() {
  local name=$1; shift
  echo "=== $name"
  "$@" || failed+=("$name")
}
suite "native unit tests" ctest --test-dir build-test --output-on-failure -j2
suite "layout store under ThreadSanitizer" build-tsan/tests/unit/layout/layout_concurrency_test
# Without leak detection: GTK, fontconfig and GLib keep allocations until the process ends, and their
# stacks cannot be unwound cheaply enough to tell them apart from ours. The fuzz targets, which
# touch none of them, do detect leaks.
suite "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  env ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j2
suite "fuzzing every reader of outside input" bash tests/fuzz/run.sh build-sanitize 15 2
suite "web unit tests" npx vitest run
for e2e in tests/e2e/*.test.mjs; do
  [ -e "$e2e" ] && suite "end-to-end: $(basename "$e2e")" node --test "$e2e"
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all suites passed"
