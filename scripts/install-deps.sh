#!/usr/bin/env bash
# Installs, from Debian packages, what building, running and testing Yunque needs.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libqt6webengine6-data
  qt6-translations-l10n qt6-l10n-tools
  libsqlite3-dev sqlite3
  nettle-dev
  qtkeychain-qt6-dev gnome-keyring dbus-daemon libsecret-tools
  bindfs
  libgl-dev
  libbenchmark-dev
  fonts-noto-cjk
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp "${TMPDIR:-/tmp}/yunque-install.XXXXXX")
echo "Installing ${#missing[@]} Debian packages (details in $log):"
echo "  ${missing[*]}"
$SUDO apt-get update -qq >>"$log" 2>&1 || true
# apt's status lines (fd 3) become one progress line; its own output goes to the log.
status=0
$SUDO apt-get install -y -q --no-install-recommends -o APT::Status-Fd=3 "${missing[@]}" 3>&1 >>"$log" 2>&1 |
  while IFS=: read -r kind _ percent what; do
    case "$kind" in
      dlstatus) printf '\r  downloading %3.0f%%  %-48.48s' "$percent" "$what" ;;
      pmstatus) printf '\r  installing  %3.0f%%  %-48.48s' "$percent" "$what" ;;
    esac
  done || status=$?
printf '\r%-72s\r' ''
if [ "$status" -ne 0 ]; then
  echo "Installing the packages failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit "$status"
fi
echo "Installed: ${missing[*]}"
rm -f "$log"
