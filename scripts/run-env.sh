#!/usr/bin/env bash
# Runs the program with what it needs around it: the fake service on loopback, a session bus with
# a Secret Service, and a virtual display when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${VORAM_RUN_ENV:-}" ]; then
  export VORAM_RUN_ENV=1
  exec dbus-run-session -- "$0" "$@"
fi
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
if [ -n "${VORAM_RUN_ENV:-}" ]; then
  # A private bus has no keyring yet: start one, unlocked, for this run.
  printf 'voram' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
fi
if [ -f "$root/tools/fake-service/main.mjs" ]; then
  node "$root/tools/fake-service/main.mjs" &
  pids+=($!)
fi
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
else
  "$@"
fi
