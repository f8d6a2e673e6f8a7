#!/usr/bin/env bash
# Installs what building and testing need (Debian packages), then configures and builds.
# Sourced by run.sh and test.sh; a second run finds everything in place and only rebuilds.
set -euo pipefail

SALDIMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export SALDIMORA_ROOT

need_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "Installiere: ${missing[*]}" >&2
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    # apt speaks on both streams (debconf on stderr): kept in a log, shown only on failure.
    local log
    log="$(mktemp)"
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    rm -f "$log"
  fi
}

# What the program needs to build and run.
BUILD_PACKAGES=(g++ cmake ninja-build libncurses-dev pkg-config libcairo2-dev libfontconfig-dev libfreetype-dev
  fonts-dejavu-core libinih-dev libssl-dev nlohmann-json3-dev)
# What the tests add: GoogleTest, Google Benchmark, tmux and python3 for the terminal journeys,
# clang for the fuzz targets; dpkg-dev, file, lintian, groff and man for the package check;
# hledger and ledger to read the exported journal; poppler-utils (pdftotext, pdfinfo) to read
# the printed PDFs back; util-linux for setpriv, which runs the module tests once more as an
# unprivileged user; cups-filters (texttopdf) and time (GNU time) for the benchmarks beside the
# peers; cups and cups-pdf for a spooler of the tests' own behind pdf|lp.
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev tmux python3 clang libclang-rt-dev dpkg-dev file
  lintian groff-base man-db hledger ledger poppler-utils util-linux cups-filters time cups
  printer-driver-cups-pdf)

configure_and_build() {
  local dir="$1"
  shift
  # Configuring again is quick when nothing changed, and keeps the options of this script.
  cmake -S "$SALDIMORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel
}

# Like configure_and_build, but the output goes to the log file LOG and is shown only when
# configuring or building fails; then the last lines and the path of the log are printed.
build_quietly() {
  local dir="$1" log="$2"
  shift 2
  mkdir -p "$dir"
  if [ ! -x "$dir/saldimora" ]; then
    echo "Saldimora wird gebaut (nur beim ersten Mal) ..." >&2
  fi
  if ! { cmake -S "$SALDIMORA_ROOT" -B "$dir" -G Ninja "$@" && cmake --build "$dir" --parallel; } \
    >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Bauen fehlgeschlagen; das ganze Protokoll steht in $log" >&2
    return 1
  fi
}
