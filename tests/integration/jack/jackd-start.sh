#!/usr/bin/env bash
# Starts a private JACK server for the tests and returns once clients can connect to it.
# Usage: jackd-start.sh STATE_DIR RATE PERIOD [NAME]
#
# JACK keeps at most eight server registrations machine-wide and frees the entry of a server that
# died only when a server of the same name starts again. So the tests use a small fixed set of
# names: each is claimed with a lock file that jackd itself holds open for as long as it runs, so
# two build trees never meet under one name, and a name whose server died is free again for the
# next start, which reclaims its registration. Without NAME the first free name is taken; with
# it exactly that one (a server that comes back under the same name).
#
# Writes STATE_DIR/jackd.pid and STATE_DIR/server-name; prints one line saying why on failure.
set -euo pipefail
state=$1 rate=$2 period=$3 wanted=${4:-}
names=(zelton-test-0 zelton-test-1 zelton-test-2 zelton-test-3)
lockdir=/dev/shm
mkdir -p "$state"
here=$(dirname "$0")

# A server left behind by an interrupted run of this build tree goes first.
"$here/jackd-stop.sh" "$state"

candidates=("${names[@]}")
[[ -n $wanted ]] && candidates=("$wanted")
server=
for name in "${candidates[@]}"; do
  exec 9>>"$lockdir/$name.lock"
  # A server coming back may have to wait a moment for its predecessor to let go.
  if { [[ -n $wanted ]] && flock -w 10 9; } || { [[ -z $wanted ]] && flock -n 9; }; then
    server=$name
    break
  fi
  exec 9>&-
done
if [[ -z $server ]]; then
  echo "jackd-start: no free JACK server name (${candidates[*]} are all in use by other test runs)" >&2
  exit 1
fi

# Detached, with its output in a file: CTest waits for every process holding the test's output.
# jackd inherits the lock (descriptor 9) and holds the name until it ends, however it ends.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server
setsid jackd --no-realtime --name "$server" -d dummy -r "$rate" -p "$period" \
  </dev/null >"$state/jackd.log" 2>&1 &
echo $! >"$state/jackd.pid"
exec 9>&-
echo "$server" >"$state/server-name"

if ! jack_wait --wait --timeout 20 >/dev/null 2>&1 || ! kill -0 "$(cat "$state/jackd.pid")" 2>/dev/null; then
  reason=$(grep -v '^\s*$' "$state/jackd.log" | tail -n 1)
  echo "jackd-start: the JACK server '$server' did not come up: ${reason:-no message}" >&2
  "$here/jackd-stop.sh" "$state"
  exit 1
fi
echo "JACK server '$server' running (pid $(cat "$state/jackd.pid")), ${rate} Hz, ${period}-frame periods"
