#!/usr/bin/env bash
# Stops what pipewire-start.sh started for STATE_DIR, by the process ids it wrote: wireplumber,
# pipewire (continued first, should a test have stopped it) and the session bus.
# Usage: pipewire-stop.sh STATE_DIR
set -euo pipefail
state=$1

stop() { # pid file, the process name it must have
  local pidfile=$state/$1 name=$2 pid
  [[ -f $pidfile ]] || return 0
  pid=$(cat "$pidfile")
  alive() { [[ -r /proc/$pid/stat ]] && [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) != Z ]]; }
  # Only that program: a stale file must not make us signal whatever got that number since.
  if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$name" ]]; then
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 200; ++i)); do # up to 10 s
      alive || break
      sleep 0.05
    done
    if alive; then
      echo "pipewire-stop: $name $pid did not end within 10 s of SIGTERM, killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pidfile"
}

stop wireplumber.pid wireplumber
stop pipewire.pid pipewire
stop dbus.pid dbus-daemon
