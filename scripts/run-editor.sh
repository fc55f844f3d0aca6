#!/usr/bin/env bash
# Builds the editor and starts it. Without a display it starts it under Xvfb, saves a screenshot
# of the main window and prints where.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZELTON_BUILD_TESTS=OFF -DZELTON_BUILD_BENCH=OFF >/dev/null
# The window tool photographs and closes the window when there is no display.
cmake --build build/release -j "$(nproc)" --target all zelton-window-tool

if [[ -x build/release/src/editor/zelton-editor ]]; then
  ZELTON_WINDOW_TOOL=$PWD/build/release/tools/x11/zelton-window-tool \
    exec scripts/start-editor.sh build/release/src/editor/zelton-editor
fi

# Until the editor is built in this tree, show what the preset tool makes of a sample preset.
tool=build/release/src/cli/zelton-preset
sample=$(mktemp --suffix=.ZN3)
printf '\x00\x0c\xff\xff\xff\xff\xff\xff\xff\xff\x0c\x18\x01\x0f\x00\x00\x00' >"$sample"
"$tool" show "$sample"
"$tool" wire "$sample"
rm -f "$sample"
