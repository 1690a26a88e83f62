#!/usr/bin/env bash
# Runs a command inside the environment the tests need: a private network where the system allows
# one, a private session bus with an unlocked gnome-keyring (the real Secret Service), a virtual
# display, and temporary HOME and XDG folders.
set -euo pipefail
# A private network too, when the system allows it: the fake service listens on the fixed ports
# the test build talks to, and runs of several checkouts on one machine must not meet there.
if [ -z "${VORAM_TEST_NET:-}" ]; then
  export VORAM_TEST_NET=1
  # Root needs no user namespace (which would leave other users unmapped); others map themselves.
  for how in "--net" "--net --map-current-user"; do
    if unshare $how true 2>/dev/null; then
      exec unshare $how -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
    fi
  done
fi
if [ -z "${VORAM_TEST_ENV:-}" ]; then
  export VORAM_TEST_ENV=1
  exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "$0")/session-lib.sh"

scratch=$(mktemp -d /tmp/voram-test.XXXXXX)
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run XDG_DATA_HOME=$scratch/data \
  XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# No accessibility bridge: registering with a slow at-spi bus blocks a program's start for the
# D-Bus timeout (25 s), and the tests read roles and names from the page itself.
export NO_AT_BRIDGE=1

# The keyring writes into HOME: it ends before the folders go.
trap 'end_session; rm -rf "$scratch"' EXIT

start_keyring voram-test
[ -n "${DISPLAY:-}" ] || start_display "$scratch"

"$@"
