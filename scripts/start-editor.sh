#!/usr/bin/env bash
# Starts the editor built at $1. On a desktop it simply runs it. On a machine without a display
# it runs it under Xvfb, saves a screenshot of the main window to a PNG file, prints where, and
# closes the window as a user would (so the presets and settings are saved as on any close).
# The screenshot goes to $ZELTON_SCREENSHOT, or build/editor-screenshot.png; the picture of a
# message box the editor showed goes beside it (editor-screenshot-message-box.png). The window
# tool is $ZELTON_WINDOW_TOOL, or the one beside the editor.
set -euo pipefail

editor=$(realpath "$1")
tool=${ZELTON_WINDOW_TOOL:-$(dirname "$editor")/zelton-window-tool}
shot=$(realpath -m "${ZELTON_SCREENSHOT:-build/editor-screenshot.png}")
title='ZLETON-v3.04'
timeout_ms=30000

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$editor"
fi

work=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
  [[ -n $editor_pid ]] && kill "$editor_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((waited = 0; ; waited += 50)); do
  [[ -s $work/display ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null || ((waited > timeout_ms)); then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb
echo "No display here: running the editor under Xvfb on $DISPLAY."

"$editor" &
editor_pid=$!

# The editor may tell something in a message box before its window opens or just after (no MIDI
# device on this machine, for instance). Each box is photographed beside the screenshot, then
# answered with OK as a user would.
boxes=0
box_shown=
# The editor's boxes carry its name as their title, or "No MIDI !!!" when there is no device to
# send to.
find_box() {
  "$tool" find zelton-editor 1 2>/dev/null || "$tool" find 'No MIDI !!!' 1 2>/dev/null
}
answer_boxes() { # true when there was a box to answer
  local box answered=1 picture
  while box=$(find_box); do
    [[ $box != "$box_shown" ]] || break # the last one answered, which did not go
    boxes=$((boxes + 1))
    picture=${shot%.png}-message-box.png
    ((boxes == 1)) || picture=${shot%.png}-message-box-$boxes.png
    if "$tool" shot "$box" "$picture" 5000 >/dev/null 2>&1; then
      echo "The editor showed a message box (answered with OK): $picture"
    else
      echo "The editor showed a message box (answered with OK)."
    fi
    "$tool" close "$box" || true
    box_shown=$box
    answered=0
    # Until that box has gone.
    for ((waited = 0; waited <= timeout_ms; waited += 50)); do
      [[ $(find_box) == "$box" ]] || break
      sleep 0.05
    done
  done
  return $answered
}

window=
for ((waited = 0; waited <= timeout_ms; waited += 200)); do
  if window=$("$tool" find "$title" 200 2>/dev/null); then
    break
  fi
  answer_boxes || true
  if ! kill -0 "$editor_pid" 2>/dev/null; then
    echo "The editor ended before it showed its window." >&2
    editor_pid=
    exit 1
  fi
  window=
done
if [[ -z $window ]]; then
  echo "The editor did not show its window within $((timeout_ms / 1000)) s." >&2
  exit 1
fi

# The window's picture is taken once no box lies over it: a box that came while it was taken (the
# editor lists the MIDI devices just after its window showed) is still there afterwards, since
# only a user answers it, and the picture is taken again once it is answered.
mkdir -p "$(dirname "$shot")"
answer_boxes || true
"$tool" shot "$window" "$shot" "$timeout_ms"
while answer_boxes; do
  "$tool" shot "$window" "$shot" "$timeout_ms"
done
echo "Screenshot of the main window: $shot"

# A box may still come (a device gone, a port error): it is answered with OK as well, then the
# window closes as the user closes it.
"$tool" close "$window"
for ((waited = 0; waited <= timeout_ms; waited += 200)); do
  kill -0 "$editor_pid" 2>/dev/null || break
  if answer_boxes; then
    "$tool" close "$window" 2>/dev/null || true
  fi
  sleep 0.2
done
wait "$editor_pid"
editor_pid=
