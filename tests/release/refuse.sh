#!/usr/bin/env bash
# `./run release` refuses before it builds anything: outside a git checkout,
# on a tree with uncommitted changes or untracked files (unless --allow-dirty),
# and on an unknown argument. Runs tools/release in a scratch repository that
# holds only itself, so nothing is built if a refusal fails to happen.
#   refuse.sh RELEASE_SCRIPT
set -uo pipefail
script=$1
command -v git >/dev/null || { echo "skipped: no git"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() { echo "FAIL: $*" >&2; exit 1; }
export GIT_CEILING_DIRECTORIES=$work
unset SOURCE_DATE_EPOCH

# expect CASE STATUS PATTERN [ARGS...]: runs the scratch tools/release with
# ARGS, expecting STATUS, PATTERN in its standard error, nothing on standard
# output and no build folder.
expect() {
  local what=$1 want=$2 pattern=$3
  shift 3
  "$repo/tools/release" "$@" >"$work/stdout" 2>"$work/stderr"
  local status=$?
  [ "$status" -eq "$want" ] || die "$what: status $status, not $want; error '$(cat "$work/stderr")'"
  grep -q -- "$pattern" "$work/stderr" || die "$what: error '$(cat "$work/stderr")' lacks '$pattern'"
  [ ! -s "$work/stdout" ] || die "$what: unexpected output '$(cat "$work/stdout")'"
  [ ! -e "$repo/build" ] || die "$what: a build folder was made"
}

repo=$work/plain
mkdir -p "$repo/tools" && cp "$script" "$repo/tools/release"
expect "outside a git checkout" 2 "refused: not a git checkout"

# An unpacked source archive is rebuilt with its commit time, which git
# archive writes into packaging/source-date-epoch; without it, no dates.
mkdir -p "$repo/packaging" && printf '$Format:%%ct$\n' >"$repo/packaging/source-date-epoch"
expect "rebuilt without a commit time" 2 "refused: no commit time" --rebuild
expect "rebuilt and verified at once" 64 "usage: ./run release" --rebuild --verify

repo=$work/repo
mkdir -p "$repo/tools" && cp "$script" "$repo/tools/release"
printf 'project(qirodemo VERSION 1.2.3 LANGUAGES C CXX)\n' >"$repo/CMakeLists.txt"
git -C "$repo" init -q && git -C "$repo" add -A &&
  git -C "$repo" -c user.name=test -c user.email=test@example.org commit -qm scratch || die "git init failed"
expect "unknown argument" 64 "usage: ./run release \[--allow-dirty\]" --bogus
echo changed >>"$repo/CMakeLists.txt"
expect "a changed file" 2 "^   M CMakeLists.txt$"
grep -q "refused: the tree has uncommitted changes" "$work/stderr" && grep -q -- "--allow-dirty" "$work/stderr" ||
  die "the refusal does not say why or how to go on: $(cat "$work/stderr")"
git -C "$repo" checkout -q CMakeLists.txt
touch "$repo/new file"
expect "an untracked file" 2 '^  ?? "new file"$'
echo "ok: refused outside git, a rebuild without a commit time, with a changed or an untracked file, and an unknown argument"
