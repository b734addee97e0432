#!/usr/bin/python3
"""Reads the running program as a screen reader does: over AT-SPI, on an X server of its own.

    dbus-run-session -- /usr/bin/python3 atspi_check.py PROGRAM DATA_FOLDER

Starts an X server in memory and the program on it (in DATA_FOLDER, as its launcher does), with
Qt's bridge to the accessibility bus switched on. Then walks the program's tree of accessible
objects over the bus, finds the controls of the first screens by their names and roles, presses
"Verder" and "Het orkest" through their actions, leads through the lesson to the orchestra
screen, plays an instrument through its press action and hears its name on lblInstrument's
label. Ends the program by SIGTERM, which must end it with status 0. Exit status 0 when all
holds; otherwise what was missing, and the tree as it was read, on standard error.
"""

import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30.0


# The roles the screens' controls are found by.
PUSH_BUTTON = pyatspi.ROLE_PUSH_BUTTON
LABEL = pyatspi.ROLE_LABEL
TEXT = pyatspi.ROLE_TEXT


def role_text(role):
    """"push button" for ROLE_PUSH_BUTTON."""
    return str(role).removeprefix("ROLE_").lower().replace("_", " ")


class Failed(Exception):
    pass


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
        pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as out:
        number = out.readline().strip()
    if not number:
        server.kill()
        raise Failed("the X server did not start")
    return server, ":" + number.decode()


# The objects whose name the program told the bus had changed, as a screen reader hears them.
# The handler only keeps them: asking the program about them here would wait on a busy machine.
heard_sources = []


def hear(event):
    heard_sources.append(event.source)


def heard_label_names():
    names = []
    for source in heard_sources:
        try:
            if source.getRole() == LABEL:
                names.append(source.name)
        except Exception:
            continue
    return names


def listen():
    """Delivers what the bus has for this process (the events heard)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def pause(seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        listen()
        time.sleep(0.05)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # an object that went away while it was read
        return []


def walk(node, depth=0):
    yield node, depth
    for child in children(node):
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
        except Exception:
            continue
    return None


def dump(app):
    lines = []
    for node, depth in walk(app):
        try:
            lines.append("%s%s \"%s\"%s" % ("  " * depth, node.getRoleName(), node.name,
                                             "" if showing(node) else " (hidden)"))
        except Exception:
            pass
    return "\n".join(lines)


class Program:
    def __init__(self, program, data, display):
        environment = dict(os.environ)
        environment.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "SDL_AUDIODRIVER": "dummy",
        })
        self.process = subprocess.Popen([program], cwd=data, env=environment)

    def app(self):
        app = application_of(self.process.pid)
        if app is None:
            raise Failed("the program is not on the accessibility bus")
        return app

    def find(self, role, name, timeout=TIMEOUT):
        """The showing object of `role` (a role of pyatspi's, not its name, which differs between
        releases of AT-SPI) and `name`, waited for."""
        deadline = time.monotonic() + timeout
        while True:
            app = application_of(self.process.pid)
            if app is not None:
                for node, _ in walk(app):
                    try:
                        if node.getRole() == role and node.name == name and showing(node):
                            return node
                    except Exception:
                        continue
            if self.process.poll() is not None:
                raise Failed("the program ended with status %s" % self.process.returncode)
            if time.monotonic() > deadline:
                raise Failed("no %s \"%s\" within %d s; the program's tree:\n%s"
                             % (role_text(role), name, timeout, dump(app) if app else "(none)"))
            pause(0.2)

    def press(self, role, name):
        node = self.find(role, name)
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names and "press" not in names:
            raise Failed("%s \"%s\" offers no press action, only %s" % (role_text(role), name, names))
        action.doAction(names.index("Press") if "Press" in names else names.index("press"))
        return node

    def leave(self, role, name):
        """Presses the button, then waits until its screen has gone."""
        node = self.press(role, name)
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                node.clear_cache()
            except Exception:
                pass
            if not showing(node):
                return
            if time.monotonic() > deadline:
                raise Failed("%s \"%s\" still shows after it was pressed" % (role_text(role), name))
            pause(0.2)

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failed("the program did not end on SIGTERM")
        if status != 0:
            raise Failed("the program ended on SIGTERM with status %d" % status)


def check(program):
    # The splash, then the introduction: read by their names.
    program.find(LABEL, "Rozuvururi")
    program.find(TEXT, "EEN KORTE INLEIDING.")
    program.leave(PUSH_BUTTON, "Verder")

    # The start screen: the name box by its question, the buttons by their captions (the music
    # plays, so "UIT" shows where "AAN" will).
    name_box = program.find(TEXT, "Dag vriendje. Vul even je naam in.")
    for caption in ["UIT", "Het orkest", "INFO VELDANO", "Stoppen", "INFO MIRALUDE"]:
        program.find(PUSH_BUTTON, caption)
    name_box.queryEditableText().setTextContents("Anna")
    program.leave(PUSH_BUTTON, "Het orkest")

    # The six screens of the lesson, one after the other through "Verder".
    program.find(TEXT, "ER ZIJN VERSCHILLENDE SOORTEN ORKESTEN :")
    for _ in range(6):
        program.leave(PUSH_BUTTON, "Verder")

    # The orchestra: an instrument is pressed like a button, and the label names it.
    program.find(LABEL, "enkele instrumenten")
    program.find(PUSH_BUTTON, "de dirigent")
    for instrument in ["de trompet", "de harp"]:
        listen()
        del heard_sources[:]
        program.press(PUSH_BUTTON, instrument)
        program.find(LABEL, instrument)
        # The screen reader was told: since the press, the label's new name came as an event.
        deadline = time.monotonic() + TIMEOUT
        while instrument not in heard_label_names():
            if time.monotonic() > deadline:
                raise Failed("no name change to \"%s\" was heard since the press, only %s"
                             % (instrument, heard_label_names()))
            pause(0.2)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    server, display = start_display()
    pyatspi.Registry.registerEventListener(hear, "object:property-change:accessible-name")
    program = None
    try:
        program = Program(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), display)
        check(program)
        program.end()
        print("the program's controls were read and pressed over AT-SPI")
        return 0
    except Failed as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if program is not None and program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
