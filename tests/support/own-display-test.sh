#!/usr/bin/env bash
# What the display tests rely on running side by side: own-display gives two runs at once two displays,
# each open only to the run's own cookie, hands on the program's exit status, and leaves nothing behind;
# listing cases starts no display. Usage: own-display-test.sh PATH_OF_OWN_DISPLAY.
set -u
own=$1
lacks() {
  case "${CI:-}" in
    "" | 0 | false) echo "skipped: $1 is not installed"; exit 77 ;;
    *) echo "$1 is not installed, and a CI run has it (bash scripts/install-deps)"; exit 1 ;;
  esac
}
command -v Xvfb >/dev/null || lacks Xvfb
command -v xdotool >/dev/null || lacks xdotool
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Two runs at once, each holding its display until the other has one too (bounded).
for side in a b; do
  other=$([ "$side" = a ] && echo b || echo a)
  "$own" bash -c 'echo "$DISPLAY $(xdotool getdisplaygeometry)" >"$1.tmp" && mv "$1.tmp" "$1"
                  timeout 60 bash -c "until [ -s \"$2\" ]; do sleep 0.05; done"' \
    side "$here/$side" "$here/$other" &
done
wait
a=$(cat "$here/a" 2>/dev/null) b=$(cat "$here/b" 2>/dev/null)
[ "$a" != "${a#:}" ] && [ "${a#* }" = "1280 1024" ] || fail "the first run had no display of its own: '$a'"
[ "$b" != "${b#:}" ] && [ "${b#* }" = "1280 1024" ] || fail "the second run had no display of its own: '$b'"
[ "${a%% *}" != "${b%% *}" ] || fail "two runs at once shared the display ${a%% *}"

"$own" bash -c 'XAUTHORITY=/dev/null xdotool getdisplaygeometry' >/dev/null 2>&1 &&
  fail "a client without the run's cookie reached its display"

"$own" bash -c 'exit 3'
status=$?
[ "$status" -eq 3 ] || fail "the program ended with 3 and the run with $status"

auth=$("$own" bash -c 'echo "$XAUTHORITY"')
[ -n "$auth" ] || fail "the run named no cookie file"
if [ -n "$auth" ]; then
  pgrep -f -- "-auth $auth" >/dev/null && fail "the display outlived its run"
  [ -e "$(dirname "$auth")" ] && fail "the run left $(dirname "$auth") behind"
fi

listed=$(env -u DISPLAY "$own" bash -c 'echo "${DISPLAY-none}"' x --gtest_list_tests)
[ "$listed" = none ] || fail "listing the cases started the display $listed"

bus=$(DBUS_SESSION_BUS_ADDRESS=unix:path=/run/the-persons-bus "$own" bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS"')
[ "$bus" != unix:path=/run/the-persons-bus ] || fail "the run was handed the person's session bus"

[ "$failed" -eq 0 ] && echo "each run had a display of its own, and nothing was left behind"
exit "$failed"
