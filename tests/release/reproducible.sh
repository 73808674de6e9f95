#!/usr/bin/env bash
# The release's zips and its comparison, on small trees made here:
# - tools/pack-zip makes the same bytes from the same names and contents,
#   whatever the files' dates, the order they were made in, the umask, the
#   time zone and the locale, and dates every entry SOURCE_DATE_EPOCH (UTC);
# - tools/release-diff says nothing for two equal release folders, and names
#   the file and the member that differ, and how, inside a zip and inside a
#   Debian package's tar member.
#   reproducible.sh TOOLS_DIR
set -uo pipefail
tools=$1
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() { echo "FAIL: $*" >&2; exit 1; }
export SOURCE_DATE_EPOCH=1797184539  # 2026-12-13 17:55:39 UTC

# make_tree DIR ORDER: the same files, made in the order given (forward or
# backward), under the caller's umask, with today's dates.
make_tree() {
  local dir=$1 order=$2 names=(b.txt a/prog a/data.bin c/d/e.txt)
  [ "$order" = backward ] && names=(c/d/e.txt a/data.bin a/prog b.txt)
  for name in "${names[@]}"; do
    mkdir -p "$dir/site/$(dirname "$name")"
    printf 'contents of %s\n' "$name" >"$dir/site/$name"
  done
  chmod u+x "$dir/site/a/prog"
}

mkdir "$work/one" "$work/two"
(umask 022 && make_tree "$work/one" forward) || die "making the first tree"
sleep 1
(umask 077 && make_tree "$work/two" backward) || die "making the second tree"
touch -d '2001-02-03 04:05:06' "$work/two/site/b.txt"
(cd "$work/one" && umask 022 && TZ=UTC LC_ALL=C "$tools/pack-zip" "$work/one.zip" . site) ||
  die "pack-zip failed"
(cd "$work/two" && umask 077 && TZ=Pacific/Chatham LC_ALL=C.UTF-8 "$tools/pack-zip" "$work/two.zip" . site) ||
  die "pack-zip failed"
cmp -s "$work/one.zip" "$work/two.zip" ||
  die "two packings of the same files differ: $(cmp "$work/one.zip" "$work/two.zip")"
listing=$(TZ=UTC zipinfo "$work/one.zip" | sed -n 's/^\([-drwx]*\) .* \(26-Dec-13 17:55\) \(.*\)$/\1 \2 \3/p')
expected="drwxr-xr-x 26-Dec-13 17:55 site/
drwxr-xr-x 26-Dec-13 17:55 site/a/
-rw-r--r-- 26-Dec-13 17:55 site/a/data.bin
-rwxr-xr-x 26-Dec-13 17:55 site/a/prog
-rw-r--r-- 26-Dec-13 17:55 site/b.txt
drwxr-xr-x 26-Dec-13 17:55 site/c/
drwxr-xr-x 26-Dec-13 17:55 site/c/d/
-rw-r--r-- 26-Dec-13 17:55 site/c/d/e.txt"
[ "$listing" = "$expected" ] || die "the zip's entries are
$listing
not
$expected"
echo "ok: pack-zip: the same bytes from the same files, entries in order, dated SOURCE_DATE_EPOCH, 644/755"

# ---- release-diff
mkdir -p "$work/first" "$work/second"
cp "$work/one.zip" "$work/first/web.zip"
cp "$work/one.zip" "$work/second/web.zip"
echo "sums" >"$work/first/SHA256SUMS"
echo "other sums" >"$work/second/SHA256SUMS"
out=$("$tools/release-diff" "$work/first" "$work/second") || die "equal folders compared unequal: $out"
[ -z "$out" ] || die "equal folders: '$out'"
# A changed file inside the zip, and a video-like file that differs at byte 3.
printf 'changed\n' >"$work/two/site/c/d/e.txt"
(cd "$work/two" && "$tools/pack-zip" "$work/second/web.zip" . site) || die "pack-zip failed"
printf 'abcdef' >"$work/first/video.webm"
printf 'abcXef' >"$work/second/video.webm"
# A Debian package whose data.tar.gz holds a folder with other permissions.
for side in first second; do
  rm -rf "$work/deb" && mkdir -p "$work/deb/usr/bin" && printf '2.0\n' >"$work/deb-binary"
  [ $side = second ] && chmod 700 "$work/deb/usr/bin" || chmod 755 "$work/deb/usr/bin"
  tar --sort=name --mtime=@$SOURCE_DATE_EPOCH --owner=0 --group=0 -czf "$work/data.tar.gz" -C "$work/deb" ./usr
  (cd "$work" && rm -f "$side/pkg.deb" && cp deb-binary debian-binary &&
    ar qcD "$side/pkg.deb" debian-binary data.tar.gz) || die "making a package"
done
out=$("$tools/release-diff" "$work/first" "$work/second")
status=$?
[ $status -eq 1 ] || die "differing folders: status $status"
expected="pkg.deb: differs
  data.tar.gz: differs
    ./usr/bin: mode 0o755 / 0o700
video.webm: differs (from byte 3)
web.zip: differs
  site/c/d/e.txt: differs (22 and 8 bytes, from byte 1)"
[ "$out" = "$expected" ] || die "release-diff says
$out
not
$expected"
echo "ok: release-diff names each file and member that differs, and how"
