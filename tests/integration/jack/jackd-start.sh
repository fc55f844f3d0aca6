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
# A small shell of our own starts jackd and reaps it the moment it ends. Left to whichever process
# adopts orphans, a dead jackd may stay a zombie for a while, and a new server of its name finds
# the dead one's process number still taken in JACK's registry and refuses to start. The shell
# inherits the lock (descriptor 9), so the name is free again only once that number is.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=$server
rm -f "$state/jackd.pid"
setsid bash -c 'jackd "$@" & echo $! >"$0.new"; mv "$0.new" "$0"; wait $!' "$state/jackd.pid" \
  --no-realtime --name "$server" -d dummy -r "$rate" -p "$period" </dev/null >"$state/jackd.log" 2>&1 &
exec 9>&-
echo "$server" >"$state/server-name"

failed() {
  echo "jackd-start: the JACK server '$server' did not come up: $1; its output:" >&2
  sed 's/^/  jackd: /' "$state/jackd.log" >&2
  "$here/jackd-stop.sh" "$state"
  exit 1
}
for ((i = 0; i < 100; ++i)); do # up to 5 s for the shell to say jackd's number
  [[ -s $state/jackd.pid ]] && break
  sleep 0.05
done
[[ -s $state/jackd.pid ]] || failed "jackd was not started"
pid=$(cat "$state/jackd.pid")
# Up to 20 s for clients to get through, but no longer than jackd lives.
up=
for ((i = 0; i < 200; ++i)); do
  if [[ $(jack_wait --check 2>/dev/null) == running ]]; then
    up=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $up ]] || failed "$(kill -0 "$pid" 2>/dev/null && echo "no client got through within 20 s" || echo "jackd ended")"
echo "JACK server '$server' running (pid $pid), ${rate} Hz, ${period}-frame periods"
