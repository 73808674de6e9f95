#!/usr/bin/env bash
# The flash analysis of the endless demo (flashcheck, run from the build
# folder) against what README.md publishes: every part's summary line must
# stand in the README as the program prints it, so a change to the pictures
# that changes the result also changes the README and its warning. With
# --calm, the calm mode's analysis, which must pass every second with
# margin: no second at the warning level (2 to 3 flashes) or above.
# usage: demo.sh FLASHCHECK README [--calm]
set -uo pipefail
flashcheck=$1
readme=$2
mode=${3:-}
out=$("$flashcheck" $mode)
status=$?
# 0: every second passes; 1: a second fails. Either is a result.
if [ "$status" -gt 1 ]; then
  echo "FAIL: flashcheck $mode ended with status $status"
  exit 1
fi
summaries=$(printf '%s\n' "$out" | grep -E '^[a-z ]+: at most ')
printf '%s\n' "$summaries"
[ "$(printf '%s\n' "$summaries" | wc -l)" -eq 4 ] || { echo "FAIL: expected a summary line for each of the three parts and the loop"; exit 1; }
missing=0
while IFS= read -r line; do
  if ! grep -Fxq -- "$line" "$readme"; then
    echo "FAIL: README.md does not publish this line of the flash analysis${mode:+ ($mode)}: $line"
    missing=1
  fi
done <<<"$summaries"
if [ "$mode" = --calm ]; then
  [ "$status" -eq 0 ] || { echo "FAIL: the calm mode fails a second"; missing=1; }
  # Per-second lines: part, second, counts..., verdict last.
  loud=$(printf '%s\n' "$out" | grep -E '^[a-z ]+ +[0-9]+ ' | grep -Ev ' pass$')
  [ -z "$loud" ] || { echo "FAIL: the calm mode flashes at 2 flashes a second or more:"; echo "$loud"; missing=1; }
fi
exit $missing
