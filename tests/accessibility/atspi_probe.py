#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a program's accessibility tree through AT-SPI, as a screen reader does, for the test
that drives the program. One command a line on standard input, one JSON line in answer:

  app PID MS      waits up to MS for the program with that process id: {"ok": bool}
  tree            the program's tree: name, role, states, extents (screen), actions, children;
                  a table also has rows, cols, rowHeaders and colHeaders (names, "" for none)
  wait TYPE MS    the events seen since the last wait, after waiting up to MS for one whose
                  type starts with TYPE: [{"type", "name", "role", "detail1"}]
  act NAME ACTION does the action of the first object so named (depth first): {"ok": bool}
  focus NAME      gives the keyboard focus to the first object so named: {"ok": bool}

Exits 77 when AT-SPI for Python is missing; with --check, only says so (0 when it is there)."""

import json
import sys
import time
import warnings

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as missing:
    print("SKIP: AT-SPI for Python is missing (python3-pyatspi): %s" % missing, flush=True)
    sys.exit(77)
if sys.argv[1:] == ["--check"]:
    sys.exit(0)  # before anything reaches for the bus, which aborts when there is none

# The component and table getters of this libatspi warn of a rename that has not happened.
warnings.simplefilter("ignore", DeprecationWarning)

EVENTS = [
    "object:property-change:accessible-name",
    "object:state-changed:checked",
    "object:state-changed:focused",
]

app = None
events = []


def role_of(acc):
    try:
        return acc.get_role_name()
    except GLib.Error:
        return ""


def name_of(acc):
    try:
        return acc.get_name()
    except GLib.Error:
        return ""


def record(event):
    events.append({
        "type": event.type,
        "name": name_of(event.source),
        "role": role_of(event.source),
        "detail1": event.detail1,
    })


def pump(seconds):
    context = GLib.MainContext.default()
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if not context.iteration(False):
            time.sleep(0.01)


def find_app(pid, ms):
    global app
    until = time.monotonic() + ms / 1000.0
    while time.monotonic() < until:
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(i)
            try:
                if candidate and candidate.get_process_id() == pid and \
                        candidate.get_child_count() > 0:
                    app = candidate
                    return True
            except GLib.Error:
                pass
        pump(0.1)
    return False


def node(acc):
    states = acc.get_state_set().get_states()
    entry = {
        "name": name_of(acc),
        "role": role_of(acc),
        "states": sorted(s.value_nick for s in states),
    }
    component = acc.get_component_iface()
    if component:
        box = component.get_extents(Atspi.CoordType.SCREEN)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    action = acc.get_action_iface()
    if action:
        entry["actions"] = [action.get_action_name(i) for i in range(action.get_n_actions())]
    table = acc.get_table_iface()
    if table:
        entry["rows"] = table.get_n_rows()
        entry["cols"] = table.get_n_columns()
        entry["rowHeaders"] = [header_name(table.get_row_header(r)) for r in range(entry["rows"])]
        entry["colHeaders"] = [header_name(table.get_column_header(c))
                               for c in range(entry["cols"])]
    entry["children"] = [node(acc.get_child_at_index(i)) for i in range(acc.get_child_count())]
    return entry


def header_name(header):
    return name_of(header) if header else ""


def find(acc, name):
    if name_of(acc) == name:
        return acc
    for i in range(acc.get_child_count()):
        found = find(acc.get_child_at_index(i), name)
        if found:
            return found
    return None


def act(name, action_name):
    target = find(app, name)
    action = target.get_action_iface() if target else None
    if not action:
        return False
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) == action_name:
            return action.do_action(i)
    return False


def focus(name):
    target = find(app, name)
    component = target.get_component_iface() if target else None
    return bool(component and component.grab_focus())


def answer(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def main():
    listener = Atspi.EventListener.new(record)
    for kind in EVENTS:
        listener.register(kind)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "app":
                answer({"ok": find_app(int(words[1]), int(words[2]))})
            elif words[0] == "tree":
                pump(0.05)  # events first: they also renew what libatspi keeps
                app.clear_cache()
                answer(node(app))
            elif words[0] in ("act", "focus"):
                app.clear_cache()
                rest = line.strip()[len(words[0]) + 1:]
                if words[0] == "act":
                    name, _, action_name = rest.rpartition(" ")
                    answer({"ok": bool(act(name, action_name))})
                else:
                    answer({"ok": focus(rest)})
            elif words[0] == "wait":
                until = time.monotonic() + int(words[2]) / 1000.0
                while time.monotonic() < until and \
                        not any(e["type"].startswith(words[1]) for e in events):
                    pump(0.02)
                pump(0.1)  # and the events that come with it
                answer(list(events))
                events.clear()
            else:
                answer({"error": "unknown command " + words[0]})
        except Exception as error:  # the test reads the answer, whatever went wrong
            answer({"error": "%s: %s" % (type(error).__name__, error)})


main()
