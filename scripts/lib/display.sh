# shellcheck shell=bash
# Sourced by the scripts (bash), after sandbox.sh: an X server of the script's own, a window
# manager on it, and its windows found by title. Every wait here is for a condition the X server
# shows, with a time-out and an error that says what did not come.
#
#   kvl_x_start [SCREEN]
#       starts Xvfb (SCREEN as WIDTHxHEIGHTxDEPTH; default $XVFB_SCREEN, else 1024x768x24) on a
#       display it picks itself, so that several can run at once, and waits until it accepts
#       connections. Exports DISPLAY, QT_QPA_PLATFORM=xcb (the real X server, not the toolkit's
#       off-screen platform) and XVFB_RUN_TEST_PID; unsets WAYLAND_DISPLAY. Stopped at exit.
#   kvl_wm_start [PROGRAM]
#       starts a window manager (default icewm) on $DISPLAY with this shell's environment (start
#       it inside the sandbox: it reads its settings from the home it is given) and returns once
#       it has taken the screen (kvl_wm_wait). Stopped at exit, before the X server.
#   kvl_wm_wait PID NAME LOG
#       waits until the window manager has taken the screen: the root window's
#       _NET_SUPPORTING_WM_CHECK names a window whose own _NET_SUPPORTING_WM_CHECK names itself
#       (a check window left behind by an earlier window manager is gone, and fails the second
#       look). Fails, showing LOG, when PID ends first or after $KVL_WM_TIMEOUT seconds (20).
#   kvl_title_pattern TITLE
#       prints the regular expression (xdotool's --name) that matches exactly TITLE.
#   kvl_x_window TITLE [SECONDS]
#       prints the X window of the visible window titled exactly TITLE, waiting for it to show
#       (default 30 seconds); fails with an error naming the title.

kvl_script=${kvl_script:-$(basename "$0")}

# Microseconds since the epoch, for the time-outs ($SECONDS counts whole seconds only).
kvl_now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

kvl_x_start() {
  local screen=${1:-${XVFB_SCREEN:-1024x768x24}} dir="" pid
  if ! command -v Xvfb >/dev/null; then
    echo "$kvl_script: Xvfb is not installed (scripts/install-deps installs it)" >&2
    return 2
  fi
  kvl_private_dir dir xvfb-run-test
  # -noreset: the server keeps its state when the last client leaves, so a script may start the
  # program several times on one server.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  pid=$!
  kvl_on_exit kvl_stop_process "$pid"
  # Xvfb writes the display number once it accepts connections.
  local deadline=$(($(kvl_now_us) + 10000000))
  until [ -s "$dir/display" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$kvl_script: Xvfb did not start:" >&2
      cat "$dir/xvfb.log" >&2
      return 2
    fi
    if [ "$(kvl_now_us)" -ge "$deadline" ]; then
      echo "$kvl_script: Xvfb gave no display within 10 seconds" >&2
      return 2
    fi
    sleep 0.05
  done
  DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  export DISPLAY
  export QT_QPA_PLATFORM=xcb
  export XVFB_RUN_TEST_PID=$pid
  unset WAYLAND_DISPLAY
  kvl_x_dir=$dir
}

kvl_stop_process() {
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

kvl_wm_start() {
  local program=${1:-icewm} log pid
  if ! command -v "$program" >/dev/null; then
    echo "$kvl_script: the window manager $program is not installed (scripts/install-deps installs icewm)" >&2
    return 2
  fi
  # Its output beside the X server's, or in a private folder of its own on a server started
  # elsewhere.
  local dir=${kvl_x_dir:-}
  if [ -z "$dir" ]; then kvl_private_dir dir window-manager; fi
  log=$dir/wm.log
  "$program" >"$log" 2>&1 &
  pid=$!
  kvl_on_exit kvl_stop_process "$pid"
  kvl_wm_wait "$pid" "$program" "$log"
}

kvl_wm_wait() {
  local pid=$1 name=$2 log=$3 check own
  local deadline=$(($(kvl_now_us) + ${KVL_WM_TIMEOUT:-20} * 1000000))
  while :; do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    if [ -n "$check" ]; then
      own=$(xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
      if [ "$own" = "$check" ]; then return 0; fi
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$kvl_script: the window manager $name ended before it took the screen $DISPLAY:" >&2
      cat "$log" >&2
      return 2
    fi
    if [ "$(kvl_now_us)" -ge "$deadline" ]; then
      echo "$kvl_script: the window manager $name did not take the screen $DISPLAY within" \
        "${KVL_WM_TIMEOUT:-20} seconds (no _NET_SUPPORTING_WM_CHECK on the root window); its output:" >&2
      cat "$log" >&2
      return 2
    fi
    sleep 0.05
  done
}

kvl_title_pattern() {
  # xdotool matches a regular expression: quote the title so it matches only itself.
  printf '^%s$\n' "$(printf '%s' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g')"
}

kvl_x_window() {
  local pattern id deadline=$(($(kvl_now_us) + ${2:-30} * 1000000))
  pattern=$(kvl_title_pattern "$1")
  while :; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ "$(kvl_now_us)" -ge "$deadline" ]; then
      echo "$kvl_script: no window \"$1\" showed" >&2
      return 1
    fi
    sleep 0.1
  done
}
