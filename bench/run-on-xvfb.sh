#!/usr/bin/env bash
# Runs a command as on a listener's desktop without a GPU: Xvfb (1600x1000, 24 bits, a free
# display) with openbox, a session bus of its own and, where PulseAudio is installed, a sound
# server of its own with a null sink (then QUILLMERE_AUDIO_DEVICE=default, and the players
# beside it play there too; its process id in QL_BENCH_SOUND_SERVER_PID). Every process started here ends with the script.
#   run-on-xvfb.sh <command> [arguments]
set -u
for tool in Xvfb openbox dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "run-on-xvfb.sh: $tool is missing" >&2; exit 1; }
done

. "$(dirname "$0")/../scripts/xvfb-session.sh"
start_xvfb_session
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# Services the bus starts (a keyring) keep to the session's own home.
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  dbus-daemon --session --nofork --print-address=4 4>"$work/bus" &
pids+=($!)
for _ in $(seq 50); do
  [ -s "$work/bus" ] && break
  sleep 0.1
done
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

if command -v pulseaudio >/dev/null; then
  XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-null-sink sink_name=bench" --load=module-native-protocol-unix \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  # The bench reads the server's CPU beside each player's.
  export QL_BENCH_SOUND_SERVER_PID=$!
  for _ in $(seq 100); do
    [ -S "$work/runtime/pulse/native" ] && break
    sleep 0.1
  done
  if [ -S "$work/runtime/pulse/native" ]; then
    export PULSE_SERVER="unix:$work/runtime/pulse/native"
    export QUILLMERE_AUDIO_DEVICE=default
  else
    echo "run-on-xvfb.sh: PulseAudio did not start; sound goes to the null device" >&2
  fi
fi

"$@"
