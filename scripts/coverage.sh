#!/usr/bin/env bash
# Measures the line coverage of src/ by the test suite: the coverage build
# (gcc's --coverage, preset coverage, in build-coverage/), every test but the
# out-of-memory sweeps (an instrumented program writes its profile as it
# exits, which allocates and may speak on standard error, so their exact
# checks do not hold there; they run in the normal build), then gcov over every
# object of src/. Prints one line per folder of src/ and the total. Needs only
# gcc's gcov (no gcovr or lcov).
#
#   scripts/coverage.sh [-h|--help] [-- CTEST_ARGUMENT...]
#
# CTEST_ARGUMENT... after "--" go to ctest, after the preset's own (for
# example "-- -R Screen" to measure what the screen's tests cover). It says in
# one line what it does; the build's output is shown only when it fails
# (status 1). Failing tests are told, and the coverage counts what ran.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

read_only_help "$@"
build=$root/build-coverage
cd "$root"
say "building the coverage build in build-coverage/"
quietly cmake --preset coverage
quietly cmake --build --preset coverage -j "$(build_jobs)"
find "$build" -name '*.gcda' -delete
say "running the tests under coverage"
ctest --preset coverage -j "$(build_jobs)" "${arguments[@]}" >"$build/ctest.log" 2>&1 ||
  say "some tests failed (see build-coverage/ctest.log); the coverage below counts what ran"

# gcov's JSON for every object built from src/, then each line of each source
# file under src/ counted once (a header's line is covered when any object
# that includes it ran it).
out=$build/gcov
rm -rf "$out" && mkdir -p "$out"
find "$build/src" -name '*.gcda' -print0 |
    (cd "$out" && xargs -0 -n 50 gcov --json-format --preserve-paths >/dev/null 2>&1 || true)
python3 - "$root/src" "$out" <<'PY'
import gzip, json, os, sys
src, out = os.path.realpath(sys.argv[1]), sys.argv[2]
lines = {}
for name in os.listdir(out):
    if not name.endswith('.gcov.json.gz'):
        continue
    with gzip.open(os.path.join(out, name)) as f:
        data = json.load(f)
    base = data.get('current_working_directory', '')
    for entry in data['files']:
        path = os.path.realpath(os.path.join(base, entry['file']))
        if not path.startswith(src + os.sep):
            continue
        seen = lines.setdefault(path, {})
        for line in entry['lines']:
            number = line['line_number']
            seen[number] = seen.get(number, False) or line['count'] > 0
folders = {}
for path, seen in lines.items():
    folder = os.path.relpath(os.path.dirname(path), os.path.dirname(src))
    covered, total = folders.get(folder, (0, 0))
    folders[folder] = (covered + sum(seen.values()), total + len(seen))
all_covered = sum(c for c, _ in folders.values())
all_lines = sum(t for _, t in folders.values())
for folder in sorted(folders):
    covered, total = folders[folder]
    print(f'{folder:32} {covered:6} of {total:6} lines  {100 * covered / total:5.1f} %')
print(f'{"src/ in all":32} {all_covered:6} of {all_lines:6} lines  {100 * all_covered / all_lines:5.1f} %')
PY
