#!/usr/bin/env bash
# Stops the JACK server that jackd-start.sh started (by the process id it wrote), if it runs.
# Usage: jackd-stop.sh STATE_DIR
set -euo pipefail
pidfile=$1/jackd.pid
[[ -f $pidfile ]] || exit 0
pid=$(cat "$pidfile")
# Running, and not just a zombie waiting for a parent that may never reap it.
alive() { [[ -r /proc/$pid/stat ]] && [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) != Z ]]; }
# Only a jackd: a stale file must not make us signal whatever got that number since.
if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == jackd ]]; then
  kill -TERM "$pid"
  for ((i = 0; i < 200; ++i)); do # up to 10 s
    alive || break
    sleep 0.05
  done
  if alive; then
    echo "jackd-stop: jackd $pid ignored SIGTERM, killing it" >&2
    kill -KILL "$pid"
  fi
fi
rm -f "$pidfile"
