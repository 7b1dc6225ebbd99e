#!/usr/bin/env bash
# Every script answers -h, --help and any start of --help with its help on
# standard output and status 0, before it installs or builds anything; one
# whose options are all its own refuses an unknown option with status 2 and
# a message that names it, doing nothing either.
#
# Usage: help_test.sh SOURCE_DIR
# shellcheck source=script_fixture.sh
source "$(dirname "$0")/script_fixture.sh"
# Here every command a script could run fails, so that one run by mistake
# shows in the log.
for tool in cmake ctest cpack apt-get dpkg-query emcc; do stub "$tool" 'exit 99'; done

checked=()
for path in "$tree"/scripts/*.sh; do
  script=$(basename "$path")
  [ "$script" = common.sh ] && continue
  checked+=("$script")
  run_script help.out help.err "$script" --help
  [ "$status" = 0 ] || fail "$script --help: status $status: $(cat "$work/help.err")"
  [ ! -s "$work/help.err" ] || fail "$script --help wrote on standard error: $(cat "$work/help.err")"
  grep -qF "scripts/$script" "$work/help.out" || fail "$script --help shows no usage line naming scripts/$script"
  ! grep -q '^#' "$work/help.out" || fail "$script --help shows comment signs"
  for form in -h --he; do
    run_script form.out form.err "$script" "$form"
    [ "$status" = 0 ] && cmp -s "$work/help.out" "$work/form.out" || fail "$script $form is not --help (status $status)"
  done
  # run.sh and bench-latency.sh pass every other option on.
  case $script in
    run.sh|bench-latency.sh) ;;
    *)
      run_script bad.out bad.err "$script" --no-such-option
      [ "$status" = 2 ] || fail "$script --no-such-option: status $status, not 2"
      grep -qF -- "--no-such-option" "$work/bad.err" || fail "$script names no refused option: $(cat "$work/bad.err")"
      grep -qF -- "--help" "$work/bad.err" || fail "$script does not point to --help: $(cat "$work/bad.err")"
      ;;
  esac
  if [ -s "$calls" ]; then
    fail "$script ran commands on --help or a refused option, first: $(head -n 3 "$calls" | tr '\n' ';')"
    : >"$calls"
  fi
done
finish "${#checked[@]} scripts answer -h, --he and --help, and refuse unknown options: ${checked[*]}"
