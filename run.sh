#!/usr/bin/env bash
# Builds Saldimora (installing what is missing) and starts it in this terminal. The build
# says nothing unless it fails; its output is in build/build.log.
#   ./run.sh [--drive X=DIR]... [--printer DEST] [--print FILE.SAL] [--help] [--version]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
need_packages "${BUILD_PACKAGES[@]}"
build_quietly "$SALDIMORA_ROOT/build" "$SALDIMORA_ROOT/build/build.log" \
  -DCMAKE_BUILD_TYPE=Release -DSALDIMORA_TESTS=OFF -DSALDIMORA_BENCH=OFF
exec "$SALDIMORA_ROOT/build/saldimora" "$@"
