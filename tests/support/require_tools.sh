# Sourced by the tests that need programs the machine may lack.
#
# require_tools TOOL...: exits 77, which CTest counts as skipped, with a line
# naming the first TOOL that is not on the PATH.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}
