#!/usr/bin/env bash
# Installs every Debian package Vistrel needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev libgl-dev
  qt6-qpa-plugins libqt6svg6
  # X11
  libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-randr0-dev libxcb-composite0-dev
  libxcb-xtest0-dev libxcb-xinput-dev libxcb-ewmh-dev libxcb-keysyms1-dev libxcb-image0-dev
  libxcb-util-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  libxcb-damage0-dev libxcb-render0-dev
  # GSettings (the desktop's screenshot key bindings)
  libglib2.0-dev
  # FFmpeg
  libavformat-dev libavcodec-dev libavfilter-dev libavdevice-dev libswscale-dev
  libswresample-dev libavutil-dev
  # recognition and image libraries
  libtesseract-dev tesseract-ocr-eng libzbar-dev libqrencode-dev libzint-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  libheif-dev libpocketsphinx-dev pocketsphinx-en-us
  libcanberra-dev sound-theme-freedesktop libcurl4-openssl-dev libsodium-dev zlib1g-dev
  # fonts
  fonts-inter fonts-dejavu-core fonts-material-design-icons-iconfont
  # run and test environment
  xvfb xauth xdotool openbox trayer pulseaudio pulseaudio-utils xclip wmctrl hsetroot
  xdg-utils desktop-file-utils shared-mime-info ffmpeg x11-utils openssl python3
  scrot imagemagick tesseract-ocr x11-apps xterm locales
  # speech fixtures of the transcription tests, and the yardstick of its bench
  flite pocketsphinx
)

# One dpkg query for all packages keeps the no-op run quick.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | awk '$NF == "installed" {print $1}' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qx "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

# A locale whose decimal separator is a comma: the tests check that value texts stay in the
# C form ("1.8×") whatever the user's numeric locale.
generate_test_locale() {
  if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    return 0
  fi
  echo "setup: generating the de_DE.UTF-8 locale"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

if [ ${#missing[@]} -eq 0 ]; then
  generate_test_locale
  exit 0
fi

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
generate_test_locale
