#!/usr/bin/env bash
# Fetches Debian's kernel (the image that linux-image-amd64 names) through apt into DIR, once:
# an uncompressed vmlinux for QEMU's direct (PVH) boot, and the sound modules with a modules.dep
# of their own. Nothing is installed on this machine. Prints the directory of that kernel.
# Usage: fetch-kernel.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

image_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}
package=$(image_package)
if [[ -z $package ]]; then
  "${sudo_cmd[@]}" apt-get update -qq
  package=$(image_package)
fi
if [[ -z $package ]]; then
  echo "fetch-kernel: apt knows no linux-image-amd64: is a Debian archive in its sources?" >&2
  exit 1
fi
version=${package#linux-image-}
kernel=$dir/$version
if [[ -f $kernel/ready ]]; then
  echo "$kernel"
  exit 0
fi

work=$(mktemp -d "$dir/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
download() { (cd "$work" && apt-get download -q -o APT::Sandbox::User=root "$package" >/dev/null); }
# A package list older than the archive names a version the archive no longer has.
if ! download 2>"$work/apt.log"; then
  "${sudo_cmd[@]}" apt-get update -qq
  download 2>"$work/apt.log" || {
    echo "fetch-kernel: apt could not download $package:" >&2
    cat "$work/apt.log" >&2
    exit 1
  }
fi

# Only the kernel and its sound modules: the rest of the package is not needed.
dpkg-deb --fsys-tarfile "$work"/*.deb |
  tar -x -C "$work" --wildcards "./boot/vmlinuz-$version" "./lib/modules/$version/kernel/sound/*"

# QEMU boots an ELF kernel directly (PVH entry), without firmware and without the decompressor,
# which is the slow part of a boot under emulation. The bzImage holds it xz-compressed.
vmlinuz=$work/boot/vmlinuz-$version
offset=$(LC_ALL=C grep -obUaP '\xFD7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1)
if [[ -z $offset ]]; then
  echo "fetch-kernel: no xz payload in $vmlinuz" >&2
  exit 1
fi
# xz stops at the end of its stream and complains about the bytes after it.
tail -c +$((offset + 1)) "$vmlinuz" | xz -dcq >"$work/vmlinux" 2>/dev/null || true
if [[ $(head -c 4 "$work/vmlinux" | od -An -c | tr -d ' ') != '177ELF' ]]; then
  echo "fetch-kernel: could not unpack the kernel from $vmlinuz" >&2
  exit 1
fi

rm -rf "$kernel"
mkdir -p "$kernel"
mv "$work/vmlinux" "$kernel/vmlinux"
mv "$work/lib" "$kernel/lib"
busybox depmod -b "$kernel" "$version"
touch "$kernel/ready"
echo "$kernel"
