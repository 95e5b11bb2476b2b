#!/usr/bin/python3
# The running program as a screen reader sees it over AT-SPI: started on a virtual X
# display with its own session bus and accessibility bus (see atspi_check.sh), read and
# driven from here as an AT-SPI client. Every wait has a deadline; the program is
# stopped at the end whatever happened, and had to be still running then: a crash or a
# sanitizer's stop fails the check, and what the program wrote to stderr is shown.
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAIL:", what, flush=True)


def wait_until(condition, seconds, pump=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if pump:
            pump()
        try:
            found = condition()
        except Exception:  # the tree is still being built
            found = None
        if found:
            return found
        time.sleep(0.02)
    return None


class XdotoolHung(Exception):
    pass


def xdotool(*args):
    try:
        return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise XdotoolHung("xdotool %s did not finish in 10 s" % " ".join(args))


def start_bus_launcher():
    # Asking the session bus for the accessibility bus starts the launcher, which starts
    # that bus and, on it, the registry.
    asked = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"]
    up = wait_until(lambda: subprocess.run(asked, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=5).returncode == 0, 10)
    if not up:
        sys.exit("the accessibility bus did not come up")


def descendants(node, depth=0):
    """The tree as it is now. The window changes it as it goes (a notice is shown anew for
    each text), so an object may go between being listed and being asked: it is left out."""
    if node is None or depth > 12:
        return
    yield node
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        yield from descendants(child, depth + 1)


def still_there(node, ask):
    """`ask(node)`, or None where the object went meanwhile."""
    try:
        return ask(node)
    except Exception:
        return None


def main():
    start_bus_launcher()
    scratch = tempfile.mkdtemp()
    try:
        run_program(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit("%d checks failed" % len(failures))
    print("all AT-SPI checks passed")


def run_program(scratch):
    settings = os.path.join(scratch, "config")
    log = os.path.join(scratch, "stderr")
    # Settings and unsaved steps of its own: a copy another run left would be offered first.
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=settings,
               XDG_STATE_HOME=os.path.join(scratch, "state"), QT_QPA_PLATFORM="xcb")
    with open(log, "wb") as sink:
        program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=sink)
    finished = False
    try:
        run_checks(program)
        finished = True
    except XdotoolHung as hung:
        check(False, str(hung))
    finally:
        ended = program.poll()
        check(ended is None, "the program ran until stopped (it ended by itself with %r)" % ended)
        if ended is None:
            program.terminate()
            try:
                program.wait(5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        # Also when run_checks gave up with sys.exit, which has its own message.
        if failures or not finished:
            with open(log, errors="replace") as written:
                print("--- the program's stderr ---\n" + written.read() + "--- end of stderr ---", flush=True)


def run_checks(program):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi

    context = GLib.MainContext.default()

    def pump():
        while context.iteration(False):
            pass

    desktop = pyatspi.Registry.getDesktop(0)

    def our_app():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    app = wait_until(our_app, 15)
    if app is None:
        sys.exit("the program did not appear on the accessibility bus")
    frame = wait_until(lambda: next((c for c in (app.getChildAtIndex(i) for i in range(app.childCount))
                                     if c.getRole() == pyatspi.ROLE_FRAME), None), 10)
    if frame is None:
        sys.exit("no frame")
    windows = xdotool("search", "--sync", "--pid", str(program.pid)).stdout.split()
    captions = {xdotool("getwindowname", w).stdout.strip(): w for w in windows}
    check(frame.name.startswith("Ravelon") and frame.name in captions, "the window is a frame named by its caption: %r, %r" % (frame.name, list(captions)))
    window = captions.get(frame.name, windows[0] if windows else "")

    nodes = list(descendants(frame))
    by_name = {}
    for node in nodes:
        by_name.setdefault(node.name, node)

    # The grid: a table of the rows in view, headers and on/off cells.
    grid = by_name.get("Steps")
    check(grid is not None and grid.getRole() == pyatspi.ROLE_TABLE, "the grid is a table named Steps")
    table = grid.queryTable()
    check(table.nColumns == 9 and table.nRows > 10, "rows in view and nine columns: %d x %d" % (table.nRows, table.nColumns))
    headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
    check(headers == ["Step"] + ["Channel %d" % c for c in range(1, 9)], "column headers: %r" % headers)
    rows = [table.getRowHeader(r).name for r in range(table.nRows)]
    check(rows == ["Step %d" % (r + 1) for r in range(table.nRows)], "row headers are the step numbers: %r" % rows[:5])
    cell = table.getAccessibleAt(0, 2)
    check(cell.getRole() == pyatspi.ROLE_TABLE_CELL, "a channel cell is a table cell")
    on = cell.getState().contains(pyatspi.STATE_CHECKED)
    check(cell.name == ("on" if on else "off"), "a cell says on or off as it is checked: %r, %r" % (cell.name, on))
    check(cell.getState().contains(pyatspi.STATE_CHECKABLE), "a channel cell is checkable")
    check(not table.getRowHeader(0).getState().contains(pyatspi.STATE_CHECKABLE), "a step number is not checkable")

    # The lamps, in channel order: read-only check boxes, checkable, off before playing,
    # and otherwise in the states Qt's bridge gives a widget.
    # The grid's column headers are named by channel too.
    lamps = [n for n in nodes if n.name.startswith("Channel ") and n.getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER]
    check([n.name for n in lamps] == ["Channel %d" % c for c in range(1, 9)], "lamps in channel order: %r" % [n.name for n in lamps])
    lamp_states = {pyatspi.STATE_CHECKABLE, pyatspi.STATE_READ_ONLY, pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE,
                   pyatspi.STATE_SHOWING, pyatspi.STATE_VISIBLE}
    for lamp in lamps:
        check(lamp.getRole() == pyatspi.ROLE_CHECK_BOX, "%s is a check box: %r" % (lamp.name, lamp.getRoleName()))
        states = set(lamp.getState().getStates())
        check(states == lamp_states, "%s states: %r" % (lamp.name, sorted(str(s) for s in states ^ lamp_states)))

    check("Examples" in by_name and all(ord(ch) < 128 for ch in "Examples"), "the examples are named in Latin letters")
    ports = [n for n in nodes if n.getRole() == pyatspi.ROLE_COMBO_BOX]
    labels = []
    for port in ports:
        for relation in port.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    check("Port" in labels, "the port list is labelled Port: %r" % labels)

    # Events as the cursor moves and a cell changes, driven by keys.
    heard = []

    def hear(event):
        heard.append((event.type, event.source.name, event.source.getRole(), event.detail1))

    for kind in ("focus:", "object:state-changed:focused", "object:state-changed:checked"):
        pyatspi.Registry.registerEventListener(hear, kind)
    xdotool("windowfocus", "--sync", window)
    grid.queryComponent().grabFocus()
    check(wait_until(lambda: grid.getState().contains(pyatspi.STATE_FOCUSED), 5, pump), "the grid takes the focus")

    def cell_focus():
        return [h for h in heard if h[0].startswith("focus") and h[2] == pyatspi.ROLE_TABLE_CELL]

    def press(key):
        xdotool("windowfocus", "--sync", window, "key", key)

    # The program hears of the listeners through the registry; until it has, it sends
    # nothing. The cursor goes right and back until a focus event shows it has.
    deadline = time.monotonic() + 5
    keys = 0
    while not cell_focus() and time.monotonic() < deadline:
        press(("Right", "Left")[keys % 2])
        keys += 1
        wait_until(cell_focus, 0.5, pump)
    if not cell_focus():
        sys.exit("no focus event for a cell in 5 s of moving the cursor: %r" % heard)
    # The last key's paced announcement out (four a second), then all is heard anew.
    wait_until(lambda: False, 0.6, pump)
    heard.clear()

    # From whichever of the first two cells has the cursor, to the other.
    first, second = table.getAccessibleAt(0, 1), table.getAccessibleAt(0, 2)
    at_first = first.getState().contains(pyatspi.STATE_FOCUSED)
    check(at_first or second.getState().contains(pyatspi.STATE_FOCUSED), "one of the first two cells has the focus")
    press("Right" if at_first else "Left")
    check(wait_until(cell_focus, 5, pump), "a focus event for the cell the cursor moved to: %r" % heard)
    focused = second if at_first else first
    check(focused.getState().contains(pyatspi.STATE_FOCUSED), "the cell the cursor moved to has the focus")
    was_on = focused.getState().contains(pyatspi.STATE_CHECKED)
    heard.clear()
    press("ctrl+i")
    changed = wait_until(lambda: [h for h in heard if h[0] == "object:state-changed:checked"], 5, pump)
    check(changed and changed[0][3] == (0 if was_on else 1) and changed[0][1] == ("off" if was_on else "on"),
          "a checked-state event for the inverted cell: %r" % heard)

    # Each control's own action, as a screen reader runs it: a channel cell's "toggle"
    # turns it on or off, and Start / Stop's toggle plays and stops.
    def run_action(node, name):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            return names
        action.doAction(names.index(name))
        return None

    cell = table.getAccessibleAt(2, 3)
    was_on = cell.getState().contains(pyatspi.STATE_CHECKED)
    missing = run_action(cell, "toggle")
    check(missing is None, "a channel cell offers the action named toggle: %r" % missing)
    check(wait_until(lambda: table.getAccessibleAt(2, 3).getState().contains(pyatspi.STATE_CHECKED) != was_on, 5, pump),
          "the toggle action turns the cell %s" % ("off" if was_on else "on"))

    def notices():
        return [name for name in (still_there(n, lambda n: n.name if n.getRole() == pyatspi.ROLE_NOTIFICATION
                                              and n.getState().contains(pyatspi.STATE_SHOWING) else None)
                                  for n in descendants(frame)) if name is not None]

    on_off = next((n for n in descendants(frame) if still_there(n, lambda n: n.name) == "Start / Stop"), None)
    check(on_off is not None, "Start / Stop is there")
    if on_off is not None:
        missing = run_action(on_off, "Toggle")
        check(missing is None, "Start / Stop offers its toggle action: %r" % missing)
        check(wait_until(lambda: any(n.split("\n")[0] == "playing" for n in notices()), 5, pump),
              "its toggle action plays, and says so: %r" % notices())
        run_action(on_off, "Toggle")
        check(wait_until(lambda: "stopped" in notices(), 5, pump), "and stops, and says so: %r" % notices())


if __name__ == "__main__":
    main()
