# Sourced by scripts that run programs on an X server of their own.
#
# start_xvfb_session makes a work folder (in "work") and starts Xvfb (1600x1000, 24 bits, a free
# display number) and openbox, its settings in $work/home; it exports DISPLAY. Every process
# whose id is in the array "pids" (theirs, and those the caller appends) ends when the script
# ends, whatever way, the last started first; then the folder goes. When the server does not
# start, its output goes to stderr and the script ends with status 1.
start_xvfb_session() {
  work=$(mktemp -d)
  pids=()
  trap end_xvfb_session EXIT
  trap 'exit 130' INT TERM

  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  local server=$!
  pids+=("$server")
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    echo "${0##*/}: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  # The manager keeps its settings in a home of its own.
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
}

end_xvfb_session() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
  done
  for i in "${pids[@]}"; do
    wait "$i" 2>/dev/null
  done
  rm -rf "$work"
}
