#!/usr/bin/env bash
# Installs the Debian packages the meter needs to build, test and run, when they are missing.
# Never replaces a desktop's sound server: the PulseAudio daemon is installed only where neither
# it nor pipewire-pulse is present (a fresh or headless machine, and CI).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev fonts-liberation fontconfig
  libpulse-dev pulseaudio-utils
  xvfb xauth xdotool x11-apps x11-utils imagemagick procps openbox icewm wmctrl
  locales
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# pulseaudio and pipewire-pulse compete for the same socket on Debian; take the daemon only
# where no sound server package is there at all.
if ! installed pulseaudio && ! installed pipewire-pulse; then
  packages+=(pulseaudio)
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
