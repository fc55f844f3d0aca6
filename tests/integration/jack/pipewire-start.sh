#!/usr/bin/env bash
# Starts a private PipeWire for the tests, as a musician's desktop runs it: pipewire and
# wireplumber on a session bus of their own (dbus-launch) and a runtime directory of their own, so
# that several build trees, and a desktop's own PipeWire, never meet. Returns once a JACK client
# (through pw-jack) can connect to it.
# Usage: pipewire-start.sh STATE_DIR [QUANTUM]
#
# Without QUANTUM the graph runs at PipeWire's own default quantum (1024 frames at 48 kHz); with it
# the quantum is forced to that many frames.
#
# Writes STATE_DIR/env (what pipewire-env.sh exports for a client) and the process ids of what it
# started, which pipewire-stop.sh ends; prints one line saying why on failure.
set -euo pipefail
state=$(realpath -m "$1") quantum=${2:-}
here=$(dirname "$0")

# What an interrupted run of this build tree left behind goes first.
"$here/pipewire-stop.sh" "$state"
rm -rf "$state"
mkdir -p "$state/config/pipewire/pipewire.conf.d" "$state/xdg-state" "$state/runtime"
chmod 0700 "$state/runtime"

# PipeWire raises its smallest quantum to 1024 frames when it finds itself in a virtual machine;
# a musician's machine has none of that, and the tests want any quantum they ask for.
cat >"$state/config/pipewire/pipewire.conf.d/zelton-tests.conf" <<'CONF'
context.properties = {
    default.clock.rate = 48000
    default.clock.min-quantum = 16
    vm.overrides = { default.clock.min-quantum = 16 }
}
CONF
# No real-time scheduling, as the tests' JACK2 runs with --no-realtime: on a shared test machine
# a client that overruns its cycle on purpose must not starve everything else. The server's and
# the JACK clients' configurations are PipeWire's own without the module that asks for it.
for conf in pipewire.conf jack.conf; do
  awk '/name = libpipewire-module-rt/ { skip = 1; depth = 0 }
       skip { depth += gsub(/{/, "{") - gsub(/}/, "}"); if (depth <= 0) skip = 0; next }
       { print }' "/usr/share/pipewire/$conf" >"$state/config/pipewire/$conf"
  if grep -q module-rt "$state/config/pipewire/$conf"; then
    echo "pipewire-start: cannot leave real-time scheduling out of $conf" >&2
    exit 1
  fi
done

export XDG_RUNTIME_DIR=$state/runtime PIPEWIRE_RUNTIME_DIR=$state/runtime
export XDG_CONFIG_HOME=$state/config XDG_STATE_HOME=$state/xdg-state
unset PIPEWIRE_REMOTE PIPEWIRE_QUANTUM PIPEWIRE_LATENCY JACK_DEFAULT_SERVER

fail() {
  echo "pipewire-start: $1" >&2
  "$here/pipewire-stop.sh" "$state"
  exit 1
}

# The session bus: dbus-launch forks the daemon and tells its address and process id.
bus=$(dbus-launch --sh-syntax </dev/null 2>"$state/dbus.log") || fail "dbus-launch failed: $(tail -n 1 "$state/dbus.log")"
eval "$bus"
echo "$DBUS_SESSION_BUS_PID" >"$state/dbus.pid"
export DBUS_SESSION_BUS_ADDRESS

# Detached, with their output in files: CTest waits for every process holding the test's output.
setsid pipewire </dev/null >"$state/pipewire.log" 2>&1 &
echo $! >"$state/pipewire.pid"
for ((i = 0; i < 200; ++i)); do # up to 10 s
  [[ -S $state/runtime/pipewire-0 ]] && break
  kill -0 "$(cat "$state/pipewire.pid")" 2>/dev/null || break
  sleep 0.05
done
[[ -S $state/runtime/pipewire-0 ]] ||
  fail "pipewire did not come up: $(grep -v '^\s*$' "$state/pipewire.log" | tail -n 1)"

setsid wireplumber </dev/null >"$state/wireplumber.log" 2>&1 &
echo $! >"$state/wireplumber.pid"

if [[ -n $quantum ]]; then
  pw-metadata -n settings 0 clock.force-quantum "$quantum" >/dev/null 2>&1 ||
    fail "cannot force the quantum to $quantum"
fi

{
  printf 'export XDG_RUNTIME_DIR=%q PIPEWIRE_RUNTIME_DIR=%q\n' "$state/runtime" "$state/runtime"
  printf 'export XDG_CONFIG_HOME=%q XDG_STATE_HOME=%q\n' "$state/config" "$state/xdg-state"
  printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "$DBUS_SESSION_BUS_ADDRESS"
  printf 'unset PIPEWIRE_REMOTE PIPEWIRE_QUANTUM PIPEWIRE_LATENCY JACK_DEFAULT_SERVER\n'
} >"$state/env"

# A JACK client connects once the session manager has made the graph usable.
if ! timeout 20 pw-jack jack_wait --wait --timeout 15 >/dev/null 2>&1; then
  fail "no JACK client could connect: $(grep -v '^\s*$' "$state/pipewire.log" "$state/wireplumber.log" | tail -n 1)"
fi
kill -0 "$(cat "$state/wireplumber.pid")" 2>/dev/null ||
  fail "wireplumber ended: $(grep -v '^\s*$' "$state/wireplumber.log" | tail -n 1)"
echo "PipeWire running (pipewire $(cat "$state/pipewire.pid"), wireplumber $(cat "$state/wireplumber.pid"), bus $(cat "$state/dbus.pid"))${quantum:+, quantum $quantum}"
