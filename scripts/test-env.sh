#!/usr/bin/env bash
# Runs a command inside the environment the tests need: a private session bus with an unlocked
# gnome-keyring (the real Secret Service), a virtual display, and temporary HOME and XDG folders.
set -euo pipefail
if [ -z "${VORAM_TEST_ENV:-}" ]; then
  export VORAM_TEST_ENV=1
  exec dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d /tmp/voram-test.XXXXXX)
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run XDG_DATA_HOME=$scratch/data \
  XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

printf 'voram-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
# The daemon may return before it owns its name on the bus.
gdbus wait --session --timeout 30 org.freedesktop.secrets

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb writes its display number once it accepts clients; the read waits for that line.
  mkfifo "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  pids+=($!)
  read -r display <"$scratch/display" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
fi

"$@"
