#!/usr/bin/env bash
# The guest fixture's set-up: fetches the kernel (once per build tree and kernel version) and
# builds the initramfs with the given programs. Leaves GUEST_DIR/kernel and GUEST_DIR/image.cpio.
# Usage: prepare.sh GUEST_DIR PROGRAM...
set -euo pipefail
dir=$1
shift
here=$(dirname "$0")
mkdir -p "$dir"
kernel=$("$here/fetch-kernel.sh" "$dir/kernels")
ln -sfn "$kernel" "$dir/kernel"
"$here/make-image.sh" "$dir/kernel" "$dir/image.cpio" "$@"
