#!/usr/bin/env bash
# Installs the build into a throw-away prefix and builds the Debian package; checks both, the
# manual page, and runs lintian on the package (any error fails, the warnings are listed).
set -euo pipefail
build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}

# groff reads the page without preconv here, so every character outside ASCII must be written
# as a groff escape; -ww reports anything else it does not like.
man_warnings="$(groff -man -Tutf8 -ww -z "$root/docs/saldimora.1" 2>&1)"
[ -z "$man_warnings" ] || fail "man page: $man_warnings"
for section in NAME "ÜBERSICHT" BESCHREIBUNG OPTIONEN UMGEBUNG DATEIEN EXIT-STATUS "SIEHE AUCH"; do
  MANWIDTH=80 man -l "$root/docs/saldimora.1" 2>/dev/null | grep -qx "$section" ||
    fail "man page: no section $section"
done

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
installed="$stage/root/usr"
test -x "$installed/bin/saldimora" || fail "install: no binary"
test -f "$installed/share/man/man1/saldimora.1.gz" || fail "install: no compressed man page"
test -f "$installed/share/doc/saldimora/copyright" || fail "install: no copyright file"

(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null 2>&1) || fail "cpack failed"
deb="$(ls "$stage"/deb/*.deb)"
field() { dpkg-deb -f "$deb" "$1"; }
depends="$(field Depends)"
version="$(field Version)"
echo "package: $(basename "$deb"), Depends: $depends"

# One version for the program, the package, its changelog and the man page.
upstream="${version%-*}"
first_line="$("$installed/bin/saldimora" --version | head -n 1)"
[ "$first_line" = "saldimora (Saldimora) $upstream" ] || fail "version: '$first_line' for package $version"
zcat "$installed/share/man/man1/saldimora.1.gz" | grep "^\.TH " | grep -q "\"Saldimora $upstream\"" ||
  fail "man page: not version $upstream"
zcat "$installed/share/doc/saldimora/changelog.Debian.gz" | head -n 1 | grep -q "^saldimora ($version)" ||
  fail "changelog: the first entry is not $version"

for name in Maintainer Homepage Description; do
  value="$(field "$name")"
  [ -n "$value" ] || fail "package: no $name"
  if grep -q localhost <<<"$value"; then fail "package: $name names localhost"; fi
done
[ "$(field Description | wc -l)" -gt 2 ] || fail "package: no long description"

# The terminal library the binary links (terminfo alone, or ncursesw with it) must be named.
grep -q "libc6" <<<"$depends" || fail "package: missing dependency libc6"
grep -Eq "libtinfo6|libncursesw6" <<<"$depends" || fail "package: missing terminal library"
for lib in $(ldd "$installed/bin/saldimora" | awk '/=>/ {print $1}'); do
  case "$lib" in
    libtinfo.so.6) grep -q libtinfo6 <<<"$depends" || fail "package: libtinfo6 missing" ;;
    libncursesw.so.6) grep -q libncursesw6 <<<"$depends" || fail "package: libncursesw6 missing" ;;
  esac
done
# The PDF printer loads cairo and fontconfig at run time and draws in DejaVu Sans Mono; the
# change log loads libcrypto (libssl3).
for pkg in libcairo2 libfontconfig1 fonts-dejavu-core libssl3; do
  grep -q "$pkg" <<<"$depends" || fail "package: missing dependency $pkg"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for path in ./usr/bin/saldimora ./usr/share/man/man1/saldimora.1.gz \
  ./usr/share/doc/saldimora/copyright ./usr/share/doc/saldimora/changelog.Debian.gz \
  ./usr/share/doc/saldimora/BEDIENUNG.md; do
  grep -qx "$path" <<<"$contents" || fail "package: no $path"
done
dpkg-deb -x "$deb" "$stage/unpacked"
file "$stage/unpacked/usr/bin/saldimora" | grep -q ", stripped" || fail "package: binary not stripped"

# Lintian: errors fail the check, warnings and notes are shown.
report="$(lintian --fail-on none --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true)"
if [ -n "$report" ]; then echo "lintian:" && sed 's/^/  /' <<<"$report"; fi
if grep -q "^E:" <<<"$report"; then fail "lintian: errors in the package"; fi
echo "install and package: ok"
