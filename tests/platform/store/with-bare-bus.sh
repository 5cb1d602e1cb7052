#!/bin/sh
# Runs a test program on a private session bus that has no service folders at all, as the bus of a
# desktop without a keyring daemon (Xfce, LXQt, a bare window manager): nothing owns or can be started for
# org.freedesktop.secrets. Where dbus-daemon is missing the program runs with no bus, and its cases say
# that they skip; where CI is set that is the machine's fault, and the run fails here, naming it.
set -u
if ! command -v dbus-daemon >/dev/null 2>&1; then
  case "${CI:-}" in
    "" | 0 | false) exec env -u DBUS_SESSION_BUS_ADDRESS -u QINGLAN_TEST_BARE_BUS "$@" ;;
  esac
  echo "with-bare-bus.sh: dbus-daemon is not installed, and a CI run must have it (bash scripts/install-deps)" >&2
  exit 1
fi
home=$(mktemp -d) || exit 1
trap 'kill "$daemon" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
cat >"$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/run</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# The daemon prints its address once it listens: the test starts only then.
dbus-daemon --config-file="$home/bus.conf" --print-address=3 --print-pid=4 --fork 3>"$home/address" 4>"$home/pid" ||
  exit 1
daemon=$(cat "$home/pid")
address=$(head -n 1 "$home/address")
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS="$address" QINGLAN_TEST_BARE_BUS=1 "$@"
