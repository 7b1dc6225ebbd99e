#!/usr/bin/env bash
# The scripts take the option forms the program takes (--name=VALUE, --name
# VALUE, any unambiguous start of a name, -- ends the options): run.sh and
# bench-latency.sh pass their words on unchanged, web.sh reads --port in
# every form and serves on that port, and refuses a port that is none.
#
# Usage: options_test.sh SOURCE_DIR [serving]
#
# With "serving", only web.sh serving on the port it is given, which needs
# /usr/bin/python3: exits 77 (skipped) without it. Without, everything else.
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
program_stub build/bin/torveld
program_stub build/bin/torveld_latency

if [ "${2:-}" = serving ]; then
  # web.sh --port N serves on port N: the server answers there.
  if [ ! -x /usr/bin/python3 ]; then
    echo "SKIP: /usr/bin/python3 is not installed (scripts/install-deps.sh --for=web installs it)"
    exit 77
  fi
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$tree/build-web/site"
  echo "the page" >"$tree/build-web/site/index.html"
  "$tree/scripts/web.sh" --port "$port" </dev/null >"$work/serve.out" 2>"$work/serve.err" &
  server=$!
  answer=
  for _ in $(seq 100); do
    if answer=$(/usr/bin/python3 -c "import urllib.request; print(urllib.request.urlopen('http://127.0.0.1:$port/').read().decode().strip())" 2>/dev/null); then
      break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  [ "$answer" = "the page" ] || fail "web.sh --port $port: no page served there: $(cat "$work/serve.err")"
  grep -qF "web.sh: serving http://127.0.0.1:$port/" "$work/serve.err" || fail "web.sh did not say where it serves"

  finish "web.sh --port N serves on port N"
  exit 0
fi

# The words the stand-in program got, after the line that names it.
words_given() {
  sed -n "\|^build/bin/$1 in |,\$p" "$calls" | tail -n +2 | tr '\n' ' ' | sed 's/ $//'
}

# script | its arguments | the words the program gets
while IFS='|' read -r script arguments expected; do
  [ -n "$script" ] || continue
  : >"$calls"
  read -r -a words <<<"$arguments"
  run_script out err "$script" "${words[@]}"
  program=torveld
  [ "$script" = bench-latency.sh ] && program=torveld_latency
  [ "$status" = 0 ] || fail "$script $arguments: status $status: $(cat "$work/err")"
  got=$(words_given "$program")
  [ "$got" = "$expected" ] || fail "$script $arguments: the program got '$got', not '$expected'"
done <<'EOF'
run.sh|--record DIR --display headless|--record DIR --display headless
run.sh|--disp=headless --record=DIR|--disp=headless --record=DIR
run.sh|-- --help|--help
run.sh|--display=headless -- --version|--display=headless --version
run.sh||
bench-latency.sh|--display terminal --quick|--display terminal --quick
bench-latency.sh|-- --help|--help
EOF

# The show runs in the folder run.sh was started from, and run.sh said what it
# did, one line a step, on standard error only.
: >"$calls"
run_script out err run.sh --display=headless
grep -qx "build/bin/torveld in $work" "$calls" || fail "the show did not run in the caller's folder: $(head -n 1 "$calls")"
for line in "building the show in build/" "starting the show: build/bin/torveld --display=headless"; do
  grep -qF "run.sh: $line" "$work/err" || fail "run.sh did not say '$line': $(cat "$work/err")"
done
[ ! -s "$work/out" ] || fail "run.sh wrote on standard output: $(cat "$work/out")"

# web.sh: --port in every form reaches the build-only path; a bad port is
# refused before anything is built.
for arguments in "--port 8101 --build-only" "--port=8101 --build-only" "--po=8101 --build" "--build-only"; do
  read -r -a words <<<"$arguments"
  run_script out err web.sh "${words[@]}"
  [ "$status" = 0 ] || fail "web.sh $arguments: status $status: $(cat "$work/err")"
  grep -qF "web.sh: built build-web/site/" "$work/err" || fail "web.sh $arguments did not build: $(cat "$work/err")"
done
for arguments in "--port" "--port=0" "--port 65536" "--port=80x" "--port=-1" "--build-only extra"; do
  : >"$calls"
  read -r -a words <<<"$arguments"
  run_script out err web.sh "${words[@]}"
  [ "$status" = 2 ] || fail "web.sh $arguments: status $status, not 2"
  ! grep -q "^cmake" "$calls" || fail "web.sh $arguments built before refusing it"
done

finish "run.sh and bench-latency.sh pass their words on, -- included; web.sh takes --port N, --port=N and --po=N"
