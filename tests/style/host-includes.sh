#!/bin/sh
# The check the build runs over the window host's includes refuses a header its folder's row in
# docs/architecture.md does not name, and takes the ones it does; the host's folders as they are pass.
# Usage: host-includes.sh SOURCE_DIR CMAKE (the repo, and the cmake that runs the check).
root=$1
cmake=${2:-cmake}
check=$root/src/platform/host/check-includes.cmake
table=$root/docs/architecture.md
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# folder | the include | refused or taken
cases='
input|#include <atk/atk.h>|refused
input|#include <webkit/webkit.h>|refused
input|#include <xcb/xcb.h>|refused
input|#include "core/api/NetWorkClient.h"|refused
input|#include "platform/host/a11y/AtkStandIns.h"|refused
paint|#include "platform/host/web/WebKitEngine.h"|refused
paint|#include "platform/host/input/InputRouter.h"|refused
window|#include <webkit/webkit.h>|refused
window|#include <atk/atk.h>|refused
window|#include <cairo-xlib.h>|refused
a11y|#include <xcb/xcb.h>|refused
web|#include <atk/atk.h>|refused
clipboard|#include <glib-unix.h>|taken
clipboard|#include <xcb/xcb.h>|taken
a11y|#include <atk/atk.h>|taken
web|#include <webkit/webkit.h>|taken
input|#include "platform/ui/View.h"|taken
input|#include "platform/host/input/KeyHold.h"|taken
input|#include <gtk/gtk.h>|taken
paint|#include <vector>|taken
paint|#include <sys/mman.h>|taken
'

n=0
echo "$cases" | {
  while IFS='|' read -r folder include want; do
    [ -n "$folder" ] || continue
    n=$((n + 1))
    file=$work/case$n.cpp
    printf '%s\n\nint main() { return 0; }\n' "$include" >"$file"
    if "$cmake" -DTABLE="$table" -DFOLDER="src/platform/host/$folder" -DFILES="$file" -P "$check" \
      >"$work/out" 2>&1; then
      got=taken
    else
      got=refused
      # A refusal names the file and the include, so the person sees what to move.
      if ! grep -qF "$file" "$work/out" || ! grep -qF "$(echo "$include" | sed 's/#include //')" "$work/out"; then
        echo "$folder: $include: refused without naming it:"
        cat "$work/out"
        failures=$((failures + 1))
      fi
    fi
    if [ "$got" != "$want" ]; then
      echo "$folder: $include: $got, should be $want"
      cat "$work/out"
      failures=$((failures + 1))
    fi
  done

  # A folder without a row of its own is refused, not let through.
  if "$cmake" -DTABLE="$table" -DFOLDER=src/platform/host/nowhere -DFILES="$work/case1.cpp" -P "$check" \
    >/dev/null 2>&1; then
    echo "a folder the table has no row for passed"
    failures=$((failures + 1))
  fi

  # The host's folders as they are.
  for dir in "$root"/src/platform/host/*/; do
    folder=src/platform/host/$(basename "$dir")
    files=$(ls "$dir"*.h "$dir"*.cpp 2>/dev/null | tr '\n' ',')
    if ! "$cmake" -DTABLE="$table" -DFOLDER="$folder" -DFILES="$files" -P "$check" >"$work/out" 2>&1; then
      cat "$work/out"
      failures=$((failures + 1))
    fi
  done

  [ "$failures" -eq 0 ] || exit 1
  echo "the host's includes are held against the table, $n cases and every folder"
}
