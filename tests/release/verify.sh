#!/usr/bin/env bash
# `./run release --verify` on a scratch repository whose builds are stand-ins
# (a few lines of shell each, committed with it, so that the source archive
# holds them too): the real tools/release, pack-zip and release-diff make the
# release, rebuild it from its source archive elsewhere and compare.
# - stand-ins that write the same bytes wherever and whenever they run: the
#   release is verified and lands in build/release/;
# - a package stand-in that writes its folder and the umask into a member
#   of its archive: the release fails, names the package and the member,
#   leaves build/release/ as it was and both builds in build/release-verify/.
#   verify.sh TOOLS_DIR
set -uo pipefail
tools=$1
for program in git python3 tar ar; do
  command -v $program >/dev/null || { echo "skipped: no $program"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
die() { echo "FAIL: $*" >&2; exit 1; }
export GIT_CEILING_DIRECTORIES=$work
unset SOURCE_DATE_EPOCH

# scratch REPO DEB_LINE: a repository with the release tools and stand-ins
# for the builds; DEB_LINE writes the package's one member, data.tar, from
# the folder stage/.
scratch() {
  local repo=$1 deb_line=$2
  mkdir -p "$repo/tools" "$repo/tests/release" "$repo/web" "$repo/docs" "$repo/packaging" "$repo/bin"
  cp "$tools/release" "$tools/pack-zip" "$tools/release-diff" "$repo/tools/"
  printf '$Format:%%ct$\n' >"$repo/packaging/source-date-epoch"
  echo "packaging/source-date-epoch export-subst" >"$repo/.gitattributes"
  echo "build/" >"$repo/.gitignore"
  echo "licence" >"$repo/LICENSE"
  echo "hosting" >"$repo/web/HOSTING.txt"
  for png in balls scroller logo; do echo "$png" >"$repo/docs/$png.png"; done
  printf '#!/bin/sh\nexit 0\n' >"$repo/tools/install-deps"
  printf '#!/bin/sh\nexit 0\n' >"$repo/tests/release/check"
  # The names, as the package build's configure writes them.
  cat >"$repo/bin/cmake" <<'EOF'
#!/bin/sh
mkdir -p build/package
cat >build/package/release.env <<'END'
QIRO_RELEASE_VERSION=9.9.9
QIRO_RELEASE_DEB=qirodemo_9.9.9_amd64.deb
QIRO_RELEASE_WEB_FOLDER=qirodemo-web-9.9.9
QIRO_RELEASE_WEB_ZIP=qirodemo-web-9.9.9.zip
QIRO_RELEASE_VIDEO=qirodemo-9.9.9.webm
QIRO_RELEASE_WINDOWS_ZIP=qirodemo-windows-x64-9.9.9.zip
QIRO_RELEASE_SOURCE_FOLDER=qirodemo-9.9.9
QIRO_RELEASE_SOURCE=qirodemo-9.9.9.tar.gz
END
EOF
  cat >"$repo/run" <<EOF
#!/bin/sh
set -e
cd "\$(dirname "\$0")"
case "\$1" in
  release) shift; exec tools/release "\$@" ;;
  package)
    rm -rf build/stage && mkdir -p build/stage build/package && echo program >build/stage/program
    $deb_line
    (cd build && rm -f package/qirodemo_9.9.9_amd64.deb && ar qcD package/qirodemo_9.9.9_amd64.deb data.tar)
    cp capture build/package/qirodemo-capture ;;
  windows)
    mkdir -p build/windows/zip && echo exe >build/windows/zip/qirodemo.exe
    tools/pack-zip build/windows/qirodemo-windows-x64-9.9.9.zip build/windows/zip ;;
esac
EOF
  printf '#!/bin/sh\nmkdir -p build/web && echo page >build/web/index.html\n' >"$repo/web/build"
  printf '#!/bin/sh\necho video >"$1"\n' >"$repo/capture"
  chmod +x "$repo/run" "$repo/capture" "$repo/web/build" "$repo/tools/install-deps" "$repo/tests/release/check" "$repo/bin/cmake"
  git -C "$repo" init -q && git -C "$repo" add -A &&
    git -C "$repo" -c user.name=test -c user.email=test@example.org commit -qm scratch ||
    die "git init failed"
}

# The same bytes from anywhere: verified, and the release in build/release/.
tar_same='tar --sort=name --mtime=@$SOURCE_DATE_EPOCH --owner=0 --group=0 --numeric-owner --mode=go-w,a+rX -cf build/data.tar -C build/stage .'
scratch "$work/same" "$tar_same"
(cd "$work/same" && PATH=$work/same/bin:$PATH ./run release --verify) >"$work/same.log" 2>&1 ||
  die "a reproducible release did not verify: $(tail -n 20 "$work/same.log")"
grep -q "verified: a second build elsewhere made the same bytes" "$work/same.log" ||
  die "the verified release does not say so: $(tail -n 20 "$work/same.log")"
[ "$(ls "$work/same/build/release" | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS qirodemo-9.9.9.tar.gz qirodemo-9.9.9.webm qirodemo-web-9.9.9.zip qirodemo-windows-x64-9.9.9.zip qirodemo_9.9.9_amd64.deb " ] ||
  die "build/release/ holds $(ls "$work/same/build/release")"
[ ! -e "$work/same/build/release-verify" ] || die "a verified release left build/release-verify/"
echo "ok: a reproducible release is verified and lands in build/release/"

# A package that holds its build folder and umask: named, and nothing moved.
tar_leaky='pwd >build/stage/built-in && umask >>build/stage/built-in && '"$tar_same"
scratch "$work/leaky" "$tar_leaky"
mkdir -p "$work/leaky/build/release" && echo older >"$work/leaky/build/release/marker"
(cd "$work/leaky" && PATH=$work/leaky/bin:$PATH ./run release --verify) >"$work/leaky.log" 2>&1
status=$?
[ $status -eq 1 ] || die "a release that differs: status $status: $(tail -n 20 "$work/leaky.log")"
grep -qx "qirodemo_9.9.9_amd64.deb: differs" "$work/leaky.log" &&
  grep -qx "  data.tar: differs" "$work/leaky.log" &&
  grep -q "^    ./built-in: differs" "$work/leaky.log" ||
  die "the differing package and member are not named: $(tail -n 20 "$work/leaky.log")"
grep -q "release: FAILED at: verify: the second build differs" "$work/leaky.log" ||
  die "the failure does not say where: $(tail -n 5 "$work/leaky.log")"
[ "$(ls -A "$work/leaky/build/release")" = marker ] || die "build/release/ was changed"
[ -f "$work/leaky/build/release-verify/first/qirodemo_9.9.9_amd64.deb" ] &&
  [ -f "$work/leaky/build/release-verify/second/qirodemo_9.9.9_amd64.deb" ] ||
  die "the two builds are not left in build/release-verify/"
echo "ok: a release whose package holds its folder fails, naming the package and the member"
