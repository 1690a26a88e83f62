#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: native unit tests, web unit tests and
# the end-to-end tests of the real program. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
npm ci --no-audit --no-fund --loglevel=error
cmake -S . -B build-test -DVORAM_TEST_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
# The layout store's concurrency test again under ThreadSanitizer; only that target is built.
cmake -S . -B build-tsan -DVORAM_TEST_BUILD=ON -DVORAM_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target layout_concurrency_test
# One clang build for the native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
# and for the fuzz targets of every reader of outside input.
cmake -S . -B build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORAM_TEST_BUILD=ON \
  -DVORAM_SANITIZE=address,undefined -DVORAM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-sanitize -j"$(nproc)"
exec bash scripts/test-env.sh bash scripts/test-suites.sh
