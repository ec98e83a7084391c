#!/bin/sh
# Writes the Debian package's changelog from NEWS: one entry for each release there, newest
# first, with the release's notes as the entry's items and its date as the entry's date.
# Compressed with gzip -9n (no file name, no time stamp), so that the same NEWS always gives the
# same bytes.
#   debian-changelog.sh <NEWS> <package> <version> <Debian revision> <maintainer> <output.gz>
# Fails when NEWS does not begin with the notes of <version>: a package must not go out with an
# older release's notes at its top.
set -eu
news=$1
package=$2
version=$3
revision=$4
maintainer=$5
output=$6
trap 'rm -f "$output.tmp" "$output.tmp.gz"' EXIT

LC_ALL=C awk -v package="$package" -v version="$version" -v revision="$revision" \
  -v maintainer="$maintainer" '
  function fail(message) { print "NEWS: " message > "/dev/stderr"; failed = 1; exit 1 }
  # The item gathered so far, wrapped to 78 columns below "  * ".
  function flush(   count, words, line, i) {
    if (item == "") return
    count = split(item, words, " ")
    line = "  *"
    for (i = 1; i <= count; i++) {
      if (length(line) + 1 + length(words[i]) > 78 && line != "  *") { print line; line = "   " }
      line = line " " words[i]
    }
    print line
    item = ""
  }
  function finish(   command, stamp) {
    flush()
    if (release == "") return
    if (items == 0) fail("the notes of " release " hold no item")
    command = "date -u -R -d " day
    if ((command | getline stamp) <= 0) fail(release " has no valid date: " day)
    close(command)
    printf "\n -- %s  %s\n", maintainer, stamp
    release = ""
  }
  # A release: "Korvane 1.31 (2026-12-16)", underlined.
  /^Korvane [0-9][0-9.]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/ {
    finish()
    if (entries == 0 && $2 != version) fail("it begins with " $2 ", not with the notes of " version)
    if (entries > 0) print ""
    release = $2
    day = substr($3, 2, 10)
    entries++
    items = 0
    printf "%s (%s-%s) unstable; urgency=medium\n\n", package, release, revision
    next
  }
  /^=+$/ || /^[ \t]*$/ { next }
  release == "" { fail("a line before the first release: " $0) }
  # An item and its continuation lines.
  /^\* / { flush(); items++; item = substr($0, 3); next }
  /^  / && item != "" { item = item " " substr($0, 3); next }
  { fail("a line that is neither an item nor its continuation: " $0) }
  END {
    if (failed) exit 1
    if (entries == 0) fail("no release notes at all")
    finish()
  }
'  "$news" >"$output.tmp"
gzip -9n <"$output.tmp" >"$output.tmp.gz"
rm -f "$output.tmp"
mv "$output.tmp.gz" "$output"
