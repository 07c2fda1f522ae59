#!/usr/bin/env bash
# Runs one libFuzzer target (or "all" of them side by side): first over its checked-in seed
# corpus fuzz/corpus/TARGET, input by input, then for SECONDS more of fuzzing. The targets are
# built with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/. Inputs
# found on the way go to build-fuzz/corpus/TARGET, failing ones to build-fuzz/crashes/.
#   scripts/fuzz.sh TARGET SECONDS     TARGET: request, argument_file, json, url, jar,
#                                      redactor, markdown or all
#   TARVIK_JOBS   parallel compile jobs (default: all processors)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TARVIK_JOBS:-$(nproc)}"
all_targets=(request argument_file json url jar mrpack redactor markdown)

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS (TARGET: ${all_targets[*]} or all)" >&2
  exit 2
fi
if [ "$1" = all ]; then
  targets=("${all_targets[@]}")
elif [ -f "$root/fuzz/$1_fuzz.cpp" ]; then
  targets=("$1")
else
  echo "fuzz: no target \"$1\" (one of: ${all_targets[*]} or all)" >&2
  exit 2
fi
seconds="$2"

export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {  # target
  local t="$1" scratch="$build/tmp/$1"
  mkdir -p "$build/corpus/$t" "$build/crashes" "$scratch"
  # Temporary folders of the target (a back end's data folder) stay inside the build folder.
  export TMPDIR="$scratch"
  local fuzzer=("$build/fuzz_$t" -timeout=30 -rss_limit_mb=4096 -artifact_prefix="$build/crashes/$t-")
  echo "fuzz: $t over its seed corpus"
  "${fuzzer[@]}" -runs=0 "$root/fuzz/corpus/$t"
  echo "fuzz: $t for $seconds s"
  "${fuzzer[@]}" -max_total_time="$seconds" -print_final_stats=1 "$build/corpus/$t" "$root/fuzz/corpus/$t"
  rm -rf "$scratch"
}

if [ ${#targets[@]} -eq 1 ]; then
  run_one "${targets[0]}"
  exit 0
fi
pids=()
for t in "${targets[@]}"; do
  run_one "$t" >"$build/$t.log" 2>&1 &
  pids+=("$!")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${targets[$i]} passed ($(find "$build/corpus/${targets[$i]}" -type f | wc -l) inputs kept)"
  else
    echo "fuzz: ${targets[$i]} failed:" >&2
    tail -n 80 "$build/${targets[$i]}.log" >&2
    failed=1
  fi
done
exit "$failed"
