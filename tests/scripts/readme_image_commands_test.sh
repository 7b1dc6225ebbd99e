#!/usr/bin/env bash
# The README's torveld-image commands work as shown after scripts/run.sh: the
# programs they run are among what run.sh builds, and each command, run from
# the top of a tree whose build/ is the build under test, ends with 0 and
# makes what it says (the header listed, the picture, the screenshot file).
#
# Usage: readme_image_commands_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
fail() {
  echo "FAIL: $*"
  exit 1
}
readme=$source_dir/README.md
# The block that follows the words that introduce the tool's commands.
commands=$(awk '/^`torveld-image` makes and reads such files/ { found = 1 }
  found && /^```sh$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }' "$readme")
[ -n "$commands" ] || fail "the README shows no torveld-image commands"

# Every program they run is one that run.sh builds.
targets=$(grep -o -- '--target [^"]*' "$source_dir/scripts/run.sh" | head -1)
for program in $(grep -o 'build/bin/[A-Za-z_-]*' <<<"$commands" | sort -u); do
  grep -qw -- "$(basename "$program")" <<<"$targets" || fail "run.sh does not build $program ($targets)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build_dir" "$work/build"
count=0
while IFS= read -r line; do
  command=${line%%#*}
  [ -n "${command// /}" ] || continue
  count=$((count + 1))
  (cd "$work" && timeout -s KILL 30 bash -c "$command" >"$work/out" 2>"$work/err") ||
    fail "'$command' failed: $(head -c 300 "$work/err")"
  case $command in
    *" info "*) grep -q . "$work/out" || fail "'$command' printed nothing" ;;
    *" to-png "* | *" from-png "*) out=${command##* }; [ -s "$work/$out" ] || fail "'$command' made no $out" ;;
  esac
done <<<"$commands"
[ "$count" -ge 4 ] || fail "only $count commands found"
echo "the README's $count torveld-image commands work from the top of the tree"
