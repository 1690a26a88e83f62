#!/usr/bin/env bash
# Runs the program with what it needs around it: the fake service on loopback, a session bus with
# a Secret Service, and a virtual display when there is no display. Each is ready before the
# program starts, and each ends (and is waited for) when the program has ended.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${VORAM_RUN_ENV:-}" ]; then
  export VORAM_RUN_ENV=1
  exec dbus-run-session -- "$0" "$@"
fi
source "$root/scripts/session-lib.sh"
scratch=$(mktemp -d /tmp/voram-run.XXXXXX)
trap 'end_session; rm -rf "$scratch"' EXIT

# A private bus has no keyring yet: start one, unlocked, for this run.
[ -z "${VORAM_RUN_ENV:-}" ] || start_keyring voram
[ -n "${DISPLAY:-}" ] || start_display "$scratch"
if [ -f "$root/tools/fake-service/main.mjs" ]; then
  # The program starts once the fake service says every service of it listens.
  mkfifo "$scratch/fake-service"
  node "$root/tools/fake-service/main.mjs" >"$scratch/fake-service" &
  pids+=($!)
  exec 3<"$scratch/fake-service"
  line=
  while [[ $line != "fake-service ready "* ]] && IFS= read -r line <&3; do echo "$line"; done
  [[ $line == "fake-service ready "* ]] || { echo "the fake service did not start" >&2; exit 1; }
  cat <&3 &
  exec 3<&-
fi

"$@"
