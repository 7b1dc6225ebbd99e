#!/usr/bin/env bash
# A word of the command line with control characters (an escape sequence, a
# bell, a C1 control) is never written raw in a script's messages, which show
# it with each control character as \xHH; the rest of the word, UTF-8 text
# included, stays as it is.
#
# Usage: control_bytes_test.sh SOURCE_DIR
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
program_stub build/bin/torveld

# script | argument (printf format) | the message it gives, made visible
while IFS='|' read -r script format message; do
  [ -n "$script" ] || continue
  # shellcheck disable=SC2059
  argument=$(printf -- "$format")
  run_script out err "$script" "$argument"
  grep -qF -- "$message" "$work/err" ||
    fail "$script $format: no '$message' in: $(cat -v "$work/err")"
  ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' "$work/err" ||
    fail "$script $format: a control character was written raw: $(cat -v "$work/err")"
done <<'ROWS'
run.sh|--display=\033]0;title\007é|starting the show: build/bin/torveld --display=\x1b]0;title\x07é
run.sh|--x\302\233y|starting the show: build/bin/torveld --x\xc2\x9by
test.sh|\033[31mred|unexpected argument '\x1b[31mred'
package.sh|--\033[2J|unrecognized option '--\x1b[2J'
install-deps.sh|--for=\033[5m|unknown --for '\x1b[5m'
fuzz.sh|1\033c|not '1\x1bc'
ROWS
finish "control characters of the command line are shown as \\xHH in every message that names them"
