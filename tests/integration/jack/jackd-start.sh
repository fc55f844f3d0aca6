#!/usr/bin/env bash
# Starts the tests' private JACK server and returns once clients can connect to it.
# Usage: jackd-start.sh SERVER STATE_DIR RATE PERIOD
set -euo pipefail
server=$1 state=$2 rate=$3 period=$4
mkdir -p "$state"
pidfile=$state/jackd.pid
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server

# A server left behind by an interrupted run of this build tree goes first.
"$(dirname "$0")/jackd-stop.sh" "$state"

# Detached, with its output in a file: CTest waits for every process holding the test's output.
setsid jackd --no-realtime --name "$server" -d dummy -r "$rate" -p "$period" \
  </dev/null >"$state/jackd.log" 2>&1 &
echo $! >"$pidfile"

if ! jack_wait --wait --timeout 20 >/dev/null 2>&1 || ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
  echo "jackd-start: the JACK server '$server' did not come up; its log:" >&2
  cat "$state/jackd.log" >&2
  "$(dirname "$0")/jackd-stop.sh" "$state"
  exit 1
fi
echo "JACK server '$server' running (pid $(cat "$pidfile")), ${rate} Hz, ${period}-frame periods"
