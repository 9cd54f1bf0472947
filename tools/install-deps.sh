#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with.
# Idempotent: only missing packages are installed, with one apt-get update.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang pkg-config git
  # a compiler cache and a faster linker (cmake/OrrexCompilerCache.cmake,
  # cmake/OrrexTargets.cmake), used when present
  ccache lld
  # the shader language's scanner and grammar are generated at build time
  flex bison
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing runtime for clang's libFuzzer
  libclang-rt-14-dev
  # managed runtime; its ahead-of-time compiler assembles and links with binutils
  mono-devel libmono-2.0-dev binutils
  # graphics: Mesa's GL ES through EGL, a window through SDL2
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  # the window test's own X server and its read-back
  xvfb libx11-dev
  # images, compression, crypto, downloads, data files
  zlib1g-dev libpng-dev libjpeg62-turbo-dev liblzma-dev xz-utils libssl-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  # test servers' certificates and the download benchmark's baseline
  openssl curl
  # sound, physics, networking, fonts
  libsndfile1-dev libsamplerate0-dev libxmp-dev libmpg123-dev libbullet-dev libenet-dev fonts-dejavu-core
  # movies: decoding (pictures and sound) and the test movie maker; cameras through V4L2
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libv4l-dev
  # the data tool turns TrueType files into fonts
  libfreetype-dev
  # notifications' time zones by name
  tzdata
  # calendars other than the Gregorian one
  libicu-dev
  # the game's art is drawn in SVG and rasterised at build time; the
  # system's own screens are drawn with cairo at run time
  librsvg2-dev libcairo2-dev
  # the screens test reads what each frame says
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-fra tesseract-ocr-deu
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
