#!/bin/sh
# Fails when clang-format, with the repo's .clang-format, would change a table written in a header's
# comments (a comment line holding `|`): a reflowed row no longer says which state goes with which
# event. It also fails on a table (two or more comment lines in a row, each holding `|` or a `---`
# rule) outside `// clang-format off` ... `// clang-format on`: a table formatted once already reads as
# the formatter left it, so only the fence tells a table that was kept from one that was reflowed.
# Usage: tables-survive-format.sh SOURCE_DIR (the repo; every header below its src/ is read).
root=$1
if ! command -v clang-format >/dev/null 2>&1; then
  case "${CI:-}" in
    "" | 0 | false)
      echo "skipped: clang-format is not installed (bash scripts/install-deps installs it)"
      exit 77
      ;;
  esac
  echo "CI is set, and a CI run must have clang-format (bash scripts/install-deps installs it)"
  exit 1
fi
cd "$root" || exit 1
[ -f .clang-format ] || { echo "no .clang-format in $root"; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# The lines of a table: comments, whether `//` or inside `/* */`, that hold a column rule `|`.
tableLines() { grep -E '^[[:space:]]*(//|/?\*).*\|' || true; }
# Prints FILE:LINE for each line of a table outside a fence and exits 1 where there is one.
unfenced='
  function flush(   i) {
    if (run >= 2) for (i = first; i < first + run; i++) if (!fence[i]) { print file ":" i ": a table line outside clang-format off/on: " text[i]; bad = 1 }
    run = 0
  }
  /^[[:space:]]*\/\/ clang-format off/ { flush(); fenced = 1; next }
  /^[[:space:]]*\/\/ clang-format on/ { flush(); fenced = 0; next }
  /^[[:space:]]*\/\/.*\|/ || /^[[:space:]]*\/\/[-+| ]*---[-+| ]*$/ {
    if (run == 0) first = NR
    run++; fence[NR] = fenced; text[NR] = $0; next
  }
  { flush() }
  END { flush(); exit bad }
'
checked=0
failed=0
for header in $(find src -name '*.h' | LC_ALL=C sort); do
  tableLines <"$header" >"$work/before"
  [ -s "$work/before" ] || continue
  checked=$((checked + 1))
  awk -v file="$header" "$unfenced" "$header"
  outside=$?
  if ! clang-format --style=file --assume-filename="$header" <"$header" >"$work/formatted"; then
    echo "clang-format failed on $header"
    failed=$((failed + 1))
    continue
  fi
  tableLines <"$work/formatted" >"$work/after"
  if ! diff -u --label "$header" --label "$header (formatted)" "$work/before" "$work/after" || [ "$outside" -ne 0 ]; then
    failed=$((failed + 1))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "$failed header(s) of $checked with tables are not kept from clang-format: fence each table with"
  echo "// clang-format off and // clang-format on"
  exit 1
fi
echo "the tables of $checked header(s) stay as written under clang-format"
