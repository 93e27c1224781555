#!/usr/bin/env bash
# Checks what run_qtest reports for runs whose outcome is known: the probe's functions, and the
# print test without a print service, first allowed to skip, then required to print.
# Usage: check_run_qtest.sh RUN_QTEST PROBE CUPS_PRINT
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: check_run_qtest.sh RUN_QTEST PROBE CUPS_PRINT" >&2; exit 2; }
runner=$1 probe=$2 cups=$3
failures=0

# check OUTCOME TEXT VAR=VALUE... -- EXECUTABLE FUNCTION: runs the function through run_qtest,
# with no print service in its environment but the variables given, and expects OUTCOME (pass:
# status 0, skip: 77, fail: anything else) and TEXT (when not empty) in what it wrote.
check() {
  local want=$1 text=$2
  shift 2
  local vars=()
  while [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  shift
  local out status got
  out=$(env -u CUPS_SERVER -u POMELDA_CUPS_QUEUE -u POMELDA_CUPS_MARGINS_QUEUE -u POMELDA_REQUIRE_PRINT \
    "${vars[@]}" bash "$runner" "$@" 2>&1)
  status=$?
  case $status in
    0) got=pass ;;
    77) got=skip ;;
    *) got=fail ;;
  esac
  if [ "$got" != "$want" ]; then
    echo "FAILED: ${vars[*]} $* gave $got (status $status), not $want:"
    echo "$out"
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<< "$out"; then
    echo "FAILED: ${vars[*]} $* did not write \"$text\":"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: ${vars[*]} $*: $got"
  fi
}

check pass "PASS   : Probe::passes()" -- "$probe" passes
check skip "SKIP   : Probe::skips()" -- "$probe" skips
check skip "" -- "$probe" aRowSkipsTheOtherPasses
check fail "FAIL!  : Probe::aRowSkipsTheOtherFails(fail)" -- "$probe" aRowSkipsTheOtherFails
check fail "Totals: 2 passed, 77 failed, 0 skipped" -- "$probe" failsSeventySevenTimes
check fail "" -- "$probe" noSuchFunction
# Without a print service the print test skips, unless printing is required.
for fn in painterLineLandsFromThePrintableCorner testCardMarksWhereTheComposerPutsThem; do
  check skip "SKIP   : CupsPrint::initTestCase()" QT_QPA_PLATFORM=offscreen -- "$cups" "$fn"
  check skip "" QT_QPA_PLATFORM=offscreen POMELDA_REQUIRE_PRINT=0 -- "$cups" "$fn"
  check fail "POMELDA_CUPS_QUEUE names no queue" QT_QPA_PLATFORM=offscreen POMELDA_REQUIRE_PRINT=1 -- "$cups" "$fn"
done
# Both queues are required: with the second one missing its cases would go untried.
check fail "POMELDA_CUPS_MARGINS_QUEUE names no queue" QT_QPA_PLATFORM=offscreen POMELDA_REQUIRE_PRINT=1 \
  POMELDA_CUPS_QUEUE=pomelda-no-such-queue -- "$cups" painterLineLandsFromThePrintableCorner

[ "$failures" -eq 0 ] || { echo "$failures of the checks failed"; exit 1; }
