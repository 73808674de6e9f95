#!/usr/bin/env bash
# wasm_match.sh <source folder> <native build folder>
#
# Compiles tools/gfxgen.cpp and tools/sndgen.cpp, each with the assets module
# (assets/*.cpp), with Emscripten's em++ (its own libc and libm), runs them
# under node into a temporary folder, and compares
# the SHA-256 of every file with the native build's gfx/, snd/ and icons/: the
# two must be byte-identical, file for file, with none missing or extra.
# Prints how long each generator took under node. Exits 77 (skipped) when
# em++ or node is missing.
set -euo pipefail
src=$1
build=$2
if ! command -v em++ >/dev/null || ! command -v node >/dev/null; then
  echo "em++ or node is missing: skipped"
  exit 77
fi
# Debian's em++ runs node scripts that need node-acorn from /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# With the web build's code generation options (SIMD, bulk memory).
# NODERAWFS: the program's files are the host's. SINGLE_FILE: the wasm is
# inside the .js, which node then never tries to fetch.
for tool in gfxgen sndgen; do
  em++ -std=c++20 -O2 -msimd128 -mbulk-memory -ffp-contract=off -sNODERAWFS=1 -sSINGLE_FILE=1 \
    -I"$src" -o "$work/$tool.js" "$src/tools/$tool.cpp" "$src"/assets/*.cpp
done

mkdir "$work/gfx" "$work/snd" "$work/icons"
run() {
  local start end
  start=$(date +%s%N)
  node "$@"
  end=$(date +%s%N)
  echo "node $(basename "$1" .js) ${*:2}: $(((end - start) / 1000000)) ms"
}
run "$work/gfxgen.js" "$work/gfx"
run "$work/gfxgen.js" --icons "$work/icons"
run "$work/sndgen.js" "$work/snd"

status=0
for dir in gfx snd icons; do
  (cd "$build/$dir" && sha256sum -- *) >"$work/$dir.native"
  (cd "$work/$dir" && sha256sum -- *) >"$work/$dir.wasm"
  if ! diff -u --label "native $dir/" --label "wasm $dir/" "$work/$dir.native" "$work/$dir.wasm"; then
    status=1
  else
    echo "$dir/: $(wc -l <"$work/$dir.native") files identical"
  fi
done
exit $status
