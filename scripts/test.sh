#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
# with warnings as errors, and the MIDI tests, those through JACK included, once more under
# ThreadSanitizer. The tests through a kernel sequencer boot a small guest (under both
# sanitizers), which needs /dev/kvm: without it they are left out. The program and the
# benchmarks are also built in Release, with warnings as errors.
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
  # Both build trees share the test guest's kernel, fetched once.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZELTON_WERROR=ON \
    -DZELTON_GUEST_KERNELS="$PWD/build/guest-kernels" "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  tail -n 3 "$dir.configure.log"
}

mkdir -p build
# The optimised build warns of what a debug build does not (GCC's flow analysis runs with the
# optimiser): the program and the benchmarks are built in Release with warnings as errors too.
configure build/release-werror -DCMAKE_BUILD_TYPE=Release -DZELTON_BUILD_TESTS=OFF \
  -DZELTON_BUILD_BENCH=ON
cmake --build build/release-werror -j "$jobs"

configure build/tsan -DZELTON_SANITIZE=thread -DZELTON_BUILD_BENCH=OFF
# Only what the ThreadSanitizer run needs: the programs of the tests labelled midi, those through
# JACK included (the JACK server fixture comes with them), and those of the kernel sequencer
# guest, where the ALSA backend runs for real. The editor's own tests through JACK stay in the run
# below: Qt's event dispatcher and painting threads, not built for the thread checker, make it
# report races inside Qt itself.
kvm=0
if [[ -e /dev/kvm ]]; then kvm=1; fi
tsan_targets=(zelton_midi_tests zelton_editing_port_tests zelton_jack_midi_tests)
if ((kvm)); then tsan_targets+=(zelton_alsa_guest_programs); fi
cmake --build build/tsan -j "$jobs" --target "${tsan_targets[@]}"
(cd build/tsan && ctest -L midi -LE guest --output-on-failure -j "$jobs")
if ((kvm)); then
  (cd build/tsan && ctest -L guest --output-on-failure)
fi

# The benchmarks are left out of both trees: they measure the optimised program and never run here.
configure build/asan "-DZELTON_SANITIZE=address;undefined" -DZELTON_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
if ((kvm)); then
  (cd build/asan && ctest --output-on-failure -j "$jobs")
else
  echo "test: no /dev/kvm here: the tests through the kernel sequencer guest (label guest) are skipped"
  (cd build/asan && ctest --output-on-failure -j "$jobs" -LE guest)
fi
