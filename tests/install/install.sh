#!/usr/bin/env bash
# Installs the demo as a user would and checks what lands where and how the
# installed `qirodemo` command behaves:
#   install.sh files    BUILD VERSION  cmake --install into a temporary prefix (and a
#                                      DESTDIR staging folder): exactly the expected files
#   install.sh options  BUILD VERSION  --version, --help, and refused arguments (status 64)
#   install.sh launcher BUILD VERSION  the installed command, started from another folder on
#                                      a private Xvfb display: window, Escape, status 1
#   install.sh capture  BUILD VERSION  the installed qirodemo-capture, started from another
#                                      folder: a short recording there; without ffmpeg, status 2
#   install.sh play     COMMAND        only the last part, for a command already installed
#                                      (the Debian package), started from /
set -uo pipefail
case_name=$1
source "$(dirname "$0")/../xvfb.sh"

# Installs the build folder $1 under the prefix $2 (staged under $DESTDIR if set).
install_to() {
  cmake --install "$1" --prefix "$2" >"$work/install.log" 2>&1 || die "cmake --install failed: $(cat "$work/install.log")"
}

# Every file and folder under $1, relative to it, with its permission bits.
listing() {
  (cd "$1" && find . -mindepth 1 -printf '%m %P\n' | LC_ALL=C sort)
}

# The AppStream id, which also names the desktop entry.
app_id=example.qirodemo.qirodemo

expected_listing() {
  {
    printf '755 %s\n' bin bin/qirodemo bin/qirodemo-capture libexec libexec/qirodemo \
      libexec/qirodemo/qirodemo libexec/qirodemo/qirodemo-capture share \
      share/applications share/doc share/doc/qirodemo share/icons share/icons/hicolor \
      share/man share/man/man1 share/man/man6 share/metainfo share/qirodemo share/qirodemo/gfx \
      share/qirodemo/snd
    printf '644 %s\n' "share/applications/$app_id.desktop" share/doc/qirodemo/copyright \
      share/doc/qirodemo/changelog.gz share/man/man1/qirodemo-capture.1.gz share/man/man6/qirodemo.6.gz \
      "share/metainfo/$app_id.metainfo.xml"
    for size in 32 64 256; do
      printf '755 %s\n' "share/icons/hicolor/${size}x$size" "share/icons/hicolor/${size}x$size/apps"
      printf '644 %s\n' "share/icons/hicolor/${size}x$size/apps/qirodemo.png"
    done
    for letter in a b c d e f g h i j k l m n o p; do
      printf '644 %s\n' "share/qirodemo/gfx/3Dball-$letter.ppm"
    done
    printf '644 %s\n' share/qirodemo/gfx/font8.pbm share/qirodemo/gfx/QIRO.pbm share/qirodemo/gfx/QIROCYLI.ppm
    for i in $(seq 0 24); do
      printf '644 %s\n' "share/qirodemo/snd/sample-$i.wav"
    done
  } | LC_ALL=C sort
}

# play COMMAND FOLDER SIZE: starts COMMAND from FOLDER, waits for its window,
# checks that the window is SIZE, quits with Escape and expects status 1.
play() {
  (cd "$2" && exec "$1") >"$work/stdout" 2>"$work/stderr" &
  demo_pid=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --name '^QIRODEMO$' | head -n1)
  [ -n "$wid" ] || die "no window titled QIRODEMO appeared; standard error: $(cat "$work/stderr")"
  local geometry
  geometry=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$geometry" = "$3" ] || die "window is $geometry, not $3"
  sleep 1
  # Held over a few frames: the demo polls once a frame.
  timeout 10 xdotool keydown --window "$wid" Escape
  sleep 0.15
  timeout 10 xdotool keyup --window "$wid" Escape
  for _ in $(seq 100); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && die "the demo did not exit after Escape"
  wait "$demo_pid"
  local status=$?
  demo_pid=
  [ "$status" -eq 1 ] || die "exit status $status after Escape, not 1; standard error: $(cat "$work/stderr")"
  [ -s "$work/stdout" ] && die "unexpected standard output: $(cat "$work/stdout")"
  echo "ok: $1 from $2: window $geometry, Escape, status 1"
}

case "$case_name" in
files)
  build=$2 version=$3
  install_to "$build" "$work/prefix"
  diff -u <(expected_listing) <(listing "$work/prefix") || die "the installed files are not the expected ones"
  # Staged for a package: the same tree under DESTDIR, nothing outside it.
  mkdir "$work/stage"
  DESTDIR="$work/stage" install_to "$build" /opt/qirodemo
  [ "$(ls -A "$work/stage")" = opt ] || die "DESTDIR staging wrote outside the prefix: $(ls -A "$work/stage")"
  diff -u <(expected_listing) <(listing "$work/stage/opt/qirodemo") || die "the staged files are not the expected ones"
  # The data is the build's own, byte for byte.
  for f in "$build"/gfx/* "$build"/snd/*; do
    cmp -s "$f" "$work/prefix/share/qirodemo/${f#"$build"/}" || die "installed ${f#"$build"/} differs from the build's"
  done
  for size in 32 64 256; do
    icon=$work/prefix/share/icons/hicolor/${size}x$size/apps/qirodemo.png
    got=$(identify -format '%w %h %A' "$icon" 2>&1)
    [ "$got" = "$size $size True" ] || die "icon ${size}x$size is not a ${size}x$size picture with alpha: $got"
    convert "$icon" rgba:- >/dev/null 2>"$work/convert.log" && [ ! -s "$work/convert.log" ] ||
      die "icon ${size}x$size does not decode cleanly: $(cat "$work/convert.log")"
  done
  desktop=$work/prefix/share/applications/$app_id.desktop
  for line in '[Desktop Entry]' Type=Application Name=QIRODEMO Exec=qirodemo Icon=qirodemo Terminal=false \
              'Categories=Game;X-Demo;'; do
    grep -qxF "$line" "$desktop" || die "desktop entry lacks $line"
  done
  grep -q '^Comment=.' "$desktop" || die "desktop entry lacks a Comment"
  man=$(gzip -dc "$work/prefix/share/man/man6/qirodemo.6.gz") || die "manual page does not decompress"
  for section in NAME SYNOPSIS KEYS ENVIRONMENT 'EXIT STATUS' FILES; do
    grep -qx "\.SH \"\?$section\"\?" <<<"$man" || die "manual page lacks the section $section"
  done
  grep -q "qirodemo $version" <<<"$man" || die "manual page does not name version $version"
  man=$(gzip -dc "$work/prefix/share/man/man1/qirodemo-capture.1.gz") || die "capture's manual page does not decompress"
  for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' FILES; do
    grep -qx "\.SH \"\?$section\"\?" <<<"$man" || die "capture's manual page lacks the section $section"
  done
  grep -q "qirodemo $version" <<<"$man" || die "capture's manual page does not name version $version"
  # The AppStream entry: valid, naming the installed desktop entry (validate-tree
  # checks that it exists), with this version as a release.
  metainfo=$work/prefix/share/metainfo/$app_id.metainfo.xml
  appstreamcli validate-tree --no-net "$work/prefix" >"$work/appstream.log" 2>&1 ||
    die "appstreamcli validate-tree: $(cat "$work/appstream.log")"
  grep -qF "<release version=\"$version\"" "$metainfo" || die "the AppStream entry has no release $version"
  grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    die "the AppStream entry does not name the desktop entry $app_id.desktop"
  grep -qF "<project_license>MIT</project_license>" "$metainfo" || die "the AppStream entry does not name the licence"
  echo "ok: $(listing "$work/prefix" | wc -l) files and folders as expected, also staged under DESTDIR"
  ;;
options)
  launcher=$2/packaging/qirodemo version=$3
  usage="usage: qirodemo [--help | --version]"
  out=$("$launcher" --version 2>"$work/stderr")
  status=$?
  [ "$status" -eq 0 ] && [ "$out" = "qirodemo $version" ] && [ ! -s "$work/stderr" ] ||
    die "--version: status $status, output '$out', error '$(cat "$work/stderr")'"
  out=$("$launcher" --help 2>"$work/stderr")
  status=$?
  [ "$status" -eq 0 ] && [ "$(head -n1 <<<"$out")" = "$usage" ] && [ ! -s "$work/stderr" ] ||
    die "--help: status $status, output '$out', error '$(cat "$work/stderr")'"
  for k in Escape Space F11 Alt+Enter SDL12COMPAT_SYNC_TO_VBLANK; do
    grep -q "$k" <<<"$out" || die "--help does not mention $k"
  done
  # Refused without starting anything: no display is needed to answer them.
  for args in --bogus -h -v --Version help "--version --help" "--help extra" "" ; do
    read -r -a argv <<<"$args"
    [ ${#argv[@]} -eq 0 ] && argv=("")
    out=$(DISPLAY= "$launcher" "${argv[@]}" 2>"$work/stderr")
    status=$?
    [ "$status" -eq 64 ] || die "arguments '$args': status $status, not 64"
    [ -z "$out" ] || die "arguments '$args': unexpected standard output '$out'"
    [ "$(cat "$work/stderr")" = "$usage" ] || die "arguments '$args': standard error '$(cat "$work/stderr")'"
  done
  # Not installed, the launcher finds no data folder beside it: one line, status 2.
  DISPLAY= "$launcher" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 2 ] && [ ! -s "$work/stdout" ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -q "cannot enter the data folder" "$work/stderr" ||
    die "without its data folder: status $status, error '$(cat "$work/stderr")'"
  echo "ok: --version, --help, refused arguments with status 64, missing data folder with status 2"
  ;;
launcher)
  build=$2
  install_to "$build" "$work/prefix"
  before=$(listing "$work/prefix")
  mkdir "$work/elsewhere"
  start_xvfb 1280x1024  # room for the window three times as large (960 x 720)
  export SDL_AUDIODRIVER=dummy
  play "$work/prefix/bin/qirodemo" "$work/elsewhere" 960x720
  # The tree moved as a whole, reached through a symbolic link elsewhere, as
  # from a folder on PATH.
  mv "$work/prefix" "$work/moved"
  ln -s "$work/moved/bin/qirodemo" "$work/elsewhere/qd"
  play "$work/elsewhere/qd" / 960x720
  [ "$(listing "$work/moved")" = "$before" ] || die "running the demo changed the installed files"
  [ -z "$(ls -A "$work/elsewhere" | grep -v '^qd$')" ] || die "running the demo left files in the working folder"
  ;;
capture)
  build=$2
  install_to "$build" "$work/prefix"
  before=$(listing "$work/prefix")
  mkdir -p "$work/elsewhere/out"
  # A relative OUTPUT is taken from the folder the command was started in.
  (cd "$work/elsewhere" && "$work/prefix/bin/qirodemo-capture" --scale 1 out/short.mkv 12) \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || die "installed capture: status $status, error '$(cat "$work/stderr")'"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 "$work/elsewhere/out/short.mkv")
  [ "$frames" = "320,240,12" ] || die "installed capture wrote '$frames' (width, height, frames), not 320,240,12"
  [ "$(ls -A "$work/elsewhere/out")" = short.mkv ] || die "the capture left other files: $(ls -A "$work/elsewhere/out")"
  [ "$(listing "$work/prefix")" = "$before" ] || die "the capture changed the installed files"
  # Without ffmpeg on PATH: one line naming the package to install, status 2,
  # and no file.
  mkdir "$work/nobin"
  ln -s "$(command -v dirname)" "$(command -v readlink)" "$work/nobin/"
  (cd "$work/elsewhere" && PATH=$work/nobin "$work/prefix/bin/qirodemo-capture" none.webm) \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 2 ] && [ ! -s "$work/stdout" ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -q "apt-get install ffmpeg" "$work/stderr" ||
    die "without ffmpeg: status $status, output '$(cat "$work/stdout")', error '$(cat "$work/stderr")'"
  [ -z "$(ls -A "$work/elsewhere" | grep -v '^out$')" ] || die "without ffmpeg, files were left: $(ls -A "$work/elsewhere")"
  echo "ok: installed capture recorded from another folder; without ffmpeg one line and status 2"
  ;;
play)
  start_xvfb 1280x1024  # room for the window three times as large (960 x 720)
  export SDL_AUDIODRIVER=dummy
  play "$2" / 960x720
  ;;
*)
  die "unknown case $case_name"
  ;;
esac
