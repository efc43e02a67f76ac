# Sourced by scripts that need a display on a machine without one. `start_xvfb` starts one Xvfb
# on a display number it picks itself, exports DISPLAY, and stops the display when the calling
# shell exits.
start_xvfb() {
  local display_file
  display_file=$(mktemp)
  # In its own session, so Ctrl+C in the terminal reaches the program, not the display.
  setsid Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  QUELVO_XVFB_PID=$!
  trap 'kill "$QUELVO_XVFB_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [[ -s $display_file ]] && break
    sleep 0.1
  done
  if [[ ! -s $display_file ]]; then
    rm -f "$display_file"
    echo "Xvfb no arrancó; instalalo con scripts/setup.sh." >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}
