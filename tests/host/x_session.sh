# A virtual X display with a window manager, for the tests of the window;
# sourced by them. Gives `work` (a scratch folder), DISPLAY, `game_pid` and
# `window` for the program under test, and the helpers below; removes it all
# at exit. The caller sets `tool` (x_window_tool) first, and may define
# window_state, said when a wait times out. X_SCREEN (WIDTHxHEIGHTxDEPTH)
# sets the screen's size, and X_FONT_PATH the server's font path: a test
# of a desktop without the X core fonts gives "built-ins", the two the
# server cannot start without.
skip=77

for needed in Xvfb xdotool jwm; do
  if ! command -v "$needed" >/dev/null; then
    if [ "${CI:-}" = "true" ]; then echo "FAIL: $needed is missing"; exit 1; fi
    echo "SKIP: $needed is missing (tools/install-deps.sh installs it)"
    exit $skip
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 4>&1  # for failures met inside a poll, whose output is hidden
fail() { echo "FAIL: $*" >&4; exit 1; }
window_state() { echo "not looked at"; }

# The test needs the game's pictures in DIR: skipped without them, failed in CI.
need_pictures() {
  compgen -G "$1/*.gif" >/dev/null && return
  if [ "${CI:-}" = "true" ]; then fail "no pictures in $1"; fi
  echo "SKIP: no pictures in $1"
  exit $skip
}

# A display number of its own: Xvfb picks a free one and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 "${X_SCREEN:-1280x1024x24}" -nolisten tcp ${X_FONT_PATH:+-fp "$X_FONT_PATH"} \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy  # no sound card needed, and no noise from probing one
# Standard error leads to a file here, as from a desktop menu: the tests read
# it, and only the box's own test lets the box show.
export VOLDRAM_NO_MESSAGE_BOX=1
# Settings of their own, the first start's warning already given.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/voldram"
echo "flashing-warning-shown=yes" >"$XDG_CONFIG_HOME/voldram/settings.ini"
# The games played are kept here, not in the player's own folder.
export XDG_STATE_HOME=$work/state
export TSAN_OPTIONS="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")")/tsan.supp ${TSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")")/lsan.supp ${LSAN_OPTIONS:-}"

# Polls `command` until it succeeds, for at most `seconds`.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "timed out waiting for $what (the window: $(window_state 2>&1))"
    sleep 0.05
  done
}

# A window manager, as every desktop has: it frames the window and carries
# out its full screen requests.
# On a loaded machine it has been seen to find the new display not yet
# answering and give up at once, so it is started again a few times.
wm_tries=0
start_wm() {
  wm_tries=$((wm_tries + 1))
  jwm >"$work/wm.log" 2>&1 &
  wm_pid=$!
}
wm_ready() {
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
    [ "$wm_tries" -lt 5 ] || fail "the window manager ended: $(cat "$work/wm.log")"
    sleep 1
    start_wm
    return 1
  fi
  xdotool get_num_desktops
}
start_wm
wait_for "the window manager" 120 wm_ready

window=""
find_window() {
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window showed: $(cat "$work"/*.err)"
  window=$(xdotool search --onlyvisible --name '^Voldram( - .*)?$' | head -1) && [ -n "$window" ]; }

look() { "$tool" look "$window"; }
# look's fields: width height left top right bottom centre
looks_like() { [ "$(look)" = "$*" ]; }
centre_is() { [ "$(look | cut -d' ' -f7)" = "$1" ]; }
size_is() { [ "$(look | cut -d' ' -f1-2)" = "$1 $2" ]; }

ended_with() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1"
}
wait_for_exit() { # seconds
  local end=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ $SECONDS -lt $end ] || fail "the process did not end"
    sleep 0.05
  done
}
