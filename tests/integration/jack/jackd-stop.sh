#!/usr/bin/env bash
# Stops the JACK server that jackd-start.sh started (by the process id it wrote), if it runs:
# SIGTERM, then a wait for it to end, so that it frees its registration and its name.
# Usage: jackd-stop.sh STATE_DIR
set -euo pipefail
pidfile=$1/jackd.pid
[[ -f $pidfile ]] || exit 0
pid=$(cat "$pidfile")
# Gone only once reaped: JACK's registry holds a dead server's number against the next one of its
# name for as long as that number is taken. The start script's shell reaps jackd at once.
alive() { [[ -e /proc/$pid ]]; }
# Only a jackd: a stale file must not make us signal whatever got that number since.
if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == jackd ]]; then
  # A server a test stopped (SIGSTOP) and could not continue, having died, ends only once it runs.
  kill -CONT "$pid" 2>/dev/null || true
  kill -TERM "$pid"
  for ((i = 0; i < 600; ++i)); do # up to 30 s
    alive || break
    sleep 0.05
  done
  if alive; then
    # Its registration stays behind, and the next server of the same name reclaims it.
    echo "jackd-stop: jackd $pid did not end within 30 s of SIGTERM, killing it" >&2
    kill -KILL "$pid"
  fi
fi
rm -f "$pidfile"
