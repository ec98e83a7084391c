#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks every file a desktop needs, each with
# its own validator; then builds the Debian package with CPack and checks what it holds.
#   check-install.sh <build folder> <expected version>
set -euo pipefail
build=$1
version=$2
id=com.moswick.Korvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The install, as a distribution's packaging runs it.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
expected=(
  bin/ppm-meter
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/man/man1/ppm-meter.1
  share/icons/hicolor/scalable/apps/$id.svg
  share/doc/ppm_meter/LICENSE
  share/doc/ppm_meter/NEWS
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || fail "not installed: /usr/$file"
done
for size in 16 48 256; do
  file "$root/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" ||
    fail "the ${size}px icon is not ${size} x ${size}"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

# desktop-file-validate exits 0 even on errors: anything it prints is a fault.
out=$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1)
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "appstreamcli: $(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml")"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/ppm-meter.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man: $warnings"
[ "$("$root/bin/ppm-meter" --version)" = "ppm-meter $version" ] || fail "installed binary's version"

# The Debian package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null) ||
  fail "cpack -G DEB"
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in "${expected[@]}"; do
  grep -q "\./usr/$file\$" <<<"$contents" || fail "not in the package: /usr/$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libpulse0 libc6; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
dpkg-deb -x "$deb" "$work/unpacked"
[ "$("$work/unpacked/usr/bin/ppm-meter" --version)" = "ppm-meter $version" ] ||
  fail "the packaged binary's version"
echo "installed and packaged: ${#expected[@]} files; Depends: $depends"
