#!/usr/bin/env bash
# tests/release/check --files on small release folders made here by hand (a
# few bytes each, no build): a whole one passes, and one that lacks a
# required file, or whose checksums or names are wrong, fails with the FAIL
# line that names it. With RELEASE_ENV (a build's release.env), a whole
# release named as the build names its artefacts passes too: the names the
# build writes are the ones the check expects.
#   files.sh CHECK [RELEASE_ENV]
set -uo pipefail
check=$1
release_env=${2-}
for tool in zip unzip sha256sum; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() { echo "FAIL: $*" >&2; exit 1; }
# names VERSION: the artefacts' names, as users meet them.
names() {
  version=$1
  deb=qirodemo_${version}_amd64.deb
  web_folder=qirodemo-web-$version
  web=$web_folder.zip
  webm=qirodemo-$version.webm
  windows=qirodemo-windows-x64-$version.zip
  src=qirodemo-$version.tar.gz
}
names 9.8.7

# make_release DIR [OPTION...]: a release folder of version $version.
#   -windows FILE   leave FILE out of the Windows zip
#   -web FILE       leave FILE out of the web zip
#   -extra          add a seventh file
#   -tamper         change the package after the checksums were made
make_release() {
  local dir=$1
  shift
  local no_windows= no_web= extra=0 tamper=0
  while [ $# -gt 0 ]; do
    case $1 in
      -windows) no_windows=$2; shift ;;
      -web) no_web=$2; shift ;;
      -extra) extra=1 ;;
      -tamper) tamper=1 ;;
    esac
    shift
  done
  local stage=$dir.stage
  mkdir -p "$dir" "$stage/windows" "$stage/web/$web_folder"
  local f
  for f in qirodemo.exe SDL.dll LICENSE.txt README.txt gfx/font8.pbm snd/sample-0.wav; do
    [ "$f" = "$no_windows" ] && continue
    mkdir -p "$stage/windows/$(dirname "$f")" && echo "$f" >"$stage/windows/$f"
  done
  for f in index.html qirodemo.js qirodemo.wasm manifest.webmanifest sw.js icons/qirodemo-256.png \
           HOSTING.txt LICENSE screenshots/balls.png; do
    [ "$f" = "$no_web" ] && continue
    f=$web_folder/$f
    mkdir -p "$stage/web/$(dirname "$f")" && echo "$f" >"$stage/web/$f"
  done
  (cd "$stage/windows" && zip -qr "$dir/$windows" .) || die "zip failed"
  (cd "$stage/web" && zip -qr "$dir/$web" .) || die "zip failed"
  echo deb >"$dir/$deb"
  echo webm >"$dir/$webm"
  echo tar >"$dir/$src"
  (cd "$dir" && sha256sum -- * >SHA256SUMS)
  [ "$tamper" = 1 ] && echo changed >>"$dir/$deb"
  [ "$extra" = 1 ] && echo notes >"$dir/NOTES.txt"
  rm -rf "$stage"
}

# expect NAME STATUS LINE [OPTION...]: the check of a folder made with the
# options ends with STATUS; LINE is its last line after a pass, its first
# FAIL line after a failure.
failed=0
expect() {
  local name=$1 want=$2 line=$3
  shift 3
  make_release "$work/$name" "$@"
  "$check" --files "$work/$name" "$version" >"$work/$name.log" 2>&1
  local status=$?
  local last
  if [ "$want" -eq 0 ]; then
    last=$(tail -n 1 "$work/$name.log")
  else
    last=$(grep -m1 '^FAIL: ' "$work/$name.log")
  fi
  if [ "$status" -ne "$want" ] || [ "$last" != "$line" ]; then
    echo "FAIL: $name: status $status, not $want; its output:"
    sed 's/^/    /' "$work/$name.log"
    echo "  expected the last line: $line"
    failed=1
  else
    echo "ok: $name: $last"
  fi
}

expect whole 0 "ok: the files of release $version in $work/whole checked"
expect windows_without_sdl 1 "FAIL: $windows lacks SDL.dll" -windows SDL.dll
expect windows_without_program 1 "FAIL: $windows lacks qirodemo.exe" -windows qirodemo.exe
expect web_without_service_worker 1 "FAIL: $web lacks sw.js" -web sw.js
expect web_without_hosting_notes 1 "FAIL: $web lacks HOSTING.txt" -web HOSTING.txt
expect tampered 1 "FAIL: the checksums do not verify: qirodemo_${version}_amd64.deb: FAILED" -tamper
expect seven_files 1 "FAIL: $work/seven_files holds NOTES.txt SHA256SUMS qirodemo-$version.tar.gz qirodemo-$version.webm $web $windows qirodemo_${version}_amd64.deb , not SHA256SUMS qirodemo-$version.tar.gz qirodemo-$version.webm $web $windows qirodemo_${version}_amd64.deb " -extra
if [ -n "$release_env" ]; then
  # The build's own names, in place of the ones spelled out above.
  source "$release_env"
  version=$QIRO_RELEASE_VERSION
  deb=$QIRO_RELEASE_DEB
  web_folder=$QIRO_RELEASE_WEB_FOLDER
  web=$QIRO_RELEASE_WEB_ZIP
  webm=$QIRO_RELEASE_VIDEO
  windows=$QIRO_RELEASE_WINDOWS_ZIP
  src=$QIRO_RELEASE_SOURCE
  expect build_names 0 "ok: the files of release $version in $work/build_names checked"
fi
exit $failed
