#!/usr/bin/env bash
# Builds and runs every test: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
# with warnings as errors, the MIDI tests, those through JACK included, once more under
# ThreadSanitizer, and the MIDI input path under libFuzzer (clang) for a minute. The tests
# through a kernel sequencer boot a small guest (under both sanitizers), which needs /dev/kvm:
# without it they are left out. The program and the benchmarks are also built in Release, with
# warnings as errors.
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
  # The build trees share the test guest's kernel, fetched once.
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

# What a MIDI device sends, cut at random into the reads of a service, through the input path
# (tests/fuzz): clang with libFuzzer and the address and undefined-behaviour checks, for a
# bounded time, from the seed inputs kept in the repository. A small quarantine keeps the
# sanitizer's own memory out of the figures; resident memory must stay flat over the run.
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DZELTON_SANITIZE=address;undefined" -DZELTON_FUZZ=ON -DZELTON_BUILD_TESTS=OFF \
  -DZELTON_BUILD_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target zelton_input_fuzz
mkdir -p build/fuzz/corpus build/fuzz/findings
(cd build/fuzz/findings &&
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 ../tests/fuzz/zelton_input_fuzz \
    -max_total_time=60 -max_len=4096 -rss_limit_mb=256 -malloc_limit_mb=64 \
    -print_final_stats=1 ../corpus ../../../tests/fuzz/corpus) >build/fuzz/run.log 2>&1 ||
  { tail -n 60 build/fuzz/run.log; echo "test: the input path fuzz target failed"; exit 1; }
# Flat memory is judged once the fuzzer has warmed up: until its 2048th run it grows by its own
# corpus and coverage tables (about 35 MB from a fresh clone's four seeds), and ASan's quarantine
# fills up to its 16 MB.
rss() { sed -n "s/.*rss: \([0-9]*\)Mb.*/\1/p" | head -n 1; }
first=$(awk '$1 ~ /^#[0-9]+$/ && substr($1, 2) + 0 >= 2048' build/fuzz/run.log | rss)
[[ -n $first ]] || first=$(grep INITED build/fuzz/run.log | rss)
last=$(grep DONE build/fuzz/run.log | rss)
echo "fuzz: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' build/fuzz/run.log), resident" \
  "$(grep INITED build/fuzz/run.log | rss) MB at start, ${first} MB once warm, ${last} MB at the end"
if ((last - first > 32)); then
  echo "test: the input path's memory grew by $((last - first)) MB over the fuzz run once warm"
  exit 1
fi

# The benchmarks are left out of the trees: they measure the optimised program and never run here.
configure build/asan "-DZELTON_SANITIZE=address;undefined" -DZELTON_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
if ((kvm)); then
  (cd build/asan && ctest --output-on-failure -j "$jobs")
else
  echo "test: no /dev/kvm here: the tests through the kernel sequencer guest (label guest) are skipped"
  (cd build/asan && ctest --output-on-failure -j "$jobs" -LE guest)
fi
