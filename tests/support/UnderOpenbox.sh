#!/usr/bin/env bash
# Runs tests of a test program on a virtual X screen managed by openbox, for what the offscreen
# platform cannot show: the frame a window manager puts round a window (known only once it is
# shown) and an OpenGL context (Mesa's software renderer).
#
#     UnderOpenbox.sh <test program> <gtest filter>
#
# PADREL_XVFB_SCREEN gives the screen's size and depth (1280x800x24 when unset).
# Answers 77 (skipped) when Xvfb or openbox is missing.
set -u
tests=$1
filter=$2
command -v Xvfb >/dev/null && command -v openbox >/dev/null || {
    echo "Xvfb or openbox is missing"
    exit 77
}
dir=$(mktemp -d)
# Openbox, the X server and the tests keep their files in a home of their own.
mkdir -p "$dir/home"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" \
    XDG_DATA_HOME="$dir/home/.local/share" XDG_STATE_HOME="$dir/home/.local/state"
cleanup() {
    kill "${wm:-}" "$xvfb" 2>/dev/null
    wait "${wm:-}" "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
# Polls for a condition, up to 60 s (a busy machine starts X slowly); false when it never holds.
await() {
    for _ in $(seq 600); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
Xvfb -displayfd 3 -screen 0 "${PADREL_XVFB_SCREEN:-1280x800x24}" -nolisten tcp \
    3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
await '[ -s "$dir/display" ]' || {
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    cleanup
    exit 1
}
display=":$(tr -d '\n' <"$dir/display")"
# The tests start once openbox manages the screen (it runs the start-up command then).
DISPLAY=$display openbox --sm-disable --startup "touch $dir/ready" >"$dir/openbox.log" 2>&1 &
wm=$!
await '[ -e "$dir/ready" ]' || {
    echo "openbox did not take the screen:"
    cat "$dir/openbox.log"
    cleanup
    exit 1
}
DISPLAY=$display QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$dir" "$tests" \
    --gtest_filter="$filter"
rc=$?
cleanup
exit $rc
