#!/usr/bin/env bash
# Runs every fuzz target of a VORAM_FUZZ build for a fixed time, starting from its committed seeds.
#   bash tests/fuzz/run.sh <build folder> [seconds per target, default 20] [parallel runs, default 2]
# A finding fails the run; the input that caused it is printed (hex and base64) and kept under
# the printed folder. Inputs found on the way are not kept: the committed seeds stay small.
set -uo pipefail
build=$1 seconds=${2:-20} jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/voram-fuzz.XXXXXX)

run_one() {
  local name=$1 target=$build/tests/fuzz/${1}_fuzz
  mkdir -p "$work/$name/corpus" "$work/$name/finding"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$name/finding/" "$work/$name/corpus" "$here/corpus/$name" >"$work/$name/log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$') runs, no finding"
    return 0
  fi
  echo "=== $name: FINDING"
  tail -n 60 "$work/$name/log"
  for input in "$work/$name"/finding/*; do
    [ -e "$input" ] || continue
    echo "--- input $input ($(stat -c %s "$input") bytes)"
    od -A d -t x1z -v "$input" | head -n 64
    echo "base64: $(base64 -w0 "$input" | head -c 4096)"
  done
  return 1
}
export -f run_one
export build seconds work here

names=$(cd "$here/corpus" && ls)
if printf '%s\n' $names | xargs -P "$jobs" -I{} bash -c 'run_one {}'; then
  rm -rf "$work"
  echo "fuzzing: no finding"
else
  echo "fuzzing: FINDINGS (inputs kept in $work)"
  exit 1
fi
