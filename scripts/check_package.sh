#!/usr/bin/env bash
# Installs the build into a throw-away prefix and builds the Debian package; checks both.
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
test -x "$stage/usr/bin/saldimora" || { echo "install: no binary"; exit 1; }
test -f "$stage/usr/share/man/man1/saldimora.1" || { echo "install: no man page"; exit 1; }
"$stage/usr/bin/saldimora" --version | grep -q "V.1.5s" || { echo "install: binary does not run"; exit 1; }
man -l "$stage/usr/share/man/man1/saldimora.1" >/dev/null 2>&1 || true

(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null)
deb="$(ls "$stage"/deb/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: $(basename "$deb"), Depends: $depends"
# The terminal library the binary links (terminfo alone, or ncursesw with it) must be named.
grep -q "libc6" <<<"$depends" || { echo "package: missing dependency libc6"; exit 1; }
grep -Eq "libtinfo6|libncursesw6" <<<"$depends" || { echo "package: missing terminal library"; exit 1; }
for lib in $(ldd "$stage/usr/bin/saldimora" | awk '/=>/ {print $1}'); do
  case "$lib" in
    libtinfo.so.6) grep -q libtinfo6 <<<"$depends" || { echo "package: libtinfo6 missing"; exit 1; } ;;
    libncursesw.so.6) grep -q libncursesw6 <<<"$depends" || { echo "package: libncursesw6 missing"; exit 1; } ;;
  esac
done
# The PDF printer loads cairo and fontconfig at run time and draws in DejaVu Sans Mono.
for pkg in libcairo2 libfontconfig1 fonts-dejavu-core; do
  grep -q "$pkg" <<<"$depends" || { echo "package: missing dependency $pkg"; exit 1; }
done
contents="$(dpkg-deb -c "$deb")"
grep -q "./usr/bin/saldimora" <<<"$contents" || { echo "package: no binary"; exit 1; }
grep -q "saldimora.1" <<<"$contents" || { echo "package: no man page"; exit 1; }
echo "install and package: ok"
