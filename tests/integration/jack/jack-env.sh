#!/usr/bin/env bash
# Runs a test program against the JACK server that jackd-start.sh started for STATE_DIR.
# Usage: jack-env.sh STATE_DIR PROGRAM [ARG...]
set -euo pipefail
state=$1
shift
if [[ ! -s $state/server-name ]]; then
  echo "jack-env: no JACK server was started for $state" >&2
  exit 1
fi
export JACK_DEFAULT_SERVER
JACK_DEFAULT_SERVER=$(cat "$state/server-name")
export JACK_NO_START_SERVER=1
exec "$@"
