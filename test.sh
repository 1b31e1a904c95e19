#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build needs, builds everything, and runs every test: first the normal build,
# then the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) with the fuzz run.
# The normal build also makes the bundle, which the package test checks with the .deb.
# VELTRIX_SKIP_SANITIZE=1 skips the second build locally.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
veltrix_ensure_packages "${veltrix_packages[@]}" "${veltrix_test_packages[@]}"
jobs=$(veltrix_jobs)

echo "== normal build"
# A Release build, as shipped (Debian's -O2 -g and hardening): the package test checks its .deb
# and bundle, and builds once more elsewhere to see the same bytes. The tests on by name: the
# README's Install builds this folder without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELTRIX_WERROR=ON -DVELTRIX_TESTS=ON -DVELTRIX_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
cmake --build build --target bundle
ctest --test-dir build --output-on-failure -j"$jobs"

# The Windows build under Wine, when its static Qt has been built once (it takes a while).
source tools/windows/common.sh
if [ "${VELTRIX_SKIP_WINDOWS:-0}" = 1 ]; then
    echo "== Windows build skipped (VELTRIX_SKIP_WINDOWS=1)"
elif veltrix_qt_windows_ready; then
    echo "== Windows build, tests under Wine (static Qt: $veltrix_qt_windows)"
    tools/windows/build.sh
    tools/windows/test.sh
else
    echo "== Windows build skipped: no static Qt for Windows in $veltrix_qt_windows;"
    echo "   tools/windows/build.sh builds it once (about 10 minutes), then this runs too"
fi

if [ "${VELTRIX_SKIP_SANITIZE:-0}" = 1 ]; then
    echo "== sanitizer build skipped (VELTRIX_SKIP_SANITIZE=1)"
    exit 0
fi

echo "== sanitizer build"
san_args=(-DCMAKE_BUILD_TYPE=Debug -DVELTRIX_WERROR=ON -DVELTRIX_SANITIZE=ON -DVELTRIX_BENCH=OFF)
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }'
if command -v clang++ >/dev/null 2>&1 && echo "$probe" |
        clang++ -x c++ -fsanitize=fuzzer,address -o /dev/null - 2>/dev/null; then
    san_args+=(-DCMAKE_CXX_COMPILER=clang++ -DVELTRIX_FUZZ=ON)
else
    echo "(clang with libFuzzer not found: the fuzz run is skipped)"
fi
# A change of compiler makes CMake drop the cache and with it these options: start afresh.
if [ -f build-sanitize/args ] && [ "$(cat build-sanitize/args)" != "${san_args[*]}" ]; then
    rm -rf build-sanitize
fi
mkdir -p build-sanitize && echo "${san_args[*]}" > build-sanitize/args
cmake -S . -B build-sanitize "${san_args[@]}" >/dev/null
cmake --build build-sanitize -j"$jobs"
# Leaks are reported, but for what Qt and fontconfig keep on purpose (tools/lsan.supp says what
# and why).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The package test checks what is shipped, which the normal build made.
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE package
