#!/bin/sh
# Runs a test program on a private session bus with a GNOME Keyring of its own, unlocked, in a fresh home
# that is removed afterwards, so no test touches the keyring of the person running them. Where the tools
# are not installed the program runs with no session bus at all, and its cases say that they skip; where
# CI is set a missing tool is the machine's fault, and the run fails here, naming it.
set -u
for tool in dbus-run-session gnome-keyring-daemon dbus-send; do
  command -v "$tool" >/dev/null 2>&1 && continue
  case "${CI:-}" in
    "" | 0 | false) exec env -u DBUS_SESSION_BUS_ADDRESS -u QINGLAN_TEST_KEYRING "$@" ;;
  esac
  echo "with-keyring.sh: $tool is not installed, and a CI run must have it (bash scripts/install-deps)" >&2
  exit 1
done
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# The daemon outlives the bus, so it is ended by its process id, which the bus knows.
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run" dbus-run-session -- sh -c '
    printf pw | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    # The daemon takes its name on the bus when asked to start, before the test asks anything of it.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.StartServiceByName \
      string:org.freedesktop.secrets uint32:0 >/dev/null 2>&1
    daemon=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
      awk "{ print \$2 }")
    QINGLAN_TEST_KEYRING=1 "$@"
    code=$?
    [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
    exit $code' sh "$@"
