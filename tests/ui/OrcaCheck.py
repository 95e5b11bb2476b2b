#!/usr/bin/python3
# What a real screen reader says as the window is used from the keyboard. Orca runs on a
# virtual X display inside a session bus of this check's own (see orca_check.sh), with
# settings, home and runtime folders of its own, and speaks through a speech-dispatcher
# of its own whose dummy module writes its sound to ALSA's null device. What Orca meant
# to say is read from its debug log ("SPEECH OUTPUT: '...'"): each key is pressed, and
# what must be said after it is waited for, with a deadline.
#
# Every wait has a deadline. When Orca or speech-dispatcher cannot start, the check
# fails with their logs; it is never skipped. With --record it only prints what was
# said after each key, pass or fail.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
RECORD = "--record" in sys.argv[2:]
failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAIL:", what, flush=True)


def wait_until(condition, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = condition()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(step)
    return None


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Failed(Exception):
    pass


def give_up(what, *logs):
    for name, path in logs:
        print("--- %s (%s) ---\n%s\n--- end of %s ---" % (name, path, read(path)[-20000:], name), flush=True)
    raise Failed(what)


def xdotool(*args):
    try:
        return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise Failed("xdotool %s did not finish in 10 s" % " ".join(args))


# Orca's log line: the text in quotes, then the voice it was said in, if any.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:\{.*)?$", re.M)


class Orca:
    def __init__(self, log):
        self.log = log
        self.mark = 0

    def spoken_since(self, mark):
        # A text said over several lines goes on, in the log, on lines indented by 18 spaces.
        text = read(self.log)[mark:].replace("\n" + " " * 18, " ")
        return [m.group(1) for m in SPOKEN.finditer(text)]

    def set_mark(self):
        self.mark = len(read(self.log))

    def said(self, expected, since):
        """Every text in `expected` within one utterance each, as whole words."""
        lines = self.spoken_since(since)
        return all(any(re.search(r"(?<![\w])" + re.escape(e) + r"(?![\w])", line) for line in lines) for e in expected)


def private_environment(scratch):
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    for folder in (home, runtime):
        os.makedirs(folder, mode=0o700)
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_STATE_HOME=os.path.join(home, ".local/state"), XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory",
               SPEECHD_ADDRESS="unix_socket:" + os.path.join(runtime, "speechd.sock"), NO_AT_BRIDGE="0", LANG="C.UTF-8")
    return env


def start_speech(scratch, env):
    config = os.path.join(scratch, "speechd")
    os.makedirs(os.path.join(config, "modules"))
    logs = os.path.join(scratch, "speechd-log")
    os.makedirs(logs)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\nAddModule "dummy" "sd_dummy" ""\n'
                   'DefaultModule dummy\nLanguageDefaultModule "en" "dummy"\nLogLevel 3\n')
    socket = env["SPEECHD_ADDRESS"].split(":", 1)[1]
    out = os.path.join(scratch, "speechd.out")
    with open(out, "wb") as sink:
        speechd = subprocess.Popen(["speech-dispatcher", "--run-single", "-t", "0", "-C", config, "-L", logs,
                                    "-c", "unix_socket", "-S", socket, "-P", os.path.join(scratch, "speechd.pid")],
                                   env=env, stdout=sink, stderr=subprocess.STDOUT)
    if not wait_until(lambda: os.path.exists(socket), 15):
        give_up("speech-dispatcher did not open its socket in 15 s", ("speech-dispatcher's output", out))
    return speechd


def start_bus_launcher(env):
    asked = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"]
    if not wait_until(lambda: subprocess.run(asked, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                             timeout=5).returncode == 0, 15):
        raise Failed("the accessibility bus did not come up")


def start_orca(scratch, env):
    prefs = os.path.join(scratch, "orca")
    os.makedirs(prefs)
    log = os.path.join(scratch, "orca.log")
    out = os.path.join(scratch, "orca.out")
    # Orca itself, with its debug log written a line at a time: Python buffers a file it
    # opens, and the last lines, which are what a key made it say, would come only when
    # the buffer fills or Orca ends.
    launch = ("import builtins, runpy, sys\n"
              "real_open = builtins.open\n"
              "def line_buffered(file, mode='r', buffering=-1, *args, **kwargs):\n"
              "    if file == sys.argv[-1] and 'w' in mode:\n"
              "        buffering = 1\n"
              "    return real_open(file, mode, buffering, *args, **kwargs)\n"
              "builtins.open = line_buffered\n"
              "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
    with open(out, "wb") as sink:
        orca = subprocess.Popen(["/usr/bin/python3", "-c", launch, "--replace", "-u", prefs, "--debug-file", log], env=env, stdout=sink,
                                stderr=subprocess.STDOUT)
    # Ready once it says so, through speech-dispatcher.
    if not wait_until(lambda: "ORCA: ATSPI registry initialized" in read(log) and "SPEECH OUTPUT:" in read(log), 60, 0.2):
        give_up("Orca did not start in 60 s", ("Orca's output", out), ("Orca's log", log))
    if not wait_until(lambda: "SPEECH DISPATCHER: Speaking" in read(log), 10, 0.2):
        give_up("Orca started without speech-dispatcher", ("Orca's output", out), ("Orca's log", log))
    return orca, Orca(log)


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# Keys pressed in turn, and what Orca must say after each (every item, each as whole
# words of something said). Keys with no expectation only move on to the next row.
def rows(failure):
    buttons = [("Open", "Ctrl+O"), ("Save", "Ctrl+S"), ("Invert", "Ctrl+I"), ("Fill", "Ctrl+F"),
               ("Add a step", "Ctrl++"), ("Remove the last step", "Ctrl+-"), ("Music", "Ctrl+M"),
               ("Start / Stop", "F5")]
    table = [
        ("Right", ["Channel 2", "off"]),
        # Orca says a focused cell's new state in its own words for a check box.
        ("space", ["checked"]),
        ("space", ["not checked"]),
        ("space", ["checked"]),
        ("F5", ["playing"]),
        (None, [failure]),
        ("F5", ["stopped"]),
        # Backwards from the grid: the last buttons in the window's reading order.
        ("shift+Tab", ["Exit", "Ctrl+Q"]),
        ("shift+Tab", ["About", "Alt+A"]),
        ("Tab", []),
        ("Tab", ["Steps"]),
    ]
    for name, key in buttons:
        table.append(("Tab", [name, key]))
    table += [
        ("Tab", ["Interval in milliseconds"]),
        ("Tab", ["LPT1"]),
        ("Down", ["LPT2"]),
    ]
    return table


def main():
    scratch = tempfile.mkdtemp()
    env = private_environment(scratch)
    speechd = orca = program = None
    log = os.path.join(scratch, "stderr")
    try:
        speechd = start_speech(scratch, env)
        start_bus_launcher(env)
        orca, reader = start_orca(scratch, env)
        run_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        with open(log, "wb") as sink:
            program = subprocess.Popen([PROGRAM], env=run_env, stdout=subprocess.DEVNULL, stderr=sink)
        run_rows(program, reader, log)
    except Failed as failed:
        check(False, str(failed))
    finally:
        stop(program)
        stop(orca)
        stop(speechd)
        if failures and orca is not None and not RECORD:
            print("--- Orca's spoken lines ---", flush=True)
            for line in SPOKEN.finditer(read(os.path.join(scratch, "orca.log"))):
                print("  " + line.group(1))
            print("--- the program's stderr ---\n" + read(log) + "--- end ---", flush=True)
        if os.environ.get("ORCA_CHECK_KEEP"):
            print("kept in", scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    if failures and not RECORD:
        sys.exit("%d checks failed" % len(failures))
    print("all screen reader checks passed" if not failures else "recorded")


def run_rows(program, reader, log):
    windows = wait_until(lambda: xdotool("search", "--onlyvisible", "--pid", str(program.pid), "--name", "Ravelon").stdout.split(),
                         20, 0.2)
    if not windows:
        raise Failed("the window did not appear in 20 s")
    window = windows[0]
    xdotool("windowfocus", "--sync", window)
    # Orca has found the window once it speaks of the grid, where the focus starts.
    if not wait_until(lambda: reader.said(["Steps"], 0), 20, 0.2):
        give_up("Orca said nothing of the window in 20 s", ("Orca's log", reader.log))
    time.sleep(1.0)
    # The port that fails tells the terminal too, in the same words.
    failure_line = []

    def failure():
        found = re.search(r"^ravelon: (.*)$", read(log), re.M)
        if found:
            failure_line.append(found.group(1))
        return found

    results = []
    for key, expected in rows("(the port's reason)"):
        since = len(read(reader.log))
        if key:
            xdotool("windowfocus", "--sync", window, "key", key)
        if expected == ["(the port's reason)"]:
            if not wait_until(failure, 10):
                check(False, "the failing port told the terminal its reason")
                continue
            # Said as the window shows it: its first words are enough to know it by.
            expected = [" ".join(failure_line[0].split()[:6])]
            since = 0
        heard = wait_until(lambda: reader.said(expected, since), 8, 0.1)
        # What else comes with it, within a moment.
        time.sleep(0.4)
        spoken = reader.spoken_since(since) if since else [s for s in reader.spoken_since(0) if expected[0] in s]
        results.append((key or "(after F5)", expected, spoken))
        check(heard, "after %s Orca says %r: it said %r" % (key, expected, spoken))
    print("\n%-10s | %-36s | %s" % ("key", "must be said", "Orca said"))
    for key, expected, spoken in results:
        print("%-10s | %-36s | %s" % (key, " / ".join(expected), " | ".join(spoken)), flush=True)


if __name__ == "__main__":
    main()
