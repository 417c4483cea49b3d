#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and the address and
# undefined-behaviour sanitizers, and runs each for a set time on a copy of
# its kept corpus. New crashes are written to build-fuzz/crashes/<target>/;
# once fixed, copy the reproducer into fuzz/corpus/<target>/ so that the test
# suite replays it.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]    (default 60 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

bash scripts/install-deps.sh
missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DRESTAURANT_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$BUILD_DIR" --target fuzzers --parallel "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in fuzz/fuzz_*.cpp; do t=${f#fuzz/fuzz_}; targets+=("${t%.cpp}"); done
fi

export QT_QPA_PLATFORM=offscreen
# Qt's own allocations that live to the end of the process are not findings.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  work="$BUILD_DIR/corpus/$t"; crashes="$BUILD_DIR/crashes/$t"
  mkdir -p "$work" "$crashes"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  # Files are whole inputs: a picture or an SQLite file is larger than a typed text.
  case "$t" in localfile) max_len=131072 ;; picture) max_len=65536 ;; *) max_len=4096 ;; esac
  echo "=== fuzz_$t for ${SECONDS_PER_TARGET}s ==="
  if ! "$BUILD_DIR/bin/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -max_len="$max_len" \
       -artifact_prefix="$crashes/" -print_final_stats=1 "$work" 2>"$BUILD_DIR/fuzz_$t.log"; then
    status=1
    echo "fuzz_$t found a crash; see $BUILD_DIR/fuzz_$t.log and $crashes/"
  fi
  grep -E '^stat::number_of_executed_units|^Done|SUMMARY' "$BUILD_DIR/fuzz_$t.log" || true
done
exit $status
