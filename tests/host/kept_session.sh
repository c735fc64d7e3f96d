# The kept games' tests' shared steps, sourced after x_session.sh: the kept
# folder, its newest file, and the game's waits read off its kept recording
# ($recording, $game_pid, $window set by the test).
kept_dir=$XDG_STATE_HOME/voldram
kept() { { ls -t "$kept_dir"/game-*.rec 2>/dev/null || true; } | head -n 1; }
kept_count() { { ls "$kept_dir"/game-*.rec 2>/dev/null || true; } | wc -l; }
kept_more() { [ "$(kept_count)" -gt "$1" ]; }
count() { grep -c "^$1" "$recording" || true; }
# The game waits for a key, a new wait since `screens` of them.
waiting() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work"/game.err)"
  [ "$(count screen)" -gt "$1" ] && tail -n 1 "$recording" | grep -q '^screen '
}
keys() {
  local key screens
  for key in "$@"; do
    screens=$(count screen)
    xdotool key "$key"
    wait_for "the game to wait again after $key" 120 waiting "$screens"
  done
}
title_says() { xdotool getwindowname "$window" | grep -q -- "$1"; }
