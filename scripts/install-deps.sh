#!/usr/bin/env bash
# Installs the Debian packages the meter needs, when they are missing:
#   install-deps.sh run    to build and run it
#   install-deps.sh test   to build it and run every test (the default)
#   install-deps.sh bench  to run it and the benchmarks beside its rivals (bench/compare.sh,
#                          bench/delivery-speed.sh)
# Never replaces a desktop's sound server: the PulseAudio daemon is installed only where neither
# it nor pipewire-pulse is present (a fresh or headless machine, and CI).
set -euo pipefail

# What building and running the meter needs (the run command), and what the tests need on top
# (the test command): test frameworks, window managers, a Wayland compositor, the desktop files'
# validators, the packaging tools, and clang with its libFuzzer runtime for the fuzz harnesses.
run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev qt6-wayland libgl-dev libxcb1-dev fonts-liberation fontconfig
  libpulse-dev pulseaudio-utils
  libebur128-dev libsndfile1-dev libsoxr-dev
  xvfb xauth xdotool imagemagick procps
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  x11-apps x11-utils openbox icewm wmctrl weston
  locales desktop-file-utils appstream man-db groff-base dpkg-dev file lintian
  clang libclang-rt-dev
)
# What the benchmarks need on top of running the meter, never part of the test command: the JACK
# meter the whole program is measured against, with the JACK server (its dummy driver needs no
# sound card) and the player that feeds it, the X protocol tracer that counts the image uploads,
# with perl to stamp its lines; and what a delivery desk runs without the meter.
bench_packages=(
  jackd2 jkmeter ecasound
  xtrace perl
  ffmpeg loudgain
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${run_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# pulseaudio and pipewire-pulse compete for the same socket on Debian; take the servers, for the
# tests' private instances, only where no sound server package is there at all (a fresh or headless
# machine, and CI), so that a desktop's own server is never replaced. On a desktop the test command
# unpacks the other server into the build folder instead (unpacked-servers.sh).
if [ "${1:-test}" != bench ] && ! installed pulseaudio && ! installed pipewire-pulse; then
  packages+=(pulseaudio)
  [ "${1:-test}" = test ] && packages+=(pipewire pipewire-pulse wireplumber)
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
