#!/usr/bin/env bash
# Builds Tarvik with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the whole suite; then builds the concurrent parts with ThreadSanitizer into build-tsan/ and
# runs their tests several times each. Any report fails the script. The only suppressions are
# the leaks at exit of Qt, fontconfig and the Java VM (scripts/lsan-suppressions.txt) and races
# inside the C library behind its own uninstrumented locks (scripts/tsan-suppressions.txt).
#   TARVIK_JOBS      parallel compile jobs (default: all processors)
#   TARVIK_TSAN_REPEAT  how often each concurrency test runs under ThreadSanitizer (default 5)
#   scripts/sanitize.sh asan|tsan   runs only one of the two parts
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TARVIK_JOBS:-$(nproc)}"
repeat="${TARVIK_TSAN_REPEAT:-5}"
part="${1:-all}"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

configure() {  # folder, sanitizer flags
  local build="$1" flags="$2"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS="-O1 -g $flags" -DCMAKE_CXX_FLAGS="-O1 -g $flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  fi
}

run_asan() {
  local build="${TARVIK_ASAN_BUILD_DIR:-$root/build-asan}"
  # Without the null-pointer checks: with any of them, g++ cannot fold a comparison of a
  # function's address with null in constant expressions (dispatch tables checked at compile
  # time). AddressSanitizer still reports every dereference of a null pointer.
  local no_null="-fno-sanitize=null,nonnull-attribute,returns-nonnull-attribute"
  configure "$build" "-fsanitize=address,undefined $no_null -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake --build "$build" --parallel "$jobs"
  # Per-program options, if any, from scripts/asan-options/<program name> (options only, no
  # comments). The two OpenGL window programs the toolkit's tests start under Xvfb run without
  # leak detection: Mesa's drivers leave allocations behind in modules they unload at exit, so
  # the reports carry no symbols a suppression could name. tarvik-game runs the Java VM in its
  # own process, and LeakSanitizer cannot stop the VM's threads at exit: it runs without leak
  # detection here, and by its own default where a launch clears its environment.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:detect_stack_use_after_return=0:include_if_exists=$root/scripts/asan-options/%b"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  echo "sanitize: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  # The real sign-in window (its own tests and the window walk that opens it) is left out
  # here: its web engine is a prebuilt program with helper
  # processes of its own, and under the sanitizers a page's script navigation never reaches the
  # window (the case ends in the plain suite). The window's address, navigation and data-folder
  # rules run here through the sign-in library's own tests.
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -E '^(SignInWindowTest|SignInServices|SignInWalk)\.'
}

# The tests that run threads against each other: profile store and its lock, back-end events,
# downloads, content installs, repairs and updates, game output readers, child processes, the
# HTTP layer and the toolkit's program loop.
readonly TSAN_TESTS=(
  "launcher/backend/tarvik_backend_tests:ProfilesTest.*:ProfileCreateTest.*:ProfileDeleteTest.*:ProfileDuplicateTest.*:ProfileTrashTest.*:ProfileSettingsTest.*:EventQueue.*:RunningMarks.*:ContentDownloadTest.*:InstallTest.*:RepairTest.*:UpdatesTest.*:ModrinthClientTest.*:GameFileList.*:GameFile.*:OutputReader.*:RunLog.*:NativeProcesses.*"
  "common/tarvik_common_tests:HttpClient*"
  "platform/tarvik_platform_tests:SpawnChild.*"
  "launcher/app-native/toolkit/qt/tarvik_ui_qt_tests:Runtime.*"
)

run_tsan() {
  local build="${TARVIK_TSAN_BUILD_DIR:-$root/build-tsan}"
  configure "$build" "-fsanitize=thread"
  local targets=()
  for entry in "${TSAN_TESTS[@]}"; do targets+=("$(basename "${entry%%:*}")"); done
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$root/scripts/tsan-suppressions.txt"
  echo "sanitize: concurrency tests under ThreadSanitizer, $repeat times each"
  local pids=() names=() failed=0
  for entry in "${TSAN_TESTS[@]}"; do
    local program="$build/${entry%%:*}" filter="${entry#*:}"
    ( cd "$build" && "$program" --gtest_filter="$filter" --gtest_repeat="$repeat" --gtest_brief=1 ) \
      >"$build/$(basename "$program").tsan.log" 2>&1 &
    pids+=("$!")
    names+=("$(basename "$program")")
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "sanitize: ${names[$i]} failed under ThreadSanitizer:" >&2
      cat "$build/${names[$i]}.tsan.log" >&2
      failed=1
    fi
  done
  return "$failed"
}

case "$part" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan && run_tsan ;;
  *) echo "usage: scripts/sanitize.sh [asan|tsan|all]" >&2; exit 2 ;;
esac
