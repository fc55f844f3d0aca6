#!/usr/bin/env bash
# The guest fixture's set-up: fetches the kernel into KERNELS_DIR (once per kernel version) and
# builds the initramfs with the given programs. Leaves GUEST_DIR/kernel and GUEST_DIR/image.cpio.
# Usage: prepare.sh GUEST_DIR KERNELS_DIR PROGRAM...
set -euo pipefail
dir=$1 kernels=$2
shift 2
here=$(dirname "$0")
mkdir -p "$dir"
kernel=$("$here/fetch-kernel.sh" "$kernels")
ln -sfn "$kernel" "$dir/kernel"
"$here/make-image.sh" "$dir/kernel" "$dir/image.cpio" "$@"
