# shellcheck shell=sh
# One step of the stand-in project: step.sh build|pass|test|skip PRESET.
case $1 in
  build)
    case " ${FIXTURE_BREAK:-} " in
      *" $2 "*) echo "step.sh: the $2 build broken on purpose" >&2; exit 1 ;;
    esac
    ;;
  pass) echo "step.sh: a passing test's output" ;;
  test)
    case " ${FIXTURE_FAIL:-} " in
      *" $2 "*)
        echo "step.sh: the unsteady test failed in the $2 build" >&2
        # As GoogleTest names a failed case of a suite.
        echo "[  FAILED  ] Unsteady.InThe_$2 (1 ms)"
        exit 1
        ;;
    esac
    ;;
  skip)
    [ -n "${FIXTURE_NO_SKIP:-}" ] && exit 0
    echo "step.sh: the skipping test skipped in the $2 build" >&2
    exit 77
    ;;
esac
exit 0
