# Sourced by scripts that run programs on an X server of their own. start_xvfb_openbox <folder>
# starts Xvfb (1600x1000, 24 bits, a free display number) and openbox with its settings in
# <folder>/home, appends both process ids to the caller's array "pids" (the caller ends them)
# and exports DISPLAY; it returns 1, with Xvfb's output on stderr, when the server did not start.
start_xvfb_openbox() {
  local work=$1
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
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  # The manager keeps its settings in a home of its own.
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
}
