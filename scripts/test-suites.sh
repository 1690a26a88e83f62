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
suite "formatting" bash scripts/format.sh --check
suite "native unit tests" ctest --test-dir build-test --output-on-failure -j2
suite "layout store under ThreadSanitizer" build-tsan/tests/unit/layout/layout_concurrency_test
# Without leak detection: GTK, fontconfig and GLib keep allocations until the process ends, and their
# stacks cannot be unwound cheaply enough to tell them apart from ours. The fuzz targets, which
# touch none of them, do detect leaks.
suite "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  env ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j2
suite "fuzzing every reader of outside input" bash tests/fuzz/run.sh build-sanitize 15 2
suite "web unit tests" npx vitest run
# The native unit tests above used the same keyring; the end-to-end files start from an empty one,
# as on a fresh machine (a device fingerprint left by them made a sign-up test fail there).
secret-tool clear service com.voram.desktop || true
# An end-to-end file that fails is run once more, so that one stall of a loaded machine does not
# hide the rest of the run; a file that passes only then is named at the end, never passed over.
flaky=()
e2e_file() {
  node --test "$1" && return 0
  echo "=== end-to-end: $(basename "$1") failed; running it once more"
  node --test "$1" || return 1
  flaky+=("$(basename "$1")")
}
for e2e in tests/e2e/*.test.mjs; do
  [ -e "$e2e" ] && suite "end-to-end: $(basename "$e2e")" e2e_file "$e2e"
done
[ ${#flaky[@]} -gt 0 ] && printf 'PASSED ONLY ON A SECOND RUN: %s\n' "${flaky[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all suites passed"
