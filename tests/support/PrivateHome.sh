#!/usr/bin/env bash
# Runs a test program in a home and settings folders of its own, removed afterwards, so that no
# test reads or writes the user's files (settings, caches, a window manager's log).
#
#     PrivateHome.sh <program> [arguments...]
home=$(mktemp -d "${TMPDIR:-/tmp}/padrel-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state"
"$@"
