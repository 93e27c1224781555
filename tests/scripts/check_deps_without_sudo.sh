#!/usr/bin/env bash
# scripts/deps, run by a user who is not root on a machine without sudo while packages are
# missing, as scripts/run runs it: it ends with status 1 and says what to do (run as root, or
# install the packages it names), never with "sudo: command not found".
# Usage: check_deps_without_sudo.sh SOURCE_DIR
set -euo pipefail
src="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/pomelda-deps-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# A PATH with the tools the script uses and no sudo; every package reads as not installed.
mkdir "$work/bin"
for tool in bash grep id; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
chmod 755 "$work/bin" "$work/bin/dpkg-query"

# Run as another user when the test runs as root; a copy of the script, since that user may not
# read the checkout.
cp "$src/scripts/deps" "$work/deps"
chmod 644 "$work/deps"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
status=0
out=$(cd "$work" && "${as_user[@]}" env -i PATH="$work/bin" HOME="$work" bash "$work/deps" build 2>&1) || status=$?

fail() {
  echo "check_deps_without_sudo: $*" >&2
  echo "--- what scripts/deps said:" >&2
  echo "$out" >&2
  exit 1
}
[ "$status" -eq 1 ] || fail "status $status, not 1"
grep -q 'command not found' <<< "$out" && fail "a command was not found"
grep -q 'as root' <<< "$out" || fail "no word of running it as root"
grep -q 'apt-get install .*qt6-base-dev' <<< "$out" || fail "the missing packages are not named"
echo "check_deps_without_sudo: scripts/deps says what to do"
