#!/usr/bin/env bash
# Keeps the user's guide honest: every picture it shows is in the tree and is one that
# scripts/screenshot takes, every scripts/screenshot mode it names is one the script has, and the
# README's first lines lead to it.
# Usage: check_guide.sh SOURCE_DIR
set -euo pipefail
src="$1"
guide="$src/docs/guide-ja.md"
script="$src/scripts/screenshot"
fail=0
say() {
  echo "check_guide: $*" >&2
  fail=1
}

[ -f "$guide" ] || { echo "check_guide: no guide at $guide" >&2; exit 1; }

# Pictures, as ![text](path) or <img src="path">, with paths relative to docs/.
mapfile -t pictures < <(grep -oP '!\[[^]]*\]\(\K[^)[:space:]]+|<img[^>]*\bsrc="\K[^"]+' "$guide" || true)
# A guide whose pictures the pattern misses would pass without a look.
[ ${#pictures[@]} -gt 0 ] || say "no picture found in $guide"
for p in "${pictures[@]}"; do
  [ -f "$src/docs/$p" ] || say "the guide shows $p, which is not in docs/"
  grep -qF "$(basename "$p")" "$script" || say "$(basename "$p") is no picture that scripts/screenshot takes"
done

# Modes of scripts/screenshot named in the guide.
mapfile -t modes < <(grep -oP 'scripts/screenshot\s+\K--[a-z][a-z-]*' "$guide" | sort -u || true)
for m in "${modes[@]}"; do
  grep -qF "\"$m\"" "$script" || say "the guide names scripts/screenshot $m, which the script does not have"
done

head -n 12 "$src/README.md" | grep -qF 'docs/guide-ja.md' || say "the README's first lines do not link docs/guide-ja.md"

exit "$fail"
