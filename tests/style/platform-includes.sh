#!/bin/sh
# The check the build runs over the window host's and the views' platform's includes refuses a header its
# folder's row in docs/architecture.md does not name, and takes the ones it does; the folders as they are
# pass. Usage: platform-includes.sh SOURCE_DIR CMAKE (the repo, and the cmake that runs the check).
root=$1
cmake=${2:-cmake}
check=$root/src/platform/check-includes.cmake
table=$root/docs/architecture.md
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

# folder | the include | refused or taken
cases='
host/input|#include <atk/atk.h>|refused
host/input|#include <webkit/webkit.h>|refused
host/input|#include <xcb/xcb.h>|refused
host/input|#include "core/api/NetWorkClient.h"|refused
host/input|#include "platform/host/a11y/AtkStandIns.h"|refused
host/paint|#include "platform/host/web/WebKitEngine.h"|refused
host/paint|#include "platform/host/input/InputRouter.h"|refused
host/window|#include <webkit/webkit.h>|refused
host/window|#include <atk/atk.h>|refused
host/window|#include <cairo-xlib.h>|refused
host/a11y|#include <xcb/xcb.h>|refused
host/web|#include <atk/atk.h>|refused
host/clipboard|#include <glib-unix.h>|taken
host/clipboard|#include <xcb/xcb.h>|taken
host/a11y|#include <atk/atk.h>|taken
host/web|#include <webkit/webkit.h>|taken
host/input|#include "platform/ui/views/View.h"|taken
host/input|#include "platform/host/input/KeyHold.h"|taken
host/input|#include <gtk/gtk.h>|taken
host/paint|#include <vector>|taken
host/paint|#include <sys/mman.h>|taken
ui/views|#include "platform/ui/controllers/Window.h"|refused
ui/views|#include "platform/ui/focus/KeyboardFocus.h"|refused
ui/views|#include "platform/ui/focus/Accessibility.h"|taken
ui/graphics|#include <pango/pango.h>|refused
ui/graphics|#include "platform/ui/pictures/Image.h"|refused
ui/pictures|#include "platform/ui/text/Font.h"|refused
ui/pictures|#include <png.h>|taken
ui/text|#include <pango/pangocairo.h>|taken
ui/text|#include <librsvg/rsvg.h>|refused
ui/focus|#include <gtk/gtk.h>|refused
ui/controllers|#include "platform/net/HttpSession.h"|refused
ui/web|#include "platform/net/HttpSession.h"|taken
'

n=0
echo "$cases" | {
  while IFS='|' read -r folder include want; do
    [ -n "$folder" ] || continue
    n=$((n + 1))
    file=$work/case$n.cpp
    printf '%s\n\nint main() { return 0; }\n' "$include" >"$file"
    if "$cmake" -DTABLE="$table" -DFOLDER="src/platform/$folder" -DFILES="$file" -P "$check" \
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

  # The host's and the views' platform's folders as they are.
  for dir in "$root"/src/platform/host/*/ "$root"/src/platform/ui/*/; do
    folder=${dir#"$root"/}
    folder=${folder%/}
    files=$(ls "$dir"*.h "$dir"*.cpp 2>/dev/null | tr '\n' ',')
    if ! "$cmake" -DTABLE="$table" -DFOLDER="$folder" -DFILES="$files" -P "$check" >"$work/out" 2>&1; then
      cat "$work/out"
      failures=$((failures + 1))
    fi
  done

  [ "$failures" -eq 0 ] || exit 1
  echo "the platform's includes are held against the table, $n cases and every folder"
}
