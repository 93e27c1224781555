#!/usr/bin/env bash
# Proves that the layers hold: with a library's own include folders, a header of its own layer
# or of one below compiles, and a header of a layer above does not.
# Qt's include folders are always given, so that a header fails only for want of its layer.
# Usage: check_layers.sh COMPILER LAYERS_DIR "QT_INCLUDE_DIR;..."
set -euo pipefail
cxx="$1"
layers="$2"
qt=()
IFS=';' read -ra qtdirs <<< "$3"
for d in "${qtdirs[@]}"; do qt+=("-I$d"); done

compiles() {  # compiles LAYER... -- HEADER: whether HEADER compiles with those layers' folders
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("-I$layers/$1")
    shift
  done
  echo "#include \"$2\"" | "$cxx" -std=c++20 -fPIC -fsyntax-only "${flags[@]}" "${qt[@]}" -x c++ - 2> /dev/null
}

fail=0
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

expect yes core -- core/layout/model.h
expect yes core gui -- gui/fonts/fonts.h
expect yes core gui widgets -- widgets/shell/frmMain.h
expect no core -- gui/fonts/fonts.h
expect no core -- widgets/shell/frmMain.h
expect no core gui -- widgets/shell/frmMain.h
exit $fail
