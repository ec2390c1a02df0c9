#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds and runs every test:
#   1. the normal build and its whole test suite; as root (CI) this includes installing the
#      Debian package on this machine and removing it again;
#   2. the packages, made as scripts/package.sh makes them for a user;
#   3. the word-file fuzzer, built with clang, for a minute on its seeds, and the fuzzers of the
#      report's data-file and item-record readers for 25 seconds each;
#   4. the tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer (the packages
#      and the word lists, checked in stage 1, are left out);
#   5. the engine, text and report suites built for Windows and run under Wine, and the report
#      program's outputs compared with those of stage 1's (scripts/windows.sh suites);
#   6. the programs built for Windows with Qt for Windows, and a whole test in the real window
#      under Wine (scripts/windows.sh whole-test; skipped, and said so, when Qt for Windows is
#      not in the cache: scripts/windows.sh qt builds it).
# QUORVEL_QUICK=1 runs the first stage only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
jobs=$(nproc)

stage() { printf '\n==== %s ====\n' "$*"; }

stage "build and test"
build=${QUORVEL_BUILD_DIR:-$root/build}
# Installing the package on the machine needs root; CI runs as root and must not lose it.
system_install=OFF
if [ "$(id -u)" -eq 0 ] || [ "${CI:-}" = true ]; then
    system_install=ON
else
    echo "not root: the Debian package is checked but not installed on this machine"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_TEST_SYSTEM_INSTALL=$system_install
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

if [ "${QUORVEL_QUICK:-0}" = 1 ]; then
    exit 0
fi

stage "make the packages"
"$root/scripts/package.sh"

stage "fuzz the word-file reader for a minute, the report's two readers for half a minute each"
fuzz=$root/build-fuzz
CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_UI=OFF -DBUILD_TESTING=OFF
cmake --build "$fuzz" --parallel "$jobs" --target fuzz_wordfile fuzz_datafile fuzz_itemrecord
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/wordfile" "$corpus/datafile" "$corpus/itemrecord"
cp "$root"/fuzz/corpus/* "$corpus/wordfile/"
cp "$root"/quorvel_res/*.txt "$corpus/wordfile/" 2>/dev/null || true
cp "$root"/fuzz/corpus_datafile/* "$corpus/datafile/"
cp "$root"/fuzz/corpus_itemrecord/* "$corpus/itemrecord/"
"$fuzz/fuzz/fuzz_wordfile" -max_total_time="${QUORVEL_FUZZ_SECONDS:-60}" -max_len=20000 \
    -artifact_prefix="$fuzz/" "$corpus/wordfile"
for reader in datafile itemrecord; do
    "$fuzz/fuzz/fuzz_$reader" -max_total_time="${QUORVEL_FUZZ_REPORT_SECONDS:-25}" \
        -max_len=20000 -artifact_prefix="$fuzz/$reader-" "$corpus/$reader"
done
echo "fuzzing: no crash"

stage "build and test with sanitizers"
asan=$root/build-asan
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON \
    -DQUORVEL_BUILD_TESTS=ON
cmake --build "$asan" --parallel "$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0} \
    ctest --test-dir "$asan" --output-on-failure --parallel "$jobs" --timeout 900 \
        --exclude-regex '^(packaging_|wordlists_)'   # packages and word lists are checked once, from the normal build

stage "the engine, text and report suites on Windows, under Wine"
QUORVEL_BUILD_DIR=$build QUORVEL_JOBS=$jobs "$root/scripts/windows.sh" suites

stage "a whole test in the real window on Windows, under Wine"
QUORVEL_BUILD_DIR=$build QUORVEL_JOBS=$jobs "$root/scripts/windows.sh" whole-test
