#!/usr/bin/env bash
# Runs the desktop test's two variants side by side, each on an X server and a sound server of
# its own (run-desktop-test.sh), and prints each one's output once both have ended. Fails when
# either fails, naming it. Ending this script ends both runs (and with them every process they
# started).
#   run-desktop-pair.sh <desktop_driver> <shots folder> [driver arguments]
set -u
driver=$1
shots=$2
shift 2
here=$(dirname "$0")

mkdir -p "$shots"
variants=(nocomp comp)
runs=()
end_runs() {
  local pid
  for pid in "${runs[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${runs[@]}"; do
    wait "$pid" 2>/dev/null
  done
}
trap end_runs EXIT
trap 'exit 130' INT TERM

for variant in "${variants[@]}"; do
  bash "$here/run-desktop-test.sh" "$variant" "$driver" "$shots" "$@" >"$shots/$variant.out" 2>&1 &
  runs+=($!)
done

failed=()
for i in "${!variants[@]}"; do
  if ! wait "${runs[i]}"; then
    failed+=("${variants[i]}")
  fi
done
runs=()

for variant in "${variants[@]}"; do
  echo "===== desktop test, $variant ====="
  cat "$shots/$variant.out"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "desktop test failed in: ${failed[*]} (output above, screenshots in $shots/<variant>)" >&2
  exit 1
fi
