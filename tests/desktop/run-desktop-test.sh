#!/usr/bin/env bash
# Runs the desktop driver on a fresh X server: Xvfb (1600x1000x24, a free display) with openbox,
# without ("nocomp") or with ("comp") the xcompmgr compositing manager. Every process started
# here ends with the script, whatever way it ends.
#   run-desktop-test.sh nocomp|comp <desktop_driver> <shots folder> [driver arguments]
set -u
variant=$1
driver=$2
shots=$3
shift 3

case "$variant" in
  nocomp|comp) ;;
  *) echo "run-desktop-test.sh: variant nocomp or comp, not '$variant'" >&2; exit 2 ;;
esac
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "run-desktop-test.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
if [ "$variant" = comp ]; then
  command -v xcompmgr >/dev/null || { echo "run-desktop-test.sh: xcompmgr is missing (scripts/install-deps)" >&2; exit 1; }
fi

. "$(dirname "$0")/../../scripts/xvfb-session.sh"
start_xvfb_session
if [ "$variant" = comp ]; then
  xcompmgr >"$work/xcompmgr.log" 2>&1 &
  pids+=($!)
fi

# The driver waits for the managers itself (it knows the X properties to look for).
# QtTest's per-function watchdog can miss the start of a step when steps follow quickly and
# then ends a step that is well within its time; CTest's time-out bounds the whole run instead.
QTEST_FUNCTION_TIMEOUT=2400000 QT_QPA_PLATFORM=offscreen QL_DESKTOP_VARIANT="$variant" QL_DESKTOP_SHOTS="$shots" \
  "$driver" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "desktop test ($variant) failed; screenshots in $shots/$variant" >&2
fi
exit "$status"
