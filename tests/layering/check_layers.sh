#!/usr/bin/env bash
# Proves that the layers hold, and the rooms inside them.
#
# Layers: with a library's own include folders, a header of its own layer or of one below
# compiles, and a header of a layer above does not. Qt's include folders are always given, so
# that a header fails only for want of its layer.
#
# Rooms: every .cpp and .h file of a layer stands in one of the layer's rooms (its subfolders)
# and includes only headers of its own room, of the rooms below it in the layer's order, or of
# the layers below. Every quoted include names its header layer first, so that no relative path
# slips past the order.
#
# Usage: check_layers.sh COMPILER LAYERS_DIR "QT_INCLUDE_DIR;..." SOURCE_DIR
set -euo pipefail
cxx="$1"
layers="$2"
qt=()
IFS=';' read -ra qtdirs <<< "$3"
for d in "${qtdirs[@]}"; do qt+=("-I$d"); done
src="$4"

# The layers from the bottom up, each with its rooms from the bottom up (the README's table of
# folders states the same order). A layer without rooms keeps its files in its own folder.
export LAYER_ORDER="
core: base merge symbols layout printer design print shell
gui: pictures fonts print
widgets: design print commands shell
app:
"

# The upward includes that are known, as FILE HEADER, one a line: none are. An entry that no
# file makes any more fails the check too, so that the list only shrinks.
export ALLOWED_UPWARDS="
"

fail=0

check_rooms() {
    local layer files=()
    for layer in $(echo "$LAYER_ORDER" | sed -n 's/^\([a-z]*\):.*/\1/p'); do
        while IFS= read -r -d '' f; do
            files+=("$f")
        done < <(cd "$src" && find "$layer" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
    done
    (cd "$src" && awk '
        BEGIN {
            n = split(ENVIRON["LAYER_ORDER"], lines, "\n")
            layers = 0
            for (i = 1; i <= n; i++) {
                if (lines[i] !~ /:/) {
                    continue
                }
                layer = lines[i]
                sub(/:.*/, "", layer)
                layer_rank[layer] = ++layers
                list = lines[i]
                sub(/^[^:]*:/, "", list)
                m = split(list, rs, " ")
                flat[layer] = (m == 0)
                if (flat[layer]) {
                    room_rank[layer] = 1
                }
                for (j = 1; j <= m; j++) {
                    room_rank[layer "/" rs[j]] = j
                }
            }
            n = split(ENVIRON["ALLOWED_UPWARDS"], lines, "\n")
            for (i = 1; i <= n; i++) {
                if (lines[i] != "") {
                    allow[lines[i]] = 1
                }
            }
            bad = 0
        }
        function complain(text) {
            print "check_layers: " text > "/dev/stderr"
            bad = 1
        }
        # The room of a path below the source folder: core/layout for core/layout/model.h, and
        # the layer itself for a file of a layer without rooms.
        function room_of(path,    parts, k) {
            k = split(path, parts, "/")
            if (flat[parts[1]]) {
                return parts[1]
            }
            return k >= 3 ? parts[1] "/" parts[2] : parts[1] "/"
        }
        FNR == 1 {
            own = room_of(FILENAME)
            own_layer = FILENAME
            sub(/\/.*/, "", own_layer)
            placed = own in room_rank
            if (!placed) {
                complain(FILENAME " stands in no room of the order of " own_layer "/ (give its room a place in LAYER_ORDER)")
            }
        }
        /^[ \t]*#[ \t]*include[ \t]*["<]/ {
            header = $0
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", header)
            sub(/[">].*/, "", header)
            their_layer = header
            sub(/\/.*/, "", their_layer)
            if (!(their_layer in layer_rank)) {
                if ($0 ~ /include[ \t]*"/) {
                    complain(FILENAME ":" FNR " includes \"" header "\", which is not named layer first")
                }
                next
            }
            theirs = room_of(header)
            if (layer_rank[their_layer] != layer_rank[own_layer]) {
                upward = layer_rank[their_layer] > layer_rank[own_layer]
            } else if (!(theirs in room_rank)) {
                complain(FILENAME ":" FNR " includes " header ", which stands in no room of the order of " their_layer "/")
                next
            } else {
                upward = placed && room_rank[theirs] > room_rank[own]
            }
            if (upward) {
                if ((FILENAME " " header) in allow) {
                    used[FILENAME " " header] = 1
                } else {
                    complain(FILENAME ":" FNR " includes " header ", above its own room " own)
                }
            }
        }
        END {
            for (a in allow) {
                if (!(a in used)) {
                    complain("the upward include \"" a "\" is allowed but no longer made: strike it from the list")
                }
            }
            exit bad
        }' "${files[@]}") || fail=1
}

compiles() {  # compiles LAYER... -- HEADER: whether HEADER compiles with those layers' folders
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("-I$layers/$1")
    shift
  done
  echo "#include \"$2\"" | "$cxx" -std=c++20 -fPIC -fsyntax-only "${flags[@]}" "${qt[@]}" -x c++ - 2> /dev/null
}

expect() {  # expect yes|no LAYER... -- HEADER
  local want="$1"
  shift
  local got=no
  if compiles "$@"; then got=yes; fi
  if [ "$got" != "$want" ]; then
    echo "check_layers: including ${*: -1} with the folders of ${*%% --*}: expected $want, got $got" >&2
    fail=1
  fi
}

check_rooms
expect yes core -- core/layout/model.h
expect yes core gui -- gui/fonts/fonts.h
expect yes core gui widgets -- widgets/shell/frmMain.h
expect no core -- gui/fonts/fonts.h
expect no core -- widgets/shell/frmMain.h
expect no core gui -- widgets/shell/frmMain.h
exit $fail
