#!/usr/bin/env bash
# Runs the program with what it needs around it: the fake service on loopback, a session bus with
# a Secret Service, a virtual display when there is no display, and the desktop's handlers of
# voram:// links and web addresses. Each is ready before the program starts, and each ends (and is
# waited for) when the program has ended.
#
# What a run keeps for the next one (the program's data, the fake's world, a keyring of its own
# when the run brings its bus) is in $VORAM_RUN_STATE (build/run): delete it to start from scratch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/session-lib.sh"
scratch=$(mktemp -d /tmp/voram-run.XXXXXX)
trap 'end_session; rm -rf "$scratch"' EXIT

# XDG folders of the run's own: its handlers below are never registered in the user's, and the
# program's data stays apart from an installed copy's.
state=${VORAM_RUN_STATE:-$root/build/run}
export XDG_DATA_HOME=$state/data XDG_CONFIG_HOME=$state/config XDG_CACHE_HOME=$state/cache
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

if [ -f "$root/tools/fake-service/main.mjs" ]; then
  # The program starts once the fake service says every service of it listens; when it cannot
  # start (a port taken by another run or program), it has said why.
  mkfifo "$scratch/fake-service"
  node "$root/tools/fake-service/main.mjs" --world="$state/fake-service.world" >"$scratch/fake-service" &
  pids+=($!)
  exec 3<"$scratch/fake-service"
  line=
  while [[ $line != "fake-service ready "* ]] && IFS= read -r line <&3; do echo "$line"; done
  [[ $line == "fake-service ready "* ]] || exit 1
  cat <&3 &
  exec 3<&-
fi

# Without a desktop session, a bus of the run's own with a keyring, unlocked, for this run (after
# the fake service, whose ports tell a second run apart before it opens the same keyring).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  start_bus
  start_keyring voram
fi
# Without a sound card (a container, a server) sounds go to ALSA's null device, not to errors.
if [ -f /usr/share/alsa/alsa.conf ] && ! compgen -G "/dev/snd/pcm*" >/dev/null; then
  printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' >"$scratch/alsa.conf"
  export ALSA_CONFIG_PATH=$scratch/alsa.conf
fi
[ -n "${DISPLAY:-}" ] || start_display "$scratch"
# The program for voram:// links (a second launch hands them to the running one) and the stand-in
# browser for web addresses, which plays the fake's consent pages and prints any other address.
node "$root/tools/stand-in-browser/handlers.mjs" "$1"

"$@"
