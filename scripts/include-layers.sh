#!/usr/bin/env bash
# Lists, for each folder of src/, the other folders whose headers its files include, and checks
# that these folders form layers: no folder reaches, directly or round a loop, into one that
# includes it. The layers are then printed from the top (what nothing includes) to the bottom.
#
# Each folder's files belong to the library of the nearest CMakeLists.txt that makes one. A
# folder whose library includes another library's headers links that library by name, and a
# folder under src/editor links no library of this project that it does not include: its
# CMakeLists.txt says what it really depends on.
#
# Usage: scripts/include-layers.sh [-v]   (-v: also the files behind each include)
# Exit status 1 on a loop or a folder whose links and includes differ.
set -euo pipefail
cd "$(dirname "$0")/../src"

verbose=0
if [[ ${1:-} == -v ]]; then verbose=1; fi

declare -A edges=()   # "from to" -> number of includes
declare -A files=()   # "from to" -> the including files
declare -a folders=()
while IFS= read -r source; do
  from=$(dirname "$source")
  while IFS= read -r header; do
    to=$(dirname "$header")
    # Only headers of this tree, including the one made from ProjectInfo.h.in.
    [[ -e $header || -e $header.in ]] || continue
    [[ $to == "$from" ]] && continue
    edges["$from $to"]=$((${edges["$from $to"]:-0} + 1))
    files["$from $to"]+=" $(basename "$source")"
  done < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$source")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
mapfile -t folders < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | xargs -n1 dirname | sort -u)

# The folders that `from` includes, each with its number of includes.
included_by() {
  local from=$1 key
  for key in "${!edges[@]}"; do
    if [[ ${key% *} == "$from" ]]; then echo "${key#* } (${edges[$key]})"; fi
  done | sort | paste -sd, | sed 's/,/, /g'
}

echo "Folders and the folders they include (number of includes):"
for from in "${folders[@]}"; do
  targets=$(included_by "$from")
  echo "  $from -> ${targets:-nothing}"
  if ((verbose)); then
    for key in "${!edges[@]}"; do
      if [[ ${key% *} == "$from" ]]; then echo "      ${key#* }:${files[$key]}"; fi
    done
  fi
done

status=0
# tsort orders the folders so that every folder comes before those it includes, and names the
# folders of any loop.
if ! order=$( (printf '%s\n' "${!edges[@]}"; for f in "${folders[@]}"; do echo "$f $f"; done) |
  tsort 2>"${TMPDIR:-/tmp}/include-layers.$$"); then
  echo "A loop of includes among these folders:" >&2
  sed 's/^tsort: //' "${TMPDIR:-/tmp}/include-layers.$$" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/include-layers.$$"

# A folder's layer: one above the highest layer it includes (the bottom layer includes none).
declare -A layer=()
for folder in $(tac <<<"$order"); do
  level=0
  for key in "${!edges[@]}"; do
    if [[ ${key% *} == "$folder" ]]; then
      below=${layer[${key#* }]:-0}
      if ((below + 1 > level)); then level=$((below + 1)); fi
    fi
  done
  layer[$folder]=$level
done
echo "Layers, from the top:"
for level in $(printf '%s\n' "${layer[@]}" | sort -rnu); do
  names=
  for folder in "${!layer[@]}"; do
    if [[ ${layer[$folder]} == "$level" ]]; then names+=" $folder"; fi
  done
  echo "  $level:$(tr ' ' '\n' <<<"$names" | sort | paste -sd' ')"
done

# The library of each folder and the folder of the CMakeLists.txt that makes it: the first
# add_library of the nearest CMakeLists.txt that has one.
declare -A library=() library_dir=()
for folder in "${folders[@]}"; do
  dir=$folder
  while [[ $dir != . ]]; do
    if [[ -f $dir/CMakeLists.txt ]] && grep -q '^add_library(' "$dir/CMakeLists.txt"; then
      library[$folder]=$(sed -n 's/^add_library(\([A-Za-z0-9_]*\).*/\1/p' "$dir/CMakeLists.txt" | head -n 1)
      library_dir[$folder]=$dir
      break
    fi
    dir=$(dirname "$dir")
  done
done
# The project libraries that library `name` (made in `dir`) names in its target_link_libraries.
links_of() {
  local dir=$1 name=$2
  awk -v lib="$name" '
    $0 ~ "^target_link_libraries\\(" lib "([ )]|$)" { inside = 1; sub("^target_link_libraries\\(" lib, "") }
    inside { print; if ($0 ~ /\)/) inside = 0 }' "$dir/CMakeLists.txt" |
    grep -oE 'zelton(_|::)[A-Za-z0-9_]+' | sed 's/::/_/' |
    grep -vE '^zelton_(warnings|project_info)$' | sort -u || true
}

for from in "${folders[@]}"; do
  own=${library[$from]:-}
  [[ -n $own ]] || continue
  links=$(links_of "${library_dir[$from]}" "$own")
  for key in "${!edges[@]}"; do
    [[ ${key% *} == "$from" ]] || continue
    theirs=${library[${key#* }]:-}
    [[ -z $theirs || $theirs == "$own" || $theirs == zelton_project_info ]] && continue
    if ! grep -qx "$theirs" <<<"$links"; then
      echo "$from includes ${key#* } (${files[$key]# }) but $own does not link $theirs" >&2
      status=1
    fi
  done
  [[ $from == editor/* && ${library_dir[$from]} == "$from" ]] || continue
  for link in $links; do
    # A library whose folder's files include it through a subfolder still needs it.
    used=0
    for sub in "${folders[@]}"; do
      [[ ${library[$sub]:-} == "$own" ]] || continue
      for key in "${!edges[@]}"; do
        if [[ ${key% *} == "$sub" && ${library[${key#* }]:-} == "$link" ]]; then used=1; fi
      done
    done
    if ((!used)); then
      echo "$own links $link, but no file of $from includes its headers" >&2
      status=1
    fi
  done
done

exit "$status"
