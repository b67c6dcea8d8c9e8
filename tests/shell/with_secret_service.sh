#!/bin/sh
# Runs a command inside a private D-Bus session that offers a Secret Service: a fresh
# keyring, created and unlocked with a known password, kept in a temporary folder that is
# removed afterwards. Nothing of the user's own session or keyring is reached.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache"
mkdir -m 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
export TQ_SECRET_STORE=present
dbus-run-session -- sh -c '
  printf "%s" "keyring-of-the-test" |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' sh "$@"
