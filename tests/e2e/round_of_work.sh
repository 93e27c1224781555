#!/usr/bin/env bash
# A whole round of work as a new user does it, with real pointer and key events on an X server
# of its own: start, add a string, drag it onto the card, change its text in the property dialog,
# save under a new name, quit, start again and find the layout as it was left, and print a test
# card through the print service, where the string is found on the printed page.
#
# The events go through the X server (xdotool, XTEST), as a user's do, so Qt's own input handling
# is under test too. Places are worked out from the window's twips at 96 dpi (15 twips a pixel).
# Needs Xvfb, xdotool, ImageMagick and poppler-utils, and the private print service of
# scripts/cups (POMELDA_CUPS_QUEUE, CUPS_SERVER); without the service it skips (77), and with
# POMELDA_REQUIRE_PRINT set it fails instead.
# Usage: round_of_work.sh POMELDA_EXECUTABLE
set -euo pipefail
exe="$1"

skip() {
  if [ -n "${POMELDA_REQUIRE_PRINT:-}" ] && [ "${POMELDA_REQUIRE_PRINT}" != 0 ]; then
    echo "round_of_work: $* (and printing is required)" >&2
    exit 1
  fi
  echo "round_of_work: SKIP: $*"
  exit 77
}
fail() {
  echo "round_of_work: $*" >&2
  exit 1
}
[ -n "${POMELDA_CUPS_QUEUE:-}" ] || skip "POMELDA_CUPS_QUEUE is not set: no print service (scripts/cups starts one)"
for tool in Xvfb xdotool import compare pdftoppm pdfinfo; do
  command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/deps test)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pomelda-round-XXXXXX")
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh user: their own home and data folder; the print service stays the test's.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/pomelda"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A display of our own, at 96 dpi, with no window manager: windows stand where Pomelda puts them.
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  break
done
[ -n "$xvfb_pid" ] || fail "no free display number"
for _ in $(seq 100); do
  xdotool getmouselocation > /dev/null 2>&1 && break
  sleep 0.1
done

start() {
  "$exe" > "$work/app.log" 2>&1 &
  app_pid=$!
  # A first start tells that there is no settings file yet: OK, as the user does. The message
  # boxes are titled "Pomelda", the main window "LAYOUT - Pomelda"; it is the one as wide as its
  # client area, 9450 twips.
  main=
  for _ in $(seq 200); do
    for w in $(xdotool search --onlyvisible --name 'Pomelda$' 2> /dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" = $((9450 / 15)) ]; then
        main=$w
      else
        focus "$w"
        xdotool key Return
      fi
    done
    [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || fail "the main window did not show"
  # The window's client area lies below its menu bar: 9450 x 6180 twips.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  win_x=$X win_y=$Y
  bar=$((HEIGHT - 6180 / 15))
  focus "$main"
}
# With no window manager, a window takes the keyboard when it is given the input focus.
focus() {
  xdotool windowfocus --sync "$1"
  sleep 0.3
}
# Twips of the client area to screen pixels.
at() { echo "$((win_x + $1 / 15)) $((win_y + bar + $2 / 15))"; }
click() {  # click X_TWIPS Y_TWIPS [BUTTON]
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(at "$1" "$2") click "${3:-1}"
  sleep 0.3
}
window() {  # window TITLE: the id of the shown window of that title, waited for
  xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}
shot() {  # shot FILE: the card as the main window shows it, (120, 120) twips and 91 x 55 mm
  import -window "$main" -crop "345x210+8+$((bar + 8))" +repage "$1"
}

# ﾃｽﾄ印刷, then Enter prints the highlighted slot through the print service. cups-pdf writes the
# page again through Ghostscript, which keeps the glyphs but not their text, so the string is
# found by its ink: the page of the changed layout differs from the page of the sample where the
# string stands, and only there.
pdfs="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdfs"
print_card() {  # print_card OUT.png: the page of a test print of slot 0, rendered at 50 dpi
  local after
  # cups-pdf names a page after its job, so a page may take an old file's name: a new page is
  # one written since the print was asked for.
  touch "$work/asked"
  sleep 1
  click 7627 5947
  focus "$(window "印字位置指定")"
  xdotool key Return
  for _ in $(seq 300); do
    after=$(find "$pdfs" -maxdepth 1 -name '*.pdf' -newer "$work/asked" -printf '%f\n' | head -1)
    [ -n "$after" ] && break
    sleep 0.1
  done
  [ -n "$after" ] || fail "no printed page appeared in $pdfs within 30 s"
  # Whole once cups-pdf has closed it.
  for _ in $(seq 100); do
    pdfinfo "$pdfs/$after" > /dev/null 2>&1 && break
    sleep 0.1
  done
  pdftoppm -r 50 -singlefile -png "$pdfs/$after" "${1%.png}" 2> /dev/null
  rm -f "$pdfs/$after"
}
start
# The sample's test card, to tell the string's ink from the rest of the card.
print_card "$work/sample.png"
# 文字列追加: the new string is staged at (2320, 3420) twips.
click 6547 3427
# Dragged by its middle onto the card, its corner to (1500, 1200).
xdotool mousemove --sync $(at 2470 3510) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(at $((2470 - step * (2470 - 1650) / 8)) $((3510 - step * (3510 - 1290) / 8)))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
# A right-click on it opens its property dialog; its text box has the focus.
click 1650 1290 3
dlg=$(window "設定変更")
eval "$(xdotool getwindowgeometry --shell "$dlg")"
focus "$dlg"
xdotool key ctrl+a
xdotool type --delay 20 "Yamada Hanako"
# 確 定, at the right end of the dialog's button row.
xdotool mousemove --sync $((X + WIDTH - 28)) $((Y + HEIGHT - 22)) click 1
sleep 0.5
xdotool search --onlyvisible --name '^設定変更$' > /dev/null 2>&1 && fail "the property dialog stayed open"

# ﾃﾞｰﾀ保存 asks for a name, since the sample layout keeps its own.
click 6427 5947
focus "$(window "設定ファイル名入力")"
xdotool key ctrl+a
xdotool type --delay 20 "Mine"
xdotool key Return
sleep 0.5
[ -f "$data/Mine.qrn" ] || fail "no Mine.qrn was saved"
grep -aq "Yamada Hanako" "$data/Mine.qrn" || fail "Mine.qrn does not hold the new text"
shot "$work/before.png"

# F1 leaves: the layout was saved, so nothing is asked.
focus "$main"
xdotool key F1
for _ in $(seq 100); do
  kill -0 "$app_pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2> /dev/null && fail "F1 did not end the program"
wait "$app_pid" || fail "the program ended with a failure"
app_pid=

# Started again, it shows the layout as it was left.
start
shot "$work/after.png"
differ=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the card shown after a new start differs in $differ pixels"

print_card "$work/mine.png"
differ=$(compare -metric AE "$work/sample.png" "$work/mine.png" null: 2>&1 || true)
[ "$differ" -gt 20 ] || fail "the printed card does not show the new string ($differ pixels differ)"
# Only where the string stands: a small part of the page.
read -r w h < <(convert "$work/sample.png" "$work/mine.png" -compose difference -composite -colorspace gray \
  -threshold 10% -trim -format '%w %h\n' info: 2> /dev/null)
[ "$w" -lt 400 ] && [ "$h" -lt 60 ] || fail "the printed card differs from the sample's over $w x $h pixels"
echo "round_of_work: passed"
