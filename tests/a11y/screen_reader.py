"""Reads Pomelda's windows through the accessibility bus, as a screen reader does, while the
program is driven with real pointer events on the X server (xdotool, XTEST).

Run by screen_reader.sh inside a D-Bus session of its own, on an X server of its own (DISPLAY).
It checks that
- each of the sheet panel's eight boxes is named after its caption and holds the layout's value;
- every property dialog opened, one after another (string, line, picture, again and again),
  shows among the program's windows as the dialog 設定変更 with its kind's controls, announced
  to the screen reader when it comes and when it goes, whether the one before was closed by
  中止, by 確 定 or by the right-click that opens the next one;
- F1 with a dialog open ends the program well.

Like a screen reader, the client listens for the program's events and reads the tree from
within its event loop.
Usage: /usr/bin/python3 screen_reader.py POMELDA_EXECUTABLE WORK_FOLDER
"""

import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Every wait is for a condition, bounded loosely enough for a loaded machine or a sanitizer build.
TIMEOUT = 60.0
TWIPS_PER_PIXEL = 15  # at 96 dpi

exe, work = sys.argv[1], sys.argv[2]
app_proc = None


def fail(message):
    print(f"screen_reader: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, timeout=TIMEOUT):
    """The first true value of condition(), asked every 0.1 s; a failure after `timeout`.

    The condition is asked from within the bus client's event loop, as a screen reader runs it:
    the client then answers from what it has cached, and keeps its cache by the program's events.
    """
    end = time.monotonic() + timeout
    outcome = []
    failure = []

    def tick():
        try:
            value = condition()
        except GLib.Error:
            value = None  # an object that went away while it was read: ask again
        except Exception as e:  # anything else ends the wait, which would otherwise never end
            failure.append(f"{what}: {e!r}")
            value = None
        if value and not failure:
            outcome.append(value)
        elif failure:
            pass
        elif time.monotonic() > end:
            failure.append(f"{what}: not within {timeout:.0f} s")
        elif app_proc.poll() is not None:
            failure.append(f"{what}: the program ended (status {app_proc.returncode})")
        if outcome or failure:
            Atspi.event_quit()
            return False
        return True

    GLib.timeout_add(100, tick)
    Atspi.event_main()
    if failure:
        fail(failure[0])
    return outcome[0]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout


# ---- The tree, as the bus gives it ------------------------------------------------------------


# What the program announced: (event type, source, child) of each children-changed event.
announced = []


def on_event(e):
    if e.type.startswith("object:children-changed"):
        announced.append((e.type, e.source, e.any_data))


listener = Atspi.EventListener.new(on_event)
# The events a screen reader asks for: the program's bridge sends only those someone listens to.
for kind in ("window:", "object:children-changed", "object:state-changed", "object:property-change", "focus:"):
    listener.register(kind)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a is not None and a.get_process_id() == app_proc.pid:
            return a
    return None


def windows():
    """The program's windows: (name, role, accessible) of each child of the application."""
    app = application()
    if app is None:
        return []
    found = []
    for i in range(app.get_child_count()):
        w = app.get_child_at_index(i)
        if w is None:
            # A child the bridge cannot name is a window no screen reader can reach.
            found.append((None, None, None))
            continue
        found.append((w.get_name(), w.get_role(), w))
    return found


def named_windows(name, role):
    return [w for n, r, w in windows() if n == name and r in role]


def descendants(root, depth=12):
    out = []
    todo = [(root, 0)]
    while todo:
        o, d = todo.pop()
        out.append(o)
        if d < depth:
            for i in range(o.get_child_count()):
                c = o.get_child_at_index(i)
                if c is not None:
                    todo.append((c, d + 1))
    return out


def find(root, name, roles):
    return [o for o in descendants(root) if o.get_name() == name and o.get_role() in roles]


def showing(o):
    return o.get_state_set().contains(Atspi.StateType.SHOWING)


def centre(o):
    r = o.get_extents(Atspi.CoordType.SCREEN)
    return r.x + r.width // 2, r.y + r.height // 2


def text_of(o):
    return o.get_text(0, o.get_character_count())


ENTRY = (Atspi.Role.TEXT, Atspi.Role.ENTRY)
BUTTON = (Atspi.Role.PUSH_BUTTON,)
DIALOG = (Atspi.Role.DIALOG,)


# ---- The user's hands -------------------------------------------------------------------------


def click(x, y, button=1):
    xdotool("mousemove", "--sync", str(x), str(y), "click", str(button))


def x_windows(title):
    """The X windows of the program's shown windows of that title."""
    found = []
    for wid in xdotool("search", "--onlyvisible", "--pid", str(app_proc.pid)).split():
        try:
            if xdotool("getwindowname", wid).strip() == title:
                found.append(wid)
        except subprocess.CalledProcessError:
            pass  # gone while it was read
    return found


def x_window(title):
    found = x_windows(title)
    return found[0] if found else None


def activate(title, accessible):
    """Gives the window the keyboard, as a click on it would with a window manager; waits until the
    bus tells it is the active window."""
    wid = wait_for(f"the X window {title}", lambda: x_window(title))
    xdotool("windowfocus", "--sync", wid)
    wait_for(f"{title} active", lambda: accessible.get_state_set().contains(Atspi.StateType.ACTIVE))


# ---- The run ---------------------------------------------------------------------------------

app_proc = subprocess.Popen([exe], stdout=open(f"{work}/app.log", "w"), stderr=subprocess.STDOUT)
try:
    # A first start tells that there is no settings file yet, and what else it falls back on: OK to
    # each message, as the user does, until the main window shows.
    def main_window():
        frames = [w for n, r, w in windows() if r == Atspi.Role.FRAME and n and n.endswith("Pomelda")]
        return frames[0] if frames and showing(frames[0]) else None

    def message_or_main():
        return main_window() or [w for n, r, w in windows() if r == Atspi.Role.ALERT and showing(w)]

    while isinstance(shown := wait_for("the main window or a message", message_or_main), list):
        alert = shown[0]
        ok = wait_for("the message's OK button", lambda: find(alert, "OK", BUTTON))[0]
        activate(alert.get_name(), alert)
        click(*centre(ok))
        wait_for("the message closed", lambda: alert not in [w for _, _, w in windows()])

    main = wait_for("the main window among the program's windows", main_window)
    panel = wait_for("the sheet panel 台紙設定", lambda: find(main, "台紙設定", (Atspi.Role.PANEL, Atspi.Role.GROUPING)))
    panel = panel[0]

    # The sheet panel: each box found by its caption, holding the sample layout's value there.
    boxes = [o for o in descendants(panel) if o.get_role() in ENTRY]
    names = sorted(o.get_name() for o in boxes)
    expected = {
        "上余白": None,
        "左余白": None,
        "名刺幅": "91",
        "名刺高さ": "55",
        "縦方向名刺間余白": "0",
        "横方向名刺間余白": "0",
        "列数（横枚数）": "2",
        "行数（縦枚数）": "5",
    }
    if names != sorted(expected):
        fail(f"the sheet panel's boxes are named {names}, not after their captions {sorted(expected)}")
    for name, value in expected.items():
        (box,) = [o for o in boxes if o.get_name() == name]
        if value is not None and text_of(box) != value:
            fail(f"the box named {name} holds {text_of(box)!r}, not the layout's {value}")

    # Places on the card: twips of the client area, which lies where the panel says, for the
    # panel stands at (120, 3960) twips in it.
    px = panel.get_extents(Atspi.CoordType.SCREEN)
    origin = (px.x - 120 // TWIPS_PER_PIXEL, px.y - 3960 // TWIPS_PER_PIXEL)

    def card(x_twips, y_twips):
        return origin[0] + x_twips // TWIPS_PER_PIXEL, origin[1] + y_twips // TWIPS_PER_PIXEL

    # The sample's items: string 1 (株式会社サンプル工房, 17 mm right and 5 mm down on the card),
    # line 2 (460 to 4940 twips across, at 2275 down) and its picture (403 x 375, 567 square),
    # each clicked where the dialog of the one before, which opens below its item, leaves it
    # uncovered. Each kind's dialog is told by a control only its layout shows.
    items = {
        "string": (card(1400, 520), "文字列", ENTRY),
        "line": (card(700, 2275), "新しい太さ", ENTRY),
        "picture": (card(690, 660), "画像変更", BUTTON),
    }

    def property_dialog(kind):
        """The one shown 設定変更 among the windows, once it is laid out for `kind`."""
        shown = [w for w in named_windows("設定変更", DIALOG) if showing(w)]
        if len(shown) != 1:
            return None
        _, name, roles = items[kind]
        return shown[0] if [o for o in find(shown[0], name, roles) if showing(o)] else None

    def announced_child(change, dialog):
        app = application()
        return any(t == f"object:children-changed:{change}" and src == app and child == dialog
                   for t, src, child in announced)

    def open_property(kind, n):
        activate(main.get_name(), main)
        before = x_windows("設定変更")
        at, _, _ = items[kind]
        click(*at, button=3)
        # On the screen first, as the user sees it, in the place of the one before; then among the
        # program's windows, where a screen reader is told of it and finds it.
        wait_for(
            f"dialog {n} ({kind}) on the screen",
            lambda: (shown := x_windows("設定変更")) and not set(shown) & set(before),
        )
        dialog = wait_for(
            f"dialog {n} ({kind}) among the program's windows",
            lambda: property_dialog(kind),
        )
        wait_for(f"dialog {n} ({kind}) announced", lambda: announced_child("add", dialog))
        if dialog.get_parent() != application() or dialog.get_index_in_parent() < 0:
            fail(f"dialog {n} ({kind}) is not a window of the program's own")
        return dialog

    def closed(dialog, n):
        wait_for(f"dialog {n} gone from the screen", lambda: x_window("設定変更") is None)
        wait_for(f"dialog {n} gone from the program's windows", lambda: not named_windows("設定変更", DIALOG))
        wait_for(f"dialog {n} announced gone", lambda: announced_child("remove", dialog))

    def press(dialog, caption, n):
        activate("設定変更", dialog)
        (button,) = find(dialog, caption, BUTTON)
        click(*centre(button))
        closed(dialog, n)

    # String, line, picture, twice, each closed by 中止; then twice more, each closed by the
    # right-click that opens the next one; then once more, each closed by 確 定 (which moves
    # nothing, the boxes holding 0): a new dialog never stays hidden behind one gone before.
    kinds = ("string", "line", "picture") * 2
    n = 0
    for kind in kinds:
        n += 1
        press(open_property(kind, n), "中止", n)
    dialog = None
    for kind in kinds:
        n += 1
        before = dialog
        dialog = open_property(kind, n)
        if before is not None:
            wait_for(f"dialog {n - 1} announced gone", lambda: announced_child("remove", before))
    press(dialog, "中止", n)
    for kind in kinds[:3]:
        n += 1
        press(open_property(kind, n), "確 定", n)
    # Every window the program has is one the bus can name.
    unnamed = [r for nm, r, _ in windows() if nm is None]
    if unnamed:
        fail(f"{len(unnamed)} of the program's windows cannot be reached through the bus")
    # F1 leaves with a dialog open, nothing having changed: the dialog takes its leave of the bus
    # as the program ends, and the program ends well.
    n += 1
    open_property("line", n)
    activate(main.get_name(), main)
    xdotool("key", "F1")
    end = time.monotonic() + TIMEOUT
    while app_proc.poll() is None and time.monotonic() < end:
        time.sleep(0.1)
    if app_proc.poll() is None:
        fail(f"F1 did not end the program within {TIMEOUT:.0f} s")
    if app_proc.returncode != 0:
        fail(f"the program ended with status {app_proc.returncode}")
    print(f"screen_reader: passed ({n} property dialogs)")
finally:
    app_proc.kill()
    app_proc.wait()
