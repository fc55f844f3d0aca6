#!/usr/bin/env bash
# What a user gets from `cmake --install` and from the .deb: the build installed into a temporary
# prefix, its desktop entry and AppStream metadata validated, the icon and manual pages in place,
# both installed programs answering --version without a display, the installed editor started
# under Xvfb as an ordinary user (its presets in the per-user data folder, as the README says),
# and the .deb built from the same tree and listed.
# Usage: check-installed.sh BUILD_DIR VERSION APPLICATION_ID WINDOW_TOOL SOURCE_DIR
# CMAKE and CPACK name the cmake and cpack programs of the build.
set -euo pipefail

build=$1 version=$2 id=$3 window_tool=$4 source=$5
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}

work=$(mktemp -d)
# The program's folder is made read-only below; an ordinary user needs it writable to remove it.
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
root=$work/root
prefix=$root/usr

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# Runs a program as a desktop user without a display would: no X, no Wayland, and the X platform
# forced, so that a program that builds its application object first fails.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@"; }

step "cmake --install into $prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }

desktop=share/applications/$id.desktop
metainfo=share/metainfo/$id.metainfo.xml
icons=share/icons/hicolor
expected=(
  bin/zelton-editor bin/zelton-preset "$desktop" "$metainfo" "$icons/scalable/apps/$id.svg"
  share/man/man1/zelton-editor.1.gz share/man/man1/zelton-preset.1.gz)
step "installed files"
(cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$work/installed.txt"
cat "$work/installed.txt"
grep -v "^$icons/[0-9]*x[0-9]*/apps/$id.png\$" "$work/installed.txt" >"$work/not-png.txt" || true
diff <(printf '%s\n' "${expected[@]}" | sort) "$work/not-png.txt" ||
  fail "installed files other than expected (above: - missing, + unexpected)"
for program in zelton-editor zelton-preset; do
  [[ -x $prefix/bin/$program ]] || fail "$program is not executable"
done

step "icon sizes"
# A PNG's width and height are the big-endian 32-bit words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8}'; }
sizes=0
while read -r png; do
  directory=$(basename "$(dirname "$(dirname "$png")")")
  [[ $(png_size "$prefix/$png") == "$directory" ]] || fail "$png is $(png_size "$prefix/$png")"
  sizes=$((sizes + 1))
done < <(grep "^$icons/[0-9]*x[0-9]*/apps/$id.png\$" "$work/installed.txt")
[[ -f $prefix/$icons/48x48/apps/$id.png ]] || fail "no 48 x 48 icon"
echo "$sizes PNG sizes, each as large as its folder says"

step "desktop-file-validate $desktop"
messages=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop-file-validate: $messages"
[[ -z $messages ]] || fail "desktop-file-validate: $messages"
exec_line=$(sed -n 's/^Exec=//p' "$prefix/$desktop")
icon=$(sed -n 's/^Icon=//p' "$prefix/$desktop")
[[ $(PATH=$prefix/bin:$PATH command -v "${exec_line%% *}") == "$prefix/bin/zelton-editor" ]] ||
  fail "Exec=$exec_line does not start the installed editor"
[[ -f $prefix/$icons/scalable/apps/$icon.svg ]] || fail "Icon=$icon names no installed icon"

step "appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net --pedantic --strict "$prefix/$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate"; }
appstreamcli validate-tree --no-net --pedantic --strict "$root" >>"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate-tree"; }
if grep -E '^ *[EWIP]: ' "$work/appstream.log"; then fail "appstreamcli has something to say"; fi
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$prefix/$metainfo" ||
  fail "no release $version in the metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q '<screenshot type="default">' "$prefix/$metainfo" || fail "no default screenshot"

step "--version and --help without a display"
for program in zelton-editor zelton-preset; do
  answer=$(no_display "$prefix/bin/$program" --version) || fail "$program --version failed"
  [[ $answer == "$program $version" ]] || fail "$program --version said '$answer'"
  echo "$answer"
  no_display "$prefix/bin/$program" --help >"$work/$program.help" || fail "$program --help failed"
  # The manual page is made from --help: its options and commands are all there.
  zcat "$prefix/share/man/man1/$program.1.gz" >"$work/$program.1"
  grep -q "^\.TH ${program^^} \"1\" \"[^\"]*\" \"$program $version\"" "$work/$program.1" ||
    fail "the manual page of $program is not that of version $version"
  while read -r item; do
    grep -qF -- "${item//-/\\-}" "$work/$program.1" || fail "$program.1 lacks '$item' of --help"
  done < <(sed -n 's/^  \(--[a-z]*\|[a-z]\+\)\( .*\)\?$/\1/p' "$work/$program.help")
done

step "the installed editor under Xvfb, as an ordinary user"
home=$work/home
data=$home/.local/share/Tessaron/zelton-editor
mkdir -p "$data" "$home/runtime"
chmod 700 "$home/runtime"
# Four presets the editor would never make up, and a file time long past: the file found after the
# close must hold the same bytes (read at start) and a new time (written at the close).
escapes=
for ((i = 0; i < 68; i++)); do printf -v byte '\\x%02x' $(((i * 5 + 1) % 128)); escapes+=$byte; done
printf '%b' "$escapes" >"$work/presets"
cp "$work/presets" "$data/zelton.par"
touch -d '2001-01-01' "$data/zelton.par"
chmod a-w "$prefix/bin"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  # Root may write anywhere; an ordinary user may not write into the program's folder.
  chown -R nobody "$home"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_HOME \
  -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
  ZELTON_WINDOW_TOOL="$window_tool" ZELTON_SCREENSHOT="$home/editor.png" \
  "${as_user[@]}" "$source/scripts/start-editor.sh" "$prefix/bin/zelton-editor" ||
  fail "the installed editor did not start and close"
chmod u+w "$prefix/bin"
[[ -s $home/editor.png ]] || fail "no screenshot of the main window"
cmp "$work/presets" "$data/zelton.par" || fail "the presets in $data were not read back"
[[ $(stat -c %Y "$data/zelton.par") -gt $(date -d '2002-01-01' +%s) ]] ||
  fail "the presets in $data were not written at the close"
[[ ! -e $prefix/bin/zelton.par ]] || fail "presets were written beside the installed program"
echo "the presets stayed in $data"

step "cpack -G DEB"
# gzip instead of the package's xz: the same package, made 10 s faster from a sanitizer build.
(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip) \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Installed-Size Depends \
  Recommends Suggests
dpkg-deb -c "$deb" | tee "$work/listing.txt"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package is not version $version"
[[ $(dpkg-deb -f "$deb" Section) == sound ]] || fail "the package's section is not sound"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "the package has no maintainer"
[[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 2 ]] || fail "the package has no long description"
# dpkg-shlibdeps found the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 librtmidi6 \
  libasound2 libjack-jackd2-0 libjpeg62-turbo; do
  [[ ", $depends" == *", $library "* || ", $depends" == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done
awk '$1 !~ /^d/ {print $6}' "$work/listing.txt" | sed 's|^\./||' | sort >"$work/packaged.txt"
diff <(sed 's|^|usr/|' "$work/installed.txt") "$work/packaged.txt" ||
  fail "the package does not hold what cmake --install installs"
echo "installed-package checks passed"
