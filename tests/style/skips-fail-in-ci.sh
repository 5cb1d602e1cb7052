#!/bin/sh
# Fails on a case that skips with gtest's own skip: it skips under CI too, where every need is met and a
# skip hides a fault. A case that lacks something skips through tests/support/Skip.h or RootOnlySkips.h,
# which fail it where CI is set. Usage: skips-fail-in-ci.sh SOURCE_DIR (the repo; its tests/ is read).
cd "$1" || exit 1
found=$(grep -rnE --include='*.cpp' --include='*.h' 'GTEST_SKIP[[:space:]]*\(' tests |
  grep -vE '^tests/support/(Skip|RootOnlySkips)\.h:' |
  grep -vE '^[^:]*:[0-9]+:[[:space:]]*//')
if [ -n "$found" ]; then
  echo "$found"
  echo "these skip under CI too: use QINGLAN_SKIP_OR_FAIL_IN_CI (tests/support/Skip.h) instead"
  exit 1
fi
echo "every skip in tests/ fails where CI is set"
