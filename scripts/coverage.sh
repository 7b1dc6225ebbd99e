#!/usr/bin/env bash
# Measures the line coverage of src/ by the normal test suite: a build with
# gcc's --coverage in build-coverage/, every test of ctest, then gcov over
# every object of src/. Prints one line per folder of src/ and the total.
# Needs only gcc's gcov (no gcovr or lcov).
#
# Usage: scripts/coverage.sh [CTEST_ARGUMENT...]
# Without arguments every test runs but the out-of-memory sweeps (-LE oom):
# an instrumented program writes its profile as it exits, which allocates and
# may speak on standard error, so the sweeps' exact checks do not hold there;
# they run in the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-coverage
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVELD_BENCH=OFF \
    -DCMAKE_C_FLAGS=--coverage -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage \
    -DCMAKE_SHARED_LINKER_FLAGS=--coverage -DCMAKE_MODULE_LINKER_FLAGS=--coverage >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
find "$build" -name '*.gcda' -delete
[ "$#" -gt 0 ] || set -- -LE oom
ctest --test-dir "$build" -j "$jobs" "$@" >"$build/ctest.log" 2>&1 || {
    echo "some tests failed (see $build/ctest.log); the coverage below counts what ran"
}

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
