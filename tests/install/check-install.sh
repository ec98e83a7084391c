#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks every file a desktop needs, each with
# its own validator; then builds the Debian package with CPack and checks what it holds, and the
# package itself with lintian.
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
doc=share/doc/ppm-meter
# What both hold; the install from source keeps the licence text as it stands, the package names
# the licence in its copyright file and carries its own changelog.
expected=(
  bin/ppm-meter
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  share/man/man1/ppm-meter.1.gz
  "share/icons/hicolor/scalable/apps/$id.svg"
  "$doc/NEWS"
  "$doc/copyright"
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}" "$doc/LICENSE"; do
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
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/ppm-meter.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man: $warnings"
license=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' \
  "$root/share/metainfo/$id.metainfo.xml")
grep -qx "License: $license" "$root/$doc/copyright" ||
  fail "the copyright file does not name the licence the metainfo names, $license"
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
# The file analysis and the true peak: libsndfile, libsoxr and libebur128.
for library in libqt6widgets6 libpulse0 libc6 libsndfile1 libsoxr0 libebur128-1; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
grep -q "\./usr/$doc/changelog.Debian.gz\$" <<<"$contents" ||
  fail "not in the package: /usr/$doc/changelog.Debian.gz"
dpkg-deb -x "$deb" "$work/unpacked"
[ "$("$work/unpacked/usr/bin/ppm-meter" --version)" = "ppm-meter $version" ] ||
  fail "the packaged binary's version"
# The changelog's newest entry is this release, at the package's own version.
package_version=$(dpkg-deb -f "$deb" Version)
[[ $package_version == "$version"-* ]] ||
  fail "the package's version $package_version is not $version-<revision>"
entry=$(zcat "$work/unpacked/usr/$doc/changelog.Debian.gz" | sed -n 1p)
[[ $entry == "ppm-meter ($package_version) "* ]] ||
  fail "the changelog begins with \"$entry\", not with version $package_version"
# Compressed as Debian wants and without a stored name or time, so the same sources give the
# same package bytes.
for file in "share/man/man1/ppm-meter.1.gz" "$doc/changelog.Debian.gz"; do
  kind=$(file -b "$work/unpacked/usr/$file")
  [[ $kind == *"max compression"* && $kind != *"last modified"* && $kind != *", was "* ]] ||
    fail "/usr/$file is not compressed with gzip -9n: $kind"
done

# lintian, Debian's own checker of packages: no error. It warns when run as root, as CI runs it,
# unless told that this is meant.
lintian_options=()
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
status=0
report=$(lintian "${lintian_options[@]}" "$deb" 2>&1) || status=$?
errors=$(grep '^E:' <<<"$report" || true)
[ -z "$errors" ] || fail "lintian: $errors"
[ "$status" -eq 0 ] || fail "lintian ended with status $status: $report"
echo "installed and packaged: ${#expected[@]} files; Depends: $depends"
[ -z "$report" ] || echo "lintian: $report"
