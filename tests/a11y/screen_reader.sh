#!/usr/bin/env bash
# Pomelda as a screen reader sees it: the program on an X server of its own, with a D-Bus session
# and the accessibility bus, driven with real pointer events while screen_reader.py reads its
# windows through the bus.
# Needs Xvfb, xdotool, dbus-daemon, the accessibility bus (at-spi2-core) and the Debian python
# with its GObject bindings of the bus client (python3-gi, gir1.2-atspi-2.0): scripts/deps test.
# Without them it skips (77).
# Usage: screen_reader.sh POMELDA_EXECUTABLE
set -euo pipefail
exe="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

skip() {
  echo "screen_reader: SKIP: $*"
  exit 77
}
fail() {
  echo "screen_reader: $*" >&2
  exit 1
}
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/deps test)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is not installed (scripts/deps test)"
# The Debian python, whatever python3 comes first on the PATH: it has the GObject bindings.
py=/usr/bin/python3
[ -x "$py" ] && "$py" -c 'import gi; gi.require_version("Atspi", "2.0")' 2> /dev/null ||
  skip "$py has no bus client (python3-gi, gir1.2-atspi-2.0; scripts/deps test)"

work=$(mktemp -d "${TMPDIR:-/tmp}/pomelda-a11y-XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh user, with their own home, data folder and session.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
# The program's bridge on, whatever the desktop settings say.
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# In the sanitizers' build: on an X server, the system's keyboard library hands strndup a name
# that is not NUL-terminated (within its bound), which strict string checks report; this test
# runs without them, with every other check on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# A display of our own, at 96 dpi, with no window manager: windows stand where Pomelda puts them.
# Xvfb picks a free display number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2> /dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display within 30 s"
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 300); do
  xdotool getmouselocation > /dev/null 2>&1 && break
  sleep 0.1
done

# The session bus starts the accessibility bus and its registry when they are first asked for,
# and ends with the script.
status=0
# The buses' notes on starting (and on a file limit they may not raise) are left out.
dbus-run-session -- "$py" "$here/screen_reader.py" "$exe" "$work" 2> >(grep -v -e 'fd limit' -e 'ctivat' -e 'SpiRegistry' >&2) || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the program's output" >&2
  cat "$work/app.log" >&2 || true
fi
exit "$status"
