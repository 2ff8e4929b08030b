#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing, and any packages
# named. -h or --help prints the usage on standard output; any other option is refused
# (exit 2) before apt-get could take it as its own.
set -euo pipefail
for arg in "$@"; do
  case $arg in
    -h | --help)
      echo "usage: scripts/setup-deps.sh [PACKAGE...]"
      echo "Installs with apt-get (as root or with sudo) the Debian packages the build, the"
      echo "tests and the windows need, and the PACKAGEs named, those that are missing."
      exit 0
      ;;
  esac
done
for arg in "$@"; do
  case $arg in
    -*)
      echo "setup-deps: unknown argument $arg (usage: scripts/setup-deps.sh [PACKAGE...])" >&2
      exit 2
      ;;
  esac
done

# A font covering Japanese: without one every caption and status is drawn as boxes. Qt's
# translations: without them its standard buttons and dialogs speak English.
packages=(cmake make g++ qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev
  fonts-ipafont-gothic libeigen3-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
