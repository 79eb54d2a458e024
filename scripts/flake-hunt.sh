#!/usr/bin/env bash
# Runs chosen test batches again and again under load and reports every
# failure with its case and output, to find tests that fail only now and then.
#
#   bash scripts/flake-hunt.sh [-n RUNS] [-m pinned|full|both] [-c CORES] [-b BUILD] [-o OUT] [-s] [REGEX]
#
# pinned: CI's two cores (taskset -c 0,1) with a busy process on the same
#         cores, ctest -j 2; -c takes another pair (2,3), so that hunts on
#         separate pairs can run side by side, each as loaded as CI;
# full:   every core at once, ctest -j $(nproc), no pinning.
# -s:     the cases of each batch run in another order each run (gtest's
#         shuffle, seeded with the run number), to find cases that pass only
#         after the one before them.
# REGEX is a ctest -R expression; the default takes every window batch.
# A run goes on after a failure: every failure of every run is reported.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=10
modes=both
build="${BRIM_TEST_BUILD_DIR:-$root/build-test}"
out=""
shuffle=0
cores=0,1
while getopts "n:m:c:b:o:sh" opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    m) modes="$OPTARG" ;;
    c) cores="$OPTARG" ;;
    b) build="$OPTARG" ;;
    o) out="$OPTARG" ;;
    s) shuffle=1 ;;
    *) sed -n '2,17p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
regex="${1:-^app\.|UnderX}"
case "$modes" in
  pinned | full) ;;
  both) modes="pinned full" ;;
  *) echo "flake-hunt: unknown mode $modes" >&2; exit 2 ;;
esac
[ -f "$build/CTestTestfile.cmake" ] || { echo "flake-hunt: no test build in $build" >&2; exit 2; }
out="${out:-$build/flake-hunt/$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$out"
batches=$(cd "$build" && ctest -N -R "$regex" | grep -c 'Test *#')
[ "$batches" -gt 0 ] || { echo "flake-hunt: no batch matches $regex" >&2; exit 2; }
echo "flake-hunt: $batches batches matching '$regex', $runs runs each way ($modes), logs in $out"

busy=()
stop_busy() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done
  busy=()
}
trap stop_busy EXIT

summary="$out/summary.tsv"
printf 'mode\trun\tbatch\tcase\n' >"$summary"
for mode in $modes; do
  for ((i = 1; i <= runs; i++)); do
    log="$out/$mode-$i.log"
    start=$(date +%s)
    if [ "$shuffle" = 1 ]; then
      export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$i"
    fi
    if [ "$mode" = pinned ]; then
      taskset -c "$cores" sh -c 'while :; do :; done' &
      busy+=($!)
      (cd "$build" && QT_QPA_PLATFORM=offscreen taskset -c "$cores" ctest -R "$regex" -j 2 --timeout 600 \
        --output-on-failure) >"$log" 2>&1
      stop_busy
    else
      (cd "$build" && QT_QPA_PLATFORM=offscreen ctest -R "$regex" -j "$(nproc)" --timeout 600 \
        --output-on-failure) >"$log" 2>&1
    fi
    # The batches that failed, then the gtest cases inside each one's output.
    failed=$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p')
    if [ -n "$failed" ]; then
      awk -f "$root/scripts/failed-output.awk" "$log" >"$out/$mode-$i.failures.txt"
      while read -r batch; do
        cases=$(awk -v b="$batch" '
          / Test +#[0-9]+: / { inb = (index($0, " " b " ") > 0) }
          inb && /^\[  FAILED  \] [^ ]+\.[^ ]+/ && !/listed below/ { print $4 }' "$log" | sort -u)
        [ -n "$cases" ] || cases="(whole batch)"
        while read -r c; do printf '%s\t%s\t%s\t%s\n' "$mode" "$i" "$batch" "$c" >>"$summary"; done <<<"$cases"
      done <<<"$failed"
    fi
    n=$(printf '%s' "$failed" | grep -c . || true)
    echo "flake-hunt: $mode run $i/$runs: $n failed batches, $(($(date +%s) - start)) s"
  done
done

echo
echo "Failures (mode, run, batch, case); each run's output is in $out/<mode>-<run>.failures.txt:"
if [ "$(wc -l <"$summary")" -gt 1 ]; then
  column -t -s $'\t' "$summary"
  exit 1
fi
echo "none"
