#!/usr/bin/env bash
# Installs the Debian packages the build, the data tools and the tests need, but
# only those that are missing, so that a set-up machine starts building at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev fonts-dejavu-core fonts-liberation2
  libgd-dev libavformat-dev libavcodec-dev libswresample-dev libpcre2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  clang-14 libclang-rt-14-dev
  giflib-tools gifsicle imagemagick netpbm
  xvfb xauth x11-utils xclip xdotool libx11-dev bison
  sox
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
