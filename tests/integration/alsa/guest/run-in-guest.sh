#!/usr/bin/env bash
# Boots the guest (QEMU, no network, console on the serial port) with the image that
# make-image.sh built, runs one command inside it and exits with that command's status. The
# guest's console output is passed through; the status comes back on a marker line.
#
# Usage: run-in-guest.sh KERNEL_DIR IMAGE [--file PATH]... -- COMMAND [ARG]...
#   --file PATH   also copies PATH into the guest (a file the command reads)
# Environment: variables named *SAN_OPTIONS, QT_*, GTEST_* and ZELTON_* reach the command
# (files named by suppressions=PATH in the sanitizer options go along). ZELTON_GUEST_TIMEOUT
# (seconds, default 900) bounds the whole boot; ZELTON_GUEST_ACCEL=kvm|tcg forces the accelerator.
set -euo pipefail
kernel=$1 image=$2
shift 2
files=()
while [[ $# -gt 0 && $1 != -- ]]; do
  case $1 in
  --file) files+=("$2"); shift 2 ;;
  *) echo "run-in-guest: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ ${1:-} == -- ]] && shift
if [[ $# -eq 0 ]]; then
  echo "usage: run-in-guest.sh KERNEL_DIR IMAGE [--file PATH]... -- COMMAND [ARG]..." >&2
  exit 2
fi

# KVM is what makes a boot take seconds. A PVM hypervisor (a kvm device in a cloud VM without
# hardware virtualisation) runs only guests built for it: a stock kernel crawls there for
# minutes, so the guest is emulated instead.
accel=${ZELTON_GUEST_ACCEL:-}
if [[ -z $accel ]]; then
  if [[ ! -e /dev/kvm ]]; then
    echo "run-in-guest: no /dev/kvm on this machine: the kernel sequencer guest needs KVM" >&2
    exit 1
  fi
  if [[ ! -r /dev/kvm || ! -w /dev/kvm ]]; then
    echo "run-in-guest: /dev/kvm is not usable by $(id -un): the kernel sequencer guest needs KVM" >&2
    exit 1
  fi
  if [[ -d /sys/module/kvm_pvm ]]; then
    accel=tcg
    echo "run-in-guest: /dev/kvm is a PVM hypervisor, which cannot run a stock kernel: emulating the guest (TCG)"
  else
    accel=kvm
  fi
fi
# An emulated guest gets one processor: with two, on a busy two-core host, the second one's timer
# was seen starved at boot (the kernel reporting RCU stalls until the time-out).
case $accel in
kvm) machine=(-accel kvm -cpu host -smp 2) ;;
tcg) machine=(-accel tcg -cpu max -smp 1) ;;
*) echo "run-in-guest: ZELTON_GUEST_ACCEL must be kvm or tcg" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/zelton-guest.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What this boot runs: the environment and the command, in a second cpio archive that the kernel
# unpacks over the first.
mkdir -p "$work/root/zelton"
{
  while IFS= read -r variable; do
    name=${variable%%=*}
    printf 'export %s=%q\n' "$name" "${!name}"
    if [[ $name == *SAN_OPTIONS ]]; then
      for option in ${!name//:/ }; do
        [[ $option == suppressions=* ]] && files+=("${option#suppressions=}")
      done
    fi
  done < <(env | grep -E '^([A-Z]+SAN_OPTIONS|QT_[A-Z_]*|GTEST_[A-Z_]*|ZELTON_[A-Z_]*)=' || true)
  printf 'exec'
  printf ' %q' "$@"
  printf '\n'
} >"$work/root/zelton/run"
for file in "${files[@]}"; do
  mkdir -p "$work/root$(dirname "$file")"
  cp -L "$file" "$work/root$file"
done
(cd "$work/root" && find . | cpio -o -H newc --quiet) >"$work/run.cpio"
cat "$image" "$work/run.cpio" >"$work/initramfs.cpio"

timeout=${ZELTON_GUEST_TIMEOUT:-900}
started=$(date +%s%N)
set +e
timeout --kill-after=10 "$timeout" qemu-system-x86_64 "${machine[@]}" -M pc -m 1536 \
  -display none -monitor none -serial stdio -no-reboot -nic none \
  -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
  -append "console=ttyS0 loglevel=4 panic=-1 tsc=reliable" </dev/null 2>"$work/qemu.log" |
  tr -d '\r' | tee "$work/console.log" | grep -v --line-buffered '^zelton-guest: exit status '
qemu=${PIPESTATUS[0]}
set -e
seconds=$(( ($(date +%s%N) - started) / 1000000 ))

marker=$(grep -a '^zelton-guest: exit status ' "$work/console.log" | tail -n 1 || true)
if [[ -z $marker ]]; then
  if [[ $qemu -eq 124 ]]; then
    echo "run-in-guest: the guest did not finish within $timeout s" >&2
  else
    echo "run-in-guest: the guest stopped without reporting a status (QEMU exit $qemu)" >&2
  fi
  cat "$work/qemu.log" >&2
  exit 1
fi
status=${marker##* }
echo "run-in-guest: $accel guest finished in $((seconds / 1000)).$(printf '%03d' $((seconds % 1000))) s, status $status"
exit "$status"
