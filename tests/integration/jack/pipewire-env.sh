#!/usr/bin/env bash
# Runs a test program as a JACK client of the PipeWire that pipewire-start.sh started for
# STATE_DIR: through pw-jack, so that it loads PipeWire's libjack.
# Usage: pipewire-env.sh STATE_DIR PROGRAM [ARG...]
set -euo pipefail
state=$1
shift
if [[ ! -s $state/env ]]; then
  echo "pipewire-env: no PipeWire was started for $state" >&2
  exit 1
fi
# shellcheck source=/dev/null
source "$state/env"
export JACK_NO_START_SERVER=1 ZELTON_JACK_SERVER=pipewire
exec pw-jack "$@"
