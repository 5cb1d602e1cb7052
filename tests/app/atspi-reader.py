#!/usr/bin/python3
"""Reads and drives one application over the desktop's accessibility bus, as a screen reader does.

  atspi-reader.py PID tree              every object: role, name, states and text, a line each
  atspi-reader.py PID press NAME        the first action of the first object named NAME (a click)
  atspi-reader.py PID activate NAME     the same, for an entry: its editing begins
  atspi-reader.py PID set-text NAME T   the entry named NAME's text set to T
  atspi-reader.py PID insert NAME T     T inserted at the end of the entry named NAME
  atspi-reader.py PID text NAME         what the bus gives as the text of the object named NAME
  atspi-reader.py PID extents NAME      where the object named NAME is on the screen: x y width height
  atspi-reader.py PID frame-extents     the same, for the window's frame
  atspi-reader.py PID focused           the focused object: role and name
  atspi-reader.py PID focused-description   the same, and its description
  atspi-reader.py PID alternate N A B   presses the objects named A and B in turn, N times each, on the
                                        objects found once at the start (as a reader holds them), each time
                                        waiting (bounded) until it is selected; prints how many were
  atspi-reader.py PID inserts NAME T    listens while T is inserted at the end of the entry NAME, and
                                        prints each change of an entry's text the bus reports (a line each)
  atspi-reader.py PID press-heard NAME H  presses NAME and prints the text and focus events until the
                                        heading H is focused
  atspi-reader.py 0 first-focus         listens before any program starts ("listening"), then prints the
                                        first object any application focuses
  atspi-reader.py 0 listen SECONDS      listens to every event for SECONDS, as a reader does, reading none
  atspi-reader.py PID hear              listens as Orca 43 speaks ("listening" once it does) and prints, a
                                        line each as it comes, what a reader says: each focus (role, name
                                        and the description read then), each new description or name of the
                                        focused object, each announcement and each notification shown; at a
                                        line "stop" on its input it takes in what the window sent before it
                                        answers once more, prints "stopped" and ends (bounded at five minutes)
  atspi-reader.py PID events           as hear, but prints every focus and text event of the application's
                                        objects, wherever the reader's focus is, a line each:
                                        focus|role|name|parent's role|parent's name, or
                                        text|insert or delete|role|name|the piece
  atspi-reader.py PID parent NAME       the role and name of the parent of the object named NAME
  atspi-reader.py PID value NAME        the number, lowest, highest and words of the slider named NAME
  atspi-reader.py PID heard TEXT        listens ("listening" once it does) to the application's text,
                                        children and state events until an entry holds TEXT and the
                                        insertion that ends it was told (bounded at a minute), and prints
                                        them, a line each: type|detail1|detail2|data
  atspi-reader.py 0 keys N              listens to the keys as a reader's key echo does ("listening" once
                                        it does), and prints the first N key presses heard, a line each:
                                        key value|text|hardware code (bounded at a minute)

Exits with 1, and a line on standard error, when the application or the object is not on the bus.
"""
import os
import select
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

STATES = {
    "focused": Atspi.StateType.FOCUSED,
    "checked": Atspi.StateType.CHECKED,
    "selected": Atspi.StateType.SELECTED,
    "sensitive": Atspi.StateType.SENSITIVE,
}
# An application a thousand objects deep is not ours: the walk stops there.
MOST_OBJECTS = 5000


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            # An application that went, or that did not answer within the bound: not the one asked for now.
            continue
    return None


def walk(root):
    stack, seen = [root], 0
    while stack and seen < MOST_OBJECTS:
        node = stack.pop()
        seen += 1
        # The tree is live: an object that went while it was walked is passed over, as a reader does.
        try:
            count = node.get_child_count()
            children = [node.get_child_at_index(i) for i in reversed(range(count))]
            node.get_name()
        except GLib.Error:
            continue
        yield node
        stack.extend(child for child in children if child is not None)


def text_of(node):
    text = node.get_text_iface() if "Text" in node.get_interfaces() else None
    if text is None:
        return None
    return text.get_text(0, text.get_character_count())


def line(node):
    states = node.get_state_set()
    said = [name for name, state in STATES.items() if states.contains(state)]
    text = text_of(node)
    return "%s|%s|%s|%s" % (node.get_role_name(), node.get_name(), ",".join(said), "" if text is None else text)


def named(app, name, editable=False, acting=False):
    """The first object named `name`; with `editable`, an entry before anything else (a form's field is
    named by the label beside it, which has that name too); with `acting`, one with an action before
    anything else (a page's button is named as the screen's title above it)."""
    # A walk taken while the window changes the screen may pass over a part that was being replaced: it is
    # walked again, within a bound, as a reader looks again.
    deadline = time.monotonic() + 10
    while True:
        try:
            nodes = [node for node in walk(app) if node.get_name() == name]
            if editable:
                nodes.sort(key=lambda node: "EditableText" not in node.get_interfaces())
            if acting:
                nodes.sort(key=lambda node: "Action" not in node.get_interfaces())
            if nodes:
                return nodes[0]
        except GLib.Error:
            pass
        if time.monotonic() > deadline:
            break
        time.sleep(0.05)
    sys.stderr.write("no object named %s\n" % name)
    sys.exit(1)


def first_focus():
    """Listens before any application starts (says "listening" once the registry knows), then prints the
    first object any application says it focused, as focused|role|name, bounded at a minute."""
    heard = []

    def on_event(event):
        if event.detail1 == 1 and not heard:
            try:
                heard.append("focused|%s|%s" % (event.source.get_role_name(), event.source.get_name()))
            except GLib.Error:
                heard.append("focused|gone|")

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    print("listening", flush=True)
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not heard:
        while context.iteration(False):
            pass
        time.sleep(0.01)
    print(heard[0] if heard else "nothing", flush=True)


def listen(seconds):
    """Listens to every object, window and focus event for `seconds`, as a reader does, and reads none of
    them: what a program's bridge sends once a reader listens (it sends nothing before) is then paid for."""
    listener = Atspi.EventListener.new(lambda event: None)
    for kind in ("object:", "window:", "focus:"):
        listener.register(kind)
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit())
    Atspi.event_main()


def heard_until(pid, wanted):
    """The application's text, children and state events until one of its entries holds `wanted`."""
    app = application(pid)
    if app is None:
        sys.stderr.write("no application of process %d on the bus\n" % pid)
        sys.exit(1)
    heard, entries = [], []

    def on_event(event):
        try:
            if event.source.get_process_id() != pid:
                return
            if "EditableText" in event.source.get_interfaces() and event.source not in entries:
                entries.append(event.source)
        except GLib.Error:
            pass
        data = event.any_data if isinstance(event.any_data, str) else ""
        heard.append("%s|%d|%d|%s" % (event.type, event.detail1, event.detail2, data))

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:text-changed", "object:children-changed", "object:state-changed"):
        listener.register(kind)
    entries.extend(node for node in walk(app) if "EditableText" in node.get_interfaces())
    context = GLib.MainContext.default()
    # A new listener is told again where the focus is: that news is the listener's, not the typing's.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not any("state-changed:focused|1" in line for line in heard):
        while context.iteration(False):
            pass
        time.sleep(0.02)
    del heard[:]
    print("listening", flush=True)
    deadline = time.monotonic() + 60
    # An entry read back holds the text as soon as the field does, which is before the window tells of it:
    # the insertion that ends it is waited for too. The bus keeps one sender's messages in order, so what
    # was sent before it has come as well.
    def told():
        inserts = [line for line in heard if line.startswith("object:text-changed:insert")]
        piece = inserts[-1].split("|", 3)[3] if inserts else ""
        return piece != "" and wanted.endswith(piece)

    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        try:
            if told() and any(wanted in (text_of(node) or "") for node in entries):
                break
        except GLib.Error:
            pass
        time.sleep(0.02)
    while context.iteration(False):
        pass
    for line in heard:
        print(line, flush=True)


def names_until(pid, wanted):
    """Says "listening", then each name or text the application's objects are told to have (as
    type|role|name|text), until an object is named so that it starts with `wanted`; bounded at a minute."""
    heard = []

    def on_event(event):
        try:
            if event.source.get_process_id() != pid:
                return
            heard.append("%s|%s|%s|%s" % (event.type, event.source.get_role_name(), event.source.get_name(),
                                          text_of(event.source) or ""))
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:property-change:accessible-name", "object:text-changed"):
        listener.register(kind)
    print("listening", flush=True)
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not any(
            line.startswith("object:property-change:accessible-name|") and line.split("|")[2].startswith(wanted)
            for line in heard):
        while context.iteration(False):
            pass
        time.sleep(0.02)
    for line in heard:
        print(line, flush=True)


def keys(count):
    heard = []

    def on_key(event):
        if event.type == Atspi.EventType.KEY_PRESSED_EVENT:
            heard.append("%d|%s|%d" % (event.id, event.event_string, event.hw_code))
        return False

    listener = Atspi.DeviceListener.new(on_key)
    # Each set of modifiers is a listening of its own, as a reader registers them.
    for mask in range(16):
        Atspi.register_keystroke_listener(listener, None, mask, 1 << Atspi.EventType.KEY_PRESSED_EVENT,
                                          Atspi.KeyListenerSyncType.NOSYNC)
    print("listening", flush=True)
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and len(heard) < count:
        while context.iteration(False):
            pass
        time.sleep(0.01)
    for line in heard:
        print(line, flush=True)


def hear():
    """What a reader says, as Orca 43 does: a focus event says the object's name, role and the description
    it has when the reader gets to it; a new description or name is said only of the object the focus is
    on; an alert that appears unfocused is not said, a notification is."""
    locus = []

    def say(kind, *parts):
        print("said|%s|%s" % (kind, "|".join(part or "" for part in parts)), flush=True)

    def on_event(event):
        try:
            source = event.source
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1 == 1:
                    locus[:] = [source]
                    say("focus", source.get_role_name(), source.get_name(), source.get_description())
            elif event.type.startswith("object:property-change:accessible-description"):
                if locus and source == locus[0] and event.any_data:
                    say("description", source.get_role_name(), str(event.any_data))
            elif event.type.startswith("object:property-change:accessible-name"):
                if locus and source == locus[0] and event.any_data:
                    say("name", source.get_role_name(), str(event.any_data))
            elif event.type.startswith("object:announcement"):
                say("announcement", str(event.any_data))
            elif event.type.startswith("object:children-changed:add"):
                child = event.any_data
                if child is not None and child.get_role() == Atspi.Role.NOTIFICATION:
                    say("notification", child.get_name())
        except GLib.Error:
            # An object that went before it was read is not said.
            pass

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:state-changed:focused", "object:property-change:accessible-description",
                 "object:property-change:accessible-name", "object:announcement",
                 "object:children-changed:add"):
        listener.register(kind)
    until_stopped()


def until_stopped():
    """Says "listening", dispatches the events heard until a line "stop" on the input, then takes in what
    the window sent before it answers once more, and says "stopped"."""
    print("listening", flush=True)
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 300
    pending = ""
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        ready, _, _ = select.select([sys.stdin], [], [], 0.01)
        if not ready:
            continue
        chunk = os.read(sys.stdin.fileno(), 256).decode("utf-8", "replace")
        if not chunk:
            break
        pending += chunk
        if "stop" in pending:
            break
    # The bus keeps one sender's messages in order: once the window answered, every event it sent before
    # has come and waits to be dispatched.
    app = application(int(sys.argv[1]))
    if app is not None:
        try:
            app.get_attributes()
        except GLib.Error:
            pass
    while context.iteration(False):
        pass
    print("stopped", flush=True)


def events(pid):
    """Every focus event of the application's objects with the focused object's parent, and every change
    of their texts, whoever holds the reader's focus."""

    def on_event(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1 == 1:
                    parent = source.get_parent()
                    print("focus|%s|%s|%s|%s" % (source.get_role_name(), source.get_name(),
                                                 parent.get_role_name() if parent else "",
                                                 parent.get_name() if parent else ""), flush=True)
            elif event.type.startswith("object:text-changed"):
                change = "insert" if event.type.startswith("object:text-changed:insert") else "delete"
                print("text|%s|%s|%s|%s" % (change, source.get_role_name(), source.get_name(),
                                            event.any_data if isinstance(event.any_data, str) else ""),
                      flush=True)
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:state-changed:focused", "object:text-changed"):
        listener.register(kind)
    until_stopped()


def main():
    if sys.argv[2] == "events":
        Atspi.set_timeout(20000, 30000)
        return events(int(sys.argv[1]))
    if sys.argv[2] == "hear":
        Atspi.set_timeout(20000, 30000)
        return hear()
    if sys.argv[2] == "keys":
        return keys(int(sys.argv[3]))
    if sys.argv[2] == "first-focus":
        return first_focus()
    if sys.argv[2] == "listen":
        return listen(float(sys.argv[3]))
    if sys.argv[2] == "names-until":
        Atspi.set_timeout(20000, 30000)
        return names_until(int(sys.argv[1]), sys.argv[3])
    pid, command, args = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    # The library gives an application 0.8 s an answer; a window busy on a loaded machine takes longer, and
    # a walk that gave up on the root would read as an empty tree. Its answers are waited for, bounded.
    Atspi.set_timeout(20000, 30000)
    if command == "heard":
        return heard_until(pid, args[0])
    app = application(pid)
    if app is None:
        sys.stderr.write("no application of process %d on the bus\n" % pid)
        sys.exit(1)
    if command == "tree":
        for node in walk(app):
            print(line(node))
    elif command in ("press", "activate"):
        node = named(app, args[0], command == "activate", True)
        action = node.get_action_iface()
        if action is None or action.get_n_actions() == 0:
            sys.stderr.write("%s has no action\n" % args[0])
            sys.exit(1)
        print(action.do_action(0))
    elif command == "set-text":
        print(named(app, args[0], True).get_editable_text_iface().set_text_contents(args[1]))
    elif command == "insert":
        node = named(app, args[0], True)
        end = node.get_text_iface().get_character_count() if "Text" in node.get_interfaces() else 0
        print(node.get_editable_text_iface().insert_text(end, args[1], len(args[1])))
    elif command == "text":
        print(text_of(named(app, args[0], True)))
    elif command == "value":
        # A slider's number, its range and its words: number|lowest|highest|words.
        nodes = [node for node in walk(app) if node.get_name() == args[0] and "Value" in node.get_interfaces()]
        if not nodes:
            sys.stderr.write("no slider named %s\n" % args[0])
            sys.exit(1)
        value = nodes[0].get_value_iface()
        words = (nodes[0].get_attributes() or {}).get("valuetext", "")
        print("%g|%g|%g|%s" % (value.get_current_value(), value.get_minimum_value(),
                               value.get_maximum_value(), words))
    elif command == "parent":
        parent = named(app, args[0]).get_parent()
        print("%s|%s" % (parent.get_role_name(), parent.get_name()) if parent else "")
    elif command == "path":
        # Which object on the bus the entry named args[0] is.
        print(named(app, args[0], True).path)
    elif command in ("extents", "frame-extents"):
        if command == "extents":
            node = named(app, args[0], False, True)
        else:
            node = next(node for node in walk(app) if node.get_role_name() == "frame")
        r = node.get_extents(Atspi.CoordType.SCREEN)
        print("%d %d %d %d" % (r.x, r.y, r.width, r.height))
    elif command == "page":
        # The live page's place (the socket its own tree hangs in): where it shows and its states.
        node = next(node for node in walk(app) if node.get_role_name() == "filler")
        r = node.get_extents(Atspi.CoordType.SCREEN)
        states = node.get_state_set()
        said = [name for name, state in (("showing", Atspi.StateType.SHOWING),
                                         ("visible", Atspi.StateType.VISIBLE)) if states.contains(state)]
        print("%d %d %d %d|%s" % (r.x, r.y, r.width, r.height, ",".join(said)))
    elif command == "focused":
        for node in walk(app):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED) and node.get_role_name() != "frame":
                print("%s|%s" % (node.get_role_name(), node.get_name()))
    elif command == "focused-description":
        for node in walk(app):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED) and node.get_role_name() != "frame":
                print("%s|%s|%s" % (node.get_role_name(), node.get_name(), node.get_description()))
    elif command == "alternate":
        count, first, second = int(args[0]), named(app, args[1]), named(app, args[2])
        landed = 0
        for _ in range(count):
            for node in (first, second):
                node.get_action_iface().do_action(0)
                # The click comes back at once; the tab is selected once the window's turn has run.
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline:
                    if node.get_state_set().contains(Atspi.StateType.SELECTED):
                        landed += 1
                        break
                    time.sleep(0.01)
        print(landed)
    elif command == "inserts":
        node = named(app, args[0], True)
        heard = []

        def on_event(event):
            if "EditableText" in event.source.get_interfaces():
                heard.append("%s|%d|%s" % (event.type, event.detail1, event.any_data))

        listener = Atspi.EventListener.new(on_event)
        listener.register("object:text-changed")
        end = node.get_text_iface().get_character_count()
        node.get_editable_text_iface().insert_text(end, args[1], len(args[1]))
        # The text read back holds the insertion as soon as the field does, which is before the window tells
        # of it: the insertion's event is waited for. The bus keeps one sender's messages in order, so what
        # was sent before it has come too.
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not any(change.endswith(args[1]) for change in heard):
            if not context.iteration(False):
                time.sleep(0.01)
        while context.iteration(False):
            pass
        listener.deregister("object:text-changed")
        for change in heard:
            print(change)
    elif command == "press-heard":
        # What the bus says from a press to the focus reaching the heading named args[1]: text changes and
        # focus events, in order, each as type|role|name.
        node, heard = named(app, args[0], False, True), []

        def on_event(event):
            try:
                heard.append("%s|%s|%s" % (event.type, event.source.get_role_name(), event.source.get_name()))
            except GLib.Error:
                heard.append("%s|gone|" % event.type)

        listener = Atspi.EventListener.new(on_event)
        for kind in ("object:text-changed", "object:state-changed:focused"):
            listener.register(kind)
        node.get_action_iface().do_action(0)
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 20
        arrived = "object:state-changed:focused|heading|" + args[1]
        while time.monotonic() < deadline and arrived not in heard:
            while context.iteration(False):
                pass
            time.sleep(0.01)
        for change in heard:
            print(change)
    else:
        sys.stderr.write("unknown command %s\n" % command)
        sys.exit(2)


if __name__ == "__main__":
    main()
