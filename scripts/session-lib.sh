# Sourced by run-env.sh and test-env.sh: the parts of a desktop session they start, each waited
# for until it is ready, never for a guessed time. Every process started is added to `pids`;
# end_session ends them and waits until they are gone.
pids=()

# A session bus, exported as DBUS_SESSION_BUS_ADDRESS. The daemon leaves the terminal's process
# group, so that a Ctrl-C reaches the program, not the bus under it.
start_bus() {
  local started
  started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "the session bus did not start" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=${started%%$'\n'*}
  pids+=("${started##*$'\n'}")
}

# An unlocked gnome-keyring (the real Secret Service) on the current session bus; $1 is its password.
start_keyring() {
  printf '%s' "$1" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  # The daemon may return before it owns its name on the bus.
  gdbus wait --session --timeout 30 org.freedesktop.secrets
  local owner
  owner=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets)
  [[ $owner =~ ([0-9]+),\) ]] && pids+=("${BASH_REMATCH[1]}")
}

# An Xvfb display, exported as DISPLAY; $1 is a private folder for the hand-over of its number.
start_display() {
  # Xvfb writes its display number once it accepts clients; the read waits for that line. Without
  # -noreset the server resets whenever its last client leaves, and a client connecting meanwhile
  # (the next test's program) cannot open the display.
  mkfifo "$1/display"
  Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
  pids+=($!)
  local display
  read -r display <"$1/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$display"
}

gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

end_session() {
  local pid i
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for ((i = 0; i < 100; i++)); do gone "$pid" && break; sleep 0.05; done
    gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
  done
}
