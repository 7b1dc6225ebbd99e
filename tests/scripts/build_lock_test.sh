#!/usr/bin/env bash
# Two scripts/run.sh started at once build one after the other, never both
# at once in build/ (where the archiver and the linker would race): the
# second waits for the first's lock on the folder and says so. The show each
# one starts holds no lock, so that a show left running blocks no build.
#
# Usage: build_lock_test.sh SOURCE_DIR
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
order=$work/order
# A build that takes a while, and says when it starts and ends.
stub cmake "echo \"start \$PPID\" >>'$order'; sleep 0.5; echo \"end \$PPID\" >>'$order'"
mkdir -p "$tree/build/bin"
cat >"$tree/build/bin/torveld" <<EOF_SHOW
#!/usr/bin/env bash
if ls -l /proc/\$\$/fd | grep -qF "$tree/build/.build-lock"; then echo "show: holds the lock" >>"$calls"
else echo "show: holds no lock" >>"$calls"; fi
EOF_SHOW
chmod +x "$tree/build/bin/torveld"

(cd "$work" && exec "$tree/scripts/run.sh" --display=headless </dev/null >"$work/out1" 2>"$work/err1") & first=$!
(cd "$work" && exec "$tree/scripts/run.sh" --display=headless </dev/null >"$work/out2" 2>"$work/err2") & second=$!
wait "$first" || fail "the first run.sh ended with status $?: $(cat "$work/err1")"
wait "$second" || fail "the second run.sh ended with status $?: $(cat "$work/err2")"

# Each run.sh runs cmake twice (configure, build): the four must never overlap.
overlaps=$(awk '/^start/ { if (open) bad++; open = 1 } /^end/ { open = 0 } END { print bad + 0 }' "$order")
[ "$overlaps" = 0 ] || fail "two builds ran at once: $(paste -sd ' ' "$order")"
[ "$(grep -c '^start' "$order")" = 4 ] || fail "not every build ran: $(paste -sd ' ' "$order")"
cat "$work/err1" "$work/err2" | grep -qF "run.sh: waiting for another script that builds in build/" ||
  fail "the run.sh that waited did not say so: $(cat "$work/err1" "$work/err2")"
[ "$(grep -c '^show: holds no lock$' "$calls")" = 2 ] || fail "a show held the build folder's lock: $(grep '^show:' "$calls")"
finish "two run.sh at once build one after the other, the second saying it waits; the shows hold no lock"
