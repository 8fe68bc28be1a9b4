#!/usr/bin/env bash
# tests/fuzz/run.sh SECONDS [TARGET...]: runs each fuzz target (all by default) for SECONDS
# over a scratch copy of its seeds, so the committed corpus never grows. Builds build-fuzz
# with clang first when needed. Prints executions, coverage and findings per target; exits
# non-zero when any target found something (the inputs stay in the scratch folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: tests/fuzz/run.sh SECONDS [TARGET...]" >&2
    exit 2
fi
SECONDS_EACH=$1
shift
ALL_TARGETS="fuzz_dictionary_set fuzz_dialect fuzz_translation fuzz_access_file fuzz_typed_values"
TARGETS=${*:-$ALL_TARGETS}
BUILD=${ZAVREX_FUZZ_BUILD:-build-fuzz}

if [[ ! -f "$BUILD/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZAVREX_FUZZ=ON -DZAVREX_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" >/dev/null

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/zavrex-fuzz.XXXXXX")
echo "scratch folder: $SCRATCH"
FOUND=0
for T in $TARGETS; do
    BIN="$BUILD/bin/$T"
    [[ -x "$BIN" ]] || { echo "no fuzz target $T" >&2; exit 2; }
    CORPUS="$SCRATCH/$T/corpus"
    FINDINGS="$SCRATCH/$T/findings"
    mkdir -p "$CORPUS" "$FINDINGS"
    # Seeds: the committed corpus, the regression inputs and what the build made.
    for D in "tests/fuzz/corpus/$T" "tests/fuzz/regressions/$T" $(cat "$BUILD/tests/fuzz/$T.seeds"); do
        if [[ -d "$D" ]]; then find "$D" -maxdepth 1 -type f ! -name "README*" -exec cp -t "$CORPUS" {} +; fi
    done
    LOG="$SCRATCH/$T/log"
    set +e
    (cd "$FINDINGS" &&
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp" \
        "$ROOT/$BIN" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$FINDINGS/" "$CORPUS") >"$LOG" 2>&1
    RC=$?
    set -e
    EXECS=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG" | tail -1)
    COV=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$LOG" | tail -1)
    NFIND=$(find "$FINDINGS" -type f | wc -l)
    if [[ $RC -ne 0 && $NFIND -eq 0 ]]; then
        NFIND=1 # died without leaving an input: the log tells why
    fi
    printf '%-22s executions: %-10s %-22s findings: %s\n' "$T" "${EXECS:-?}" "${COV:-cov: ? ft: ?}" "$NFIND"
    if [[ $NFIND -ne 0 ]]; then
        FOUND=1
        echo "  log: $LOG"
        grep -E 'ERROR|FUZZ FINDING|SUMMARY|Test unit written' "$LOG" | head -5 | sed 's/^/  /'
    fi
done
exit $FOUND
