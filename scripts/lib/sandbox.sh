# shellcheck shell=bash
# Sourced by the scripts (bash): private folders that go when the script ends, and the sandbox in
# which the program and the machine tool run as on a fresh desktop account of their own.
#
#   kvl_on_exit COMMAND [ARG...]
#       runs the command when the script ends, however it ends (the last registered runs first,
#       so a window manager stops before its X server); Ctrl+C and TERM end the script.
#   kvl_private_dir VAR LABEL
#       a new folder that only this user can enter (mktemp: mode 0700, a name nobody else could
#       have taken, under $TMPDIR or /tmp), removed when the script ends; its path goes to VAR.
#   kvl_sandbox VAR LABEL
#       a private folder laid out as a home of its own: config/ state/ data/ cache/ etc-xdg/ and
#       run/ (0700, the runtime folder); the machine image is machine.img in it.
#   kvl_sandbox_env DIR
#       the array KVL_SANDBOX_ENV: HOME, the XDG folders and KVL_MACHINE of that sandbox, as
#       NAME=VALUE words for env(1).
#   kvl_sandbox_enter DIR
#       exports the same settings in this shell.
#   kvl_sandbox_machine DIR KVLMACHINE [INIT-ARG...]
#       a fresh, unbranded machine image DIR/machine.img (kvlmachine init --force).
#   kvl_sandbox_started_before DIR
#       a profile whose first start is behind it: the program's first window is the welcome
#       dialog, not the silent first start.
# Nothing of the person running the script is read or written: no path under their home, no
# name under /tmp that another user could have made first.

kvl_script=${kvl_script:-$(basename "$0")}
kvl_exit_commands=()

kvl_run_exit_commands() {
  local i
  for ((i = ${#kvl_exit_commands[@]} - 1; i >= 0; i--)); do
    eval "${kvl_exit_commands[i]}" || true
  done
  kvl_exit_commands=()
}

kvl_on_exit() {
  local command
  printf -v command '%q ' "$@"
  kvl_exit_commands+=("$command")
  trap kvl_run_exit_commands EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# (The locals have names of their own: printf -v to a name that is also a local here would set
# the local.)
kvl_private_dir() {
  local kvl_pd_dir
  kvl_pd_dir=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")
  kvl_on_exit rm -rf "$kvl_pd_dir"
  printf -v "$1" '%s' "$kvl_pd_dir"
}

kvl_sandbox() {
  local kvl_sb_dir
  kvl_private_dir kvl_sb_dir "$2"
  mkdir -p "$kvl_sb_dir"/{config,state,data,cache,etc-xdg,run}
  chmod 700 "$kvl_sb_dir/run"
  printf -v "$1" '%s' "$kvl_sb_dir"
}

kvl_sandbox_env() {
  local dir=$1
  KVL_SANDBOX_ENV=(HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
    XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/run"
    XDG_CONFIG_DIRS="$dir/etc-xdg" KVL_MACHINE="$dir/machine.img")
}

kvl_sandbox_enter() {
  local setting
  kvl_sandbox_env "$1"
  for setting in "${KVL_SANDBOX_ENV[@]}"; do
    export "${setting?}"
  done
}

kvl_sandbox_machine() {
  local dir=$1 kvlmachine=$2
  shift 2
  "$kvlmachine" --image "$dir/machine.img" init --force "$@" >/dev/null
}

kvl_sandbox_started_before() {
  mkdir -p "$1/config/Korvel"
  printf '[Options]\nFirstBoot=1\n' >"$1/config/Korvel/Branding.conf"
}
