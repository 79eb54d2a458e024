#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite in parallel: one
# process per gtest suite, plus the whole-program checks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRIM_TEST_BUILD_DIR:-$root/build-test}"
bash "$root/scripts/setup.sh"
# Clang: it compiles the sanitized batches in well under half of GCC's time.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBRIM_SANITIZE=ON -DBRIM_TESTS=ON \
  -DBRIM_BENCH=ON -DBRIM_FAST_BUILD=ON -DBRIM_SHARED_LIBS=ON -DBRIM_WERROR=ON >/dev/null
cmake --build "$build"
jobs="$(nproc)"
cd "$build"
rm -rf test-results
mkdir -p test-results
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee test-results/ctest.log \
  || status=$?
cmake -DDIR="$build/test-results" -P "$root/cmake/BrimTestReport.cmake"
# A failed test's own output lies far up a long log: repeat its end here.
if [ "$status" -ne 0 ]; then
  awk -f "$root/scripts/failed-output.awk" test-results/ctest.log
fi
exit "$status"
