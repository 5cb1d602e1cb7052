#!/bin/sh
# Runs a validator of the desktop's own (TOOL ARGS...): its verdict is the test's. Without the tool the
# test skips, saying so; where CI is set it fails, as every missing need does there.
tool=$1
if ! command -v "$tool" >/dev/null 2>&1; then
  case "${CI:-}" in
    "" | 0 | false)
      echo "skipped: $tool is not installed (bash scripts/install-deps installs it)"
      exit 77
      ;;
  esac
  echo "CI is set, and a CI run must have $tool (bash scripts/install-deps installs it)"
  exit 1
fi
exec "$@"
