#!/bin/sh
# The programs a package ships (PROGRAM...) carry no test framework: no GoogleTest code among their
# symbols, no GoogleTest library among those they load. Their driver reports through its own reporter.
# Without nm or readelf (binutils) the test skips; where CI is set it fails.
for tool in nm readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    case "${CI:-}" in
      "" | 0 | false)
        echo "skipped: $tool is not installed (bash scripts/install-deps installs binutils)"
        exit 77
        ;;
    esac
    echo "CI is set, and a CI run must have $tool (bash scripts/install-deps installs binutils)"
    exit 1
  fi
done
status=0
for program in "$@"; do
  # The framework's own classes; the driver's names share its namespace, so these are its insides.
  found=$(nm -C "$program" | grep -E 'testing::(internal::|UnitTest|AssertionResult|Test::|TestInfo|Message::)' | head -5)
  if [ -n "$found" ]; then
    echo "$program carries GoogleTest:"
    echo "$found"
    status=1
  fi
  if readelf -d "$program" | grep -E 'NEEDED.*lib(gtest|gmock)' ; then
    echo "$program loads GoogleTest"
    status=1
  fi
  [ $status -eq 0 ] && echo "$program: no GoogleTest"
done
exit $status
