#!/usr/bin/env bash
# Each piece of work installs what it needs and no more: running the show
# installs none of the packages of the tests or of the web page; the tests
# and the web page add theirs. install-deps.sh says in one line what it
# installs, says nothing when everything is there, and shows apt-get's
# output when apt-get fails.
#
# Usage: install_deps_test.sh SOURCE_DIR
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
program_stub build/bin/torveld
program_stub build/bin/torveld_latency

# The packages apt-get was asked to install, one a line.
asked_for() {
  sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$calls" | tr ' ' '\n' | sort
}

# Packages that only the tests, the web page or the fuzzers need; the table
# below names these sets, expanded by eval.
# shellcheck disable=SC2034
tests_only="tmux xvfb xdotool imagemagick openbox xterm kitty valgrind lintian desktop-file-utils appstream"
web_only="emscripten python3-pil"
web_tests_only="chromium-headless-shell python3-websocket"
fuzz_only="clang libclang-rt-14-dev"
packaging_only="dpkg-dev file"
building="build-essential cmake ninja-build libpng-dev libgif-dev libsixel-dev libsdl2-dev scdoc"

# command | packages it must ask for | packages it must not ask for
while IFS='|' read -r command wanted unwanted; do
  [ -n "$command" ] || continue
  : >"$calls"
  read -r -a words <<<"$command"
  STUB_INSTALLED="" run_script out err "${words[@]}"
  [ "$status" = 0 ] || fail "$command: status $status: $(cat "$work/err")"
  asked_for >"$work/asked"
  for p in $(eval echo "$wanted"); do
    grep -qx -- "$p" "$work/asked" || fail "$command does not install $p"
  done
  for p in $(eval echo "$unwanted"); do
    ! grep -qx -- "$p" "$work/asked" || fail "$command installs $p, which it does not need"
  done
  [ "$(sort -u "$work/asked" | wc -l)" = "$(wc -l <"$work/asked")" ] || fail "$command names a package twice"
done <<'EOF'
install-deps.sh|$building|$tests_only $web_only $web_tests_only $fuzz_only $packaging_only
install-deps.sh --for=package|$building $packaging_only|$tests_only $web_only $web_tests_only $fuzz_only
install-deps.sh --for test|$building $packaging_only $tests_only|$web_only $web_tests_only $fuzz_only
install-deps.sh --for=web|$building $web_only|$tests_only $web_tests_only $fuzz_only $packaging_only
install-deps.sh --for=web-test|$web_tests_only|$tests_only $web_only $fuzz_only
install-deps.sh --fo=fuzz --for=package extra-package|$fuzz_only $packaging_only extra-package|$tests_only $web_only
install-deps.sh --for=bench|xvfb|kitty xterm valgrind emscripten $fuzz_only
run.sh --display=headless|$building|$tests_only $web_only $web_tests_only $fuzz_only $packaging_only
package.sh|$building $packaging_only|$tests_only $web_only $web_tests_only $fuzz_only
web.sh --build-only|$building $web_only|$tests_only $web_tests_only $fuzz_only
bench-latency.sh --quick|$building xvfb|kitty xterm valgrind emscripten $fuzz_only
EOF

# What it says: one line naming what it installs, through sudo when not root.
: >"$calls"
STUB_INSTALLED="cmake" run_script out err install-deps.sh
grep -qE '^install-deps.sh: installing [0-9]+ package\(s\) with apt-get through sudo: build-essential ' "$work/err" ||
  fail "no line saying what is installed: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "more than one line on a successful install: $(cat "$work/err")"
grep -q '^sudo apt-get install' "$calls" || fail "apt-get was not run through sudo"
! grep -qx cmake <(asked_for) || fail "an installed package was installed again"

# Everything there: nothing said, apt-get not run.
: >"$calls"
run_script out err install-deps.sh --for=test
[ "$status" = 0 ] && [ ! -s "$work/err" ] && [ ! -s "$work/out" ] || fail "with everything installed it said something"
! grep -q '^apt-get' "$calls" || fail "with everything installed apt-get ran"

# apt-get failing: status 1, apt-get's own message shown, and a line saying so.
STUB_INSTALLED="" STUB_APT_STATUS=100 run_script out err install-deps.sh
[ "$status" = 1 ] || fail "a failed apt-get gave status $status, not 1"
grep -qF "E: Unable to locate package (stand-in)" "$work/err" || fail "apt-get's output is not shown: $(cat "$work/err")"
grep -qF "install-deps.sh: failed (status 100): sudo apt-get update -qq" "$work/err" ||
  fail "no line names the failed command: $(cat "$work/err")"
: >"$calls"
STUB_INSTALLED="" STUB_APT_STATUS=100 run_script out err run.sh
[ "$status" = 1 ] || fail "run.sh went on after a failed install (status $status)"
! grep -q '^cmake' "$calls" || fail "run.sh built after a failed install"

finish "each piece of work installs what it needs and no more; one line when installing, none when all is there"
