#!/usr/bin/python3
# A Secret Service of the tests' own, on the private session bus of with-secret-service.sh: enough of the
# freedesktop Secret Service for libsecret to search, store, read and delete items, in plain sessions,
# and a control interface with which a test makes it answer as other services do: refuse each read (as
# one that asks the person, who says no), answer a read late, or hold a second, locked collection beside
# the unlocked default.
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.secrets"
ROOT = "/org/freedesktop/secrets"
SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
SESSION = "org.freedesktop.Secret.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "io.qinglan.TestSecretService"


class Denied(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class NoSuchObject(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.NoSuchObject"


class WithProperties(dbus.service.Object):
    interface = ""

    def properties(self):
        return {}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface in ("", self.interface) else {}

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Session(dbus.service.Object):
    @dbus.service.method(SESSION)
    def Close(self):
        self.remove_from_connection()


class Item(WithProperties):
    interface = ITEM

    def __init__(self, service, collection, path, attributes, label, secret, content_type):
        super().__init__(service.bus, path)
        self.service = service
        self.collection = collection
        self.path = path
        self.attributes = dict(attributes)
        self.label = label
        self.secret = bytes(secret)
        self.content_type = content_type

    def properties(self):
        return {
            "Locked": dbus.Boolean(self.collection.locked),
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Label": dbus.String(self.label),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    def secret_struct(self, session):
        return dbus.Struct(
            (dbus.ObjectPath(session), dbus.ByteArray(b""), dbus.ByteArray(self.secret), self.content_type),
            signature="oayays",
        )

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)", async_callbacks=("reply", "error"))
    def GetSecret(self, session, reply, error):
        self.service.answer_read(lambda: reply(self.secret_struct(session)), error)

    @dbus.service.method(ITEM, in_signature="(oayays)")
    def SetSecret(self, secret):
        self.secret = bytes(secret[2])

    @dbus.service.method(ITEM, out_signature="o")
    def Delete(self):
        self.collection.items.remove(self)
        self.remove_from_connection()
        return dbus.ObjectPath("/")


class Collection(WithProperties):
    interface = COLLECTION
    # libsecret reaches the default collection by its alias's own path too.
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, service, name, locked):
        self.path = ROOT + "/collection/" + name
        super().__init__(service.bus, self.path)
        self.service = service
        self.locked = locked
        self.items = []
        self.count = 0

    def properties(self):
        return {
            "Items": dbus.Array([dbus.ObjectPath(i.path) for i in self.items], signature="o"),
            "Label": dbus.String(self.path.rsplit("/", 1)[1]),
            "Locked": dbus.Boolean(self.locked),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    def matching(self, attributes):
        return [i for i in self.items if all(i.attributes.get(k) == v for k, v in attributes.items())]

    @dbus.service.method(COLLECTION, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        return [dbus.ObjectPath(i.path) for i in self.matching(attributes)]

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        if self.locked:
            raise Denied("the collection is locked")
        attributes = dict(properties.get(ITEM + ".Attributes", {}))
        label = properties.get(ITEM + ".Label", "")
        if replace:
            for old in [i for i in self.items if i.attributes == attributes]:
                old.secret = bytes(secret[2])
                return dbus.ObjectPath(old.path), dbus.ObjectPath("/")
        self.count += 1
        item = Item(self.service, self, "%s/%d" % (self.path, self.count), attributes, label, secret[2],
                    secret[3])
        self.items.append(item)
        return dbus.ObjectPath(item.path), dbus.ObjectPath("/")

    @dbus.service.method(COLLECTION, out_signature="o")
    def Delete(self):
        raise Denied("not in this service")


class Service(WithProperties):
    interface = SERVICE

    def __init__(self, bus):
        self.bus = bus
        super().__init__(bus, ROOT)
        self.collections = [Collection(self, "login", False)]
        self.collections[0].add_to_connection(bus, ROOT + "/aliases/default")
        self.sessions = 0
        # How reads are answered: "give", "refuse", or "delay" by delay_ms.
        self.reads = "give"
        self.delay_ms = 0

    def properties(self):
        return {"Collections": dbus.Array([dbus.ObjectPath(c.path) for c in self.collections], signature="o")}

    def answer_read(self, give, error):
        if self.reads == "refuse":
            error(Denied("the person did not allow the read"))
        elif self.reads == "delay":
            GLib.timeout_add(self.delay_ms, lambda: (give(), False)[1])
        else:
            give()

    def all_items(self):
        return [i for c in self.collections for i in c.items]

    def item(self, path):
        for i in self.all_items():
            if i.path == path:
                return i
        raise NoSuchObject(path)

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, _input):
        if algorithm != "plain":
            raise NotSupported("only plain sessions")
        self.sessions += 1
        path = ROOT + "/session/%d" % self.sessions
        Session(self.bus, path)
        return dbus.String("", variant_level=1), dbus.ObjectPath(path)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        unlocked, locked = [], []
        for c in self.collections:
            (locked if c.locked else unlocked).extend(dbus.ObjectPath(i.path) for i in c.matching(attributes))
        return dbus.Array(unlocked, signature="o"), dbus.Array(locked, signature="o")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}",
                         async_callbacks=("reply", "error"))
    def GetSecrets(self, items, session, reply, error):
        found = [self.item(p) for p in items]
        self.answer_read(
            lambda: reply(dbus.Dictionary({dbus.ObjectPath(i.path): i.secret_struct(session) for i in found},
                                          signature="o(oayays)")), error)

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return dbus.Array([], signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array([], signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(self.collections[0].path if name == "default" else "/")

    @dbus.service.method(SERVICE, in_signature="so")
    def SetAlias(self, name, collection):
        raise Denied("not in this service")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        raise Denied("not in this service")

    @dbus.service.method(CONTROL, in_signature="su")
    def SetReads(self, mode, delay_ms):
        self.reads = mode
        self.delay_ms = delay_ms

    @dbus.service.method(CONTROL)
    def AddLockedCollection(self):
        self.collections.append(Collection(self, "other%d" % len(self.collections), True))

    @dbus.service.method(CONTROL, out_signature="u")
    def ItemCount(self):
        return len(self.all_items())


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Service(bus)
    # Named last: a test that finds the name finds the service whole.
    _name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
