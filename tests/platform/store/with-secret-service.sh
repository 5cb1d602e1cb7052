#!/bin/sh
# Runs a test program on a private session bus with the tests' own Secret Service (secret-service.py),
# which a test tells to refuse or delay reads. Where python3-dbus or the bus tools are missing the program
# runs with no such service, and its cases say that they skip; where CI is set that is the machine's
# fault, and the run fails here, naming it.
set -u
here=$(dirname "$0")
missing=""
command -v dbus-run-session >/dev/null 2>&1 || missing="dbus-run-session"
/usr/bin/python3 -c 'import dbus, gi' >/dev/null 2>&1 || missing="${missing:+$missing, }python3-dbus"
if [ -n "$missing" ]; then
  case "${CI:-}" in
    "" | 0 | false) exec env -u DBUS_SESSION_BUS_ADDRESS -u QINGLAN_TEST_SECRET_SERVICE "$@" ;;
  esac
  echo "with-secret-service.sh: $missing is not installed, and a CI run must have it (bash scripts/install-deps)" >&2
  exit 1
fi
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run" dbus-run-session -- sh -c '
    /usr/bin/python3 "$0" >"$HOME/service.out" 2>&1 &
    service=$!
    # Bounded: the service says "ready" once it holds its name, within a few seconds on a loaded machine.
    tries=0
    until grep -q ready "$HOME/service.out" 2>/dev/null; do
      tries=$((tries + 1))
      if [ $tries -gt 600 ] || ! kill -0 $service 2>/dev/null; then
        echo "with-secret-service.sh: the Secret Service did not start:" >&2
        cat "$HOME/service.out" >&2
        kill $service 2>/dev/null
        exit 1
      fi
      sleep 0.05
    done
    QINGLAN_TEST_SECRET_SERVICE=1 "$@"
    code=$?
    kill $service 2>/dev/null
    wait $service 2>/dev/null
    exit $code' "$here/secret-service.py" "$@"
