#!/usr/bin/env bash
# The test command: installs what is missing, builds the sanitizer build, and runs every test
# through CTest. Ends non-zero when a build step or a test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build=${PPM_TEST_BUILD_DIR:-build/test}
release=${PPM_RELEASE_BUILD_DIR:-build/release}
case "$release" in /*) ;; *) release="$top/$release" ;; esac

# The end-to-end test runs the release build that users run; the unit and real-daemon tests run
# in the sanitizer build.
cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$release" -j "$jobs" --target ppm-meter ppm-test-signal

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPPM_SANITIZE=ON -DBUILD_TESTING=ON \
  -DPPM_RELEASE_DIR="$release"
cmake --build "$build" -j "$jobs"

# Qt and fontconfig keep a few allocations alive until exit on purpose; the suppressions name them.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
