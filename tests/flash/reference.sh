#!/usr/bin/env bash
# flashcheck FILE on the reference clips in tests/flash/reference/ (see the
# README.md there): each must get the verdict class the reference analyser
# gives it (pass; pass with a warning; fail, and by which rule). Then bad
# input: each gives one line on standard error, status 2 and no verdict.
# usage: reference.sh FLASHCHECK CLIPS
set -uo pipefail
flashcheck=$1
clips=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# clip, status, the end of its summary line
while IFS='|' read -r clip status verdict; do
  out=$("$flashcheck" "$clips/$clip" 2>&1)
  got=$?
  summary=$(printf '%s\n' "$out" | grep -F "$clips/$clip: at most " || true)
  echo "$summary"
  [ "$got" -eq "$status" ] || fail "$clip: status $got, not $status"
  case "$summary" in
    *": $verdict") ;;
    *) fail "$clip: the verdict is not \"$verdict\"" ;;
  esac
done <<'TABLE'
gray.mp4|0|passes
GradualRedIncrease.mp4|0|passes
2Hz_5s.mp4|0|passes, with a warning in seconds 2-5 of 5
2Hz_6s.mp4|1|FAILS the extended rule in seconds 5-6 of 6
TABLE

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'not a video\n' >"$scratch/text.mp4"
head -c 6000 "$clips/2Hz_6s.mp4" >"$scratch/cut.mp4"
mkdir "$scratch/bin"
# One line on stderr, status 2, nothing on stdout.
bad() {
  local name=$1
  shift
  "$@" >"$scratch/out" 2>"$scratch/err"
  local got=$?
  [ "$got" -eq 2 ] || fail "$name: status $got, not 2"
  [ ! -s "$scratch/out" ] || fail "$name: printed a verdict: $(head -n 2 "$scratch/out")"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$scratch/err")"
  echo "$name: $(cat "$scratch/err")"
}
bad "no file" "$flashcheck" "$scratch/none.mp4"
bad "not a video" "$flashcheck" "$scratch/text.mp4"
bad "a cut-off video" "$flashcheck" "$scratch/cut.mp4"
bad "no ffmpeg" env PATH="$scratch/bin" "$flashcheck" "$clips/gray.mp4"
bad "an unknown option" "$flashcheck" --loud
exit $failed
