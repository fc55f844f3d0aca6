#!/usr/bin/env bash
# Builds the guest's initramfs (an uncompressed newc cpio): busybox, the init script, the sound
# modules that the sequencer tests need with their dependencies, ALSA's configuration, and the
# given programs at their own paths with the shared libraries that ldd names and the loader.
# Usage: make-image.sh KERNEL_DIR OUT_CPIO PROGRAM...
set -euo pipefail
kernel=$1 out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
version=$(ls "$kernel/lib/modules")

root=$(mktemp -d "$(dirname "$out")/image.XXXXXX")
trap 'rm -rf "$root"' EXIT

# Copies a file to the same path under the image root (symbolic links are followed).
place() {
  mkdir -p "$root$(dirname "$1")"
  cp -L "$1" "$root$1"
}

mkdir -p "$root/bin" "$root/zelton"
cp "$(command -v busybox)" "$root/bin/busybox"
if [[ $(ldd "$root/bin/busybox" 2>&1 || true) != *"not a dynamic executable"* ]]; then
  echo "make-image: busybox must be the static one (package busybox-static)" >&2
  exit 1
fi
cp "$here/init.sh" "$root/init"
chmod +x "$root/init"

# The modules and everything they depend on, as modules.dep lists it.
modules_dir=/lib/modules/$version
declare -A wanted=()
add_module() { # path relative to the modules directory
  [[ -n ${wanted[$1]:-} ]] && return
  wanted[$1]=1
  local dependency
  for dependency in $(awk -v m="$1:" '$1 == m { $1 = ""; print }' "$kernel$modules_dir/modules.dep"); do
    add_module "$dependency"
  done
}
for name in snd-seq-dummy snd-virmidi snd-seq-midi; do
  path=$(awk -F: -v m="/$name.ko" 'index($1, m) == length($1) - length(m) + 1 { print $1; exit }' \
    "$kernel$modules_dir/modules.dep")
  if [[ -z $path ]]; then
    echo "make-image: the kernel $version has no module $name" >&2
    exit 1
  fi
  add_module "$path"
done
for module in "${!wanted[@]}"; do
  mkdir -p "$root$modules_dir/$(dirname "$module")"
  cp "$kernel$modules_dir/$module" "$root$modules_dir/$module"
done
grep -F -f <(printf '%s:\n' "${!wanted[@]}") "$kernel$modules_dir/modules.dep" \
  >"$root$modules_dir/modules.dep"

# libasound reads its configuration to resolve the "default" sequencer.
place /usr/share/alsa/alsa.conf

for program in "$@"; do
  place "$program"
  while read -r library; do
    place "$library"
  done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// && $2 ~ /^\(0x/ { print $1 }')
done

(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$out.part"
mv "$out.part" "$out"
echo "guest image $out: $(du -m "$out" | cut -f1) MiB, kernel $version, ${#wanted[@]} modules, $# programs"
