# Sourced by the shell tests: waits up to $1 seconds for the command after it
# to succeed, trying every tenth of a second.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
