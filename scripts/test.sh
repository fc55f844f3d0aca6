#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
# with warnings as errors, and the MIDI tests, those through JACK included, once more under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZELTON_WERROR=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  tail -n 3 "$dir.configure.log"
}

mkdir -p build
configure build/tsan -DZELTON_SANITIZE=thread -DZELTON_BUILD_BENCH=OFF
# Only what the ThreadSanitizer run needs: the programs of the tests labelled midi, those through
# JACK included (the JACK server fixture comes with them). The editor's own tests through JACK
# stay in the run below: Qt's event dispatcher and painting threads, not built for the thread
# checker, make it report races inside Qt itself.
cmake --build build/tsan -j "$jobs" --target zelton_midi_tests zelton_editing_port_tests \
  zelton_jack_midi_tests
(cd build/tsan && ctest -L midi --output-on-failure -j "$jobs")

configure build/asan "-DZELTON_SANITIZE=address;undefined"
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest --output-on-failure -j "$jobs")
