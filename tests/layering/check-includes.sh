#!/usr/bin/env bash
# Each folder includes only from the folders below it, and the platform-free folders include
# neither Qt nor PulseAudio. Prints every include that breaks the rule and ends non-zero if any.
#   check-includes.sh <source folder>
set -euo pipefail
cd "$1"

# folder: the project folders its files may include from (their own included).
declare -A allowed=(
  [core]="core"
  [capture]="core capture"
  [capture/pulse]="core capture capture/pulse"
  [capture/pulse/qt]="core capture capture/pulse capture/pulse/qt"
  [display]="core display"
  [display/qt]="core display display/qt"
  [meter]="core capture display meter meter/levels"
  [meter/levels]="core meter/levels"
  [settings]="core settings"
  [settings/qt]="core settings settings/qt"
  [app/analysis]="core capture meter/levels settings settings/qt app/analysis"
)
# The folders that may include no platform header at all.
platform_free="core capture display meter meter/levels settings"

status=0
for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      included=$(sed -E 's/^#include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$line")
      case "$line" in
        *'"'*)
          dir=$(dirname "$included")
          ok=0
          for a in ${allowed[$folder]}; do [ "$dir" = "$a" ] && ok=1; done
          if [ $ok -eq 0 ]; then
            echo "$file: includes $included, from outside ${allowed[$folder]}"
            status=1
          fi
          ;;
        *)
          if [[ " $platform_free " == *" $folder "* ]] && [[ "$included" =~ ^(Q|qt|pulse/) ]]; then
            echo "$file: includes the platform header $included"
            status=1
          fi
          if [ "$folder" = capture/pulse ] && [[ "$file" == *.h ]] && [[ "$included" =~ ^pulse/ ]]; then
            echo "$file: includes $included in a header; libpulse stays in the .cpp files"
            status=1
          fi
          ;;
      esac
    done < <(grep -E '^#include' "$file" || true)
  done
done
exit $status
