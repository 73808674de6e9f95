#!/usr/bin/env bash
# The variable the launchers set for sdl12-compat, unset, preset and
# preset empty: unless a value is already there (even an empty one), the
# launcher's own is given; a preset value always wins. The launchers start a
# stand-in program that prints its environment, so no display is needed:
#   environment.sh BUILD SOURCE
# checks the installed `qirodemo` command (BUILD installed into a temporary
# prefix) and ./run of SOURCE (copied beside stand-ins for what it calls
# before it starts the launcher, its install staging that same prefix).
set -uo pipefail
build=$1 source_dir=$2
source "$(dirname "$0")/../xvfb.sh"

stand_in() {  # stand_in FILE: a program that prints its environment
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\nexec env\n' >"$1" && chmod +x "$1"
}

# The installed command, its program replaced.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  die "cmake --install failed: $(cat "$work/install.log")"
[ -x "$work/prefix/libexec/qirodemo/qirodemo" ] || die "no program at libexec/qirodemo/qirodemo"
stand_in "$work/prefix/libexec/qirodemo/qirodemo"

# ./run, with its dependency check and its build as stand-ins that do
# nothing, and its install (cmake --install BUILD --prefix DIR) copying the
# prefix above.
mkdir -p "$work/source/tools" "$work/bin"
cp "$source_dir/run" "$work/source/run"
printf '#!/bin/sh\nexit 0\n' >"$work/source/tools/install-deps"
cat >"$work/bin/cmake" <<STAND_IN
#!/bin/sh
[ "\$1" = --install ] || exit 0
mkdir -p "\$4" && cp -R "$work/prefix/." "\$4"
STAND_IN
chmod +x "$work/source/tools/install-deps" "$work/bin/cmake"

launchers=("$work/prefix/bin/qirodemo" "$work/source/run")
# variable, the launchers' value, a value a user might set
table=(
  "SDL12COMPAT_SYNC_TO_VBLANK 1 0"
)
unset_all=()
for row in "${table[@]}"; do
  read -r name _ <<<"$row"
  unset_all+=(-u "$name")
done

checked=0
for launcher in "${launchers[@]}"; do
  for row in "${table[@]}"; do
    read -r name _ preset <<<"$row"
    for state in unset preset empty; do
      case $state in
        unset) setting=() ;;
        preset) setting=("$name=$preset") ;;
        empty) setting=("$name=") ;;
      esac
      seen=$(cd / && env "${unset_all[@]}" PATH="$work/bin:$PATH" "${setting[@]}" "$launcher" 2>"$work/stderr") ||
        die "$launcher with $name $state: status $?, standard error: $(cat "$work/stderr")"
      # Every variable: the one under test as set here, the others the launcher's.
      for other in "${table[@]}"; do
        read -r other_name default other_preset <<<"$other"
        expected="$other_name=$default"
        if [ "$other_name" = "$name" ]; then
          case $state in
            preset) expected="$name=$other_preset" ;;
            empty) expected="$name=" ;;
          esac
        fi
        got=$(grep "^$other_name=" <<<"$seen")
        [ "$got" = "$expected" ] ||
          die "$launcher with $name $state: the program got '${got:-nothing}', not '$expected'"
      done
      checked=$((checked + 1))
    done
  done
done
echo "ok: ${#launchers[@]} launchers, ${#table[@]} variables each unset, preset and preset empty ($checked runs)"
