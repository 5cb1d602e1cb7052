#pragma once

#include <string>

// With no session bus given, GLib looks for one by starting `dbus-launch`, forking the whole program for
// it at each of the places that ask for the bus (the toolkit's settings portal at the display's opening,
// the input method, the settings store): three forks of a program of a hundred libraries cost a window's
// start a fifth of its time. Where nothing could answer (no address, no bus socket of the user's, no
// dbus-launch on the PATH) the search can only fail, so the program says at once that there is no bus.

// Whether GLib's search for a session bus could find or start one, from the variables it reads:
// DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR (its `bus`, used whenever it exists) and PATH (a dbus-launch to
// run; GLib searches "/bin:/usr/bin" when PATH is unset). Null for a variable that is not set.
bool sessionBusCanBeFound(const char* address, const char* runtimeDir, const char* path);

// The address GLib is given where no bus can be found: refused at once, without a search.
inline constexpr const char* kNoSessionBus = "disabled:";

// Before anything asks for the bus (and before any thread): gives GLib kNoSessionBus where
// sessionBusCanBeFound says no for this process's environment.
void skipSessionBusSearchThatCannotSucceed();
