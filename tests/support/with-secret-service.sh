#!/usr/bin/env bash
# Runs a test program inside a D-Bus session of its own, with an unlocked
# secret service (gnome-keyring) in a keyring folder of its own: the tests
# keep passwords as on a desktop, need nothing set up by hand, and never
# touch the keyring of the user who runs them.
set -uo pipefail

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "with-secret-service: dbus-run-session or gnome-keyring-daemon missing (scripts/install-deps.sh)," \
       "running without a secret service" >&2
  exec "$@"
fi

if [ "${YQ_SECRET_SESSION:-}" != 1 ]; then
  exec dbus-run-session -- env YQ_SECRET_SESSION=1 "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi

home=$(mktemp -d)
mkdir -m 700 "$home/data" "$home/run"
printf 'yunque-tests' | XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The tests start once the service answers on the bus, so no call of theirs
# activates a second daemon.
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    break
  fi
  sleep 0.05
done
export YQ_SECRET_SERVICE=1
# A time-out that ends this script ends the test program too.
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
wait "$child"
rc=$?
# wait returns early when a signal arrives: wait for the program itself.
while kill -0 "$child" 2>/dev/null; do wait "$child"; rc=$?; done
rm -rf "$home"
exit $rc
