#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test: the module tests and the
# terminal journeys through ctest, the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and short bounded runs of the fuzz targets.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs="$(nproc)"
log="$(mktemp)"
start=$SECONDS
# Counts of every ctest run and fuzz target, for the closing lines; CI reads the first of them.
passed=0
failed=0
skipped=0
summary() {
  local status=$?
  rm -f "$log"
  # A step that failed outside ctest (a build, the package check, a fuzz target) counts once.
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  echo "$passed passed, $failed failed, $skipped skipped"
  echo "Dauer: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
}
trap summary EXIT
count() {
  local line total bad none
  line="$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)"
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  bad="$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")"
  # ctest counts a skipped test among the passed ones and lists it under "did not run".
  none="$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)"
  passed=$((passed + total - bad - none))
  failed=$((failed + bad))
  skipped=$((skipped + none))
}
# ctest with its output shown and counted; its status is that of ctest.
run_ctest() {
  local status=0
  ctest "$@" | tee "$log" || status=$?
  count
  return "$status"
}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

echo "== build and test"
configure_and_build "$SALDIMORA_ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALDIMORA_WERROR=$werror
run_ctest --test-dir "$SALDIMORA_ROOT/build-test" --output-on-failure -j "$jobs" -E '^e2e_'

echo "== terminal journeys"
# One at a time: each drives a real terminal with timed waits, and a loaded machine makes them
# race each other.
run_ctest --test-dir "$SALDIMORA_ROOT/build-test" --output-on-failure -R '^e2e_'

echo "== install and package"
"$SALDIMORA_ROOT/scripts/check_package.sh" "$SALDIMORA_ROOT/build-test"

echo "== sanitizers"
configure_and_build "$SALDIMORA_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSALDIMORA_SANITIZE=ON \
  -DSALDIMORA_BENCH=OFF -DSALDIMORA_WERROR=$werror
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest --test-dir "$SALDIMORA_ROOT/build-asan" --output-on-failure -j "$jobs" -E e2e

echo "== fuzz (bounded)"
CC=clang CXX=clang++ configure_and_build "$SALDIMORA_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSALDIMORA_FUZZ=ON -DSALDIMORA_TESTS=OFF -DSALDIMORA_BENCH=OFF
fuzz_seconds="${SALDIMORA_FUZZ_SECONDS:-20}"
for target in "$SALDIMORA_ROOT"/build-fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name="$(basename "$target" _fuzz)"
  corpus="$SALDIMORA_ROOT/tests/fuzz/corpus/$name"
  work="$(mktemp -d)"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name: ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "$work" 2>"$work.log" || { tail -n 40 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
  passed=$((passed + 1))
done
echo "== all tests passed"
