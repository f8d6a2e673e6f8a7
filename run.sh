#!/usr/bin/env bash
# Builds Saldimora (installing what is missing) and starts it in this terminal.
#   ./run.sh [--drive X=DIR]... [--printer DEST] [--help] [--version]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
need_packages "${BUILD_PACKAGES[@]}"
configure_and_build "$SALDIMORA_ROOT/build" -DCMAKE_BUILD_TYPE=Release -DSALDIMORA_TESTS=OFF -DSALDIMORA_BENCH=OFF >&2
exec "$SALDIMORA_ROOT/build/saldimora" "$@"
