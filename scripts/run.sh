#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and runs it against tools/fake-service,
# under a virtual display when there is none. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
npm ci --no-audit --no-fund --loglevel=error
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
exec bash scripts/run-env.sh build/src/voram "$@"
