#!/usr/bin/env bash
# The flash analysis of the demo's whole cycle (flashcheck, run from the
# build folder) against what README.md publishes: every part's summary line
# must stand in the README as the program prints it, so a change to the
# pictures that changes the result also changes the README and its warning.
# usage: demo.sh FLASHCHECK README
set -uo pipefail
flashcheck=$1
readme=$2
out=$("$flashcheck")
status=$?
# 0: every second passes; 1: a second fails. Either is a result.
if [ "$status" -gt 1 ]; then
  echo "FAIL: flashcheck ended with status $status"
  exit 1
fi
printf '%s\n' "$out" | tail -n 3
summaries=$(printf '%s\n' "$out" | grep -E '^[a-z ]+: at most ')
[ "$(printf '%s\n' "$summaries" | wc -l)" -eq 3 ] || { echo "FAIL: expected a summary line for each of the three parts"; exit 1; }
missing=0
while IFS= read -r line; do
  if ! grep -Fxq -- "$line" "$readme"; then
    echo "FAIL: README.md does not publish this line of the flash analysis: $line"
    missing=1
  fi
done <<<"$summaries"
exit $missing
