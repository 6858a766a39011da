#!/usr/bin/env bash
# The target in the real game window: under Xvfb, start the game (Archery Range, the first scene)
# and a round, see the archery boss drawn without a photo, press "Sample portrait" with a real click and see
# the portrait inside the boss with the rings as thin white outlines over it, in the colours the
# photo treatment gives. (The WebKitGTK 2.50 web view here has no canvas `filter`, so this checks the
# page's own treatment of the pixels.)
#   e2e/host/target.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure. The captures stay
# in <build-dir>/host-test-target/.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work target
fresh_out host-test-target
check() { if eval "$2"; then pass "$1"; else fail "$1${3:+: $3}"; fi; }
need_built "$game" "$closer"
set_run_game

# Client-area positions at 1280 x 800: the archery boss's centre (0.72·W, 0.45·H; it bobs by up to
# 5 px), its radius 0.085·min(W, H) = 68, the foot of its stand at 0.7·H, and the buttons.
CX=922
CY=360
R=68
CARD_BTN=(640 463)
SAMPLE_BTN=(518 727)
AWAY=(300 300)

# "R G B" of the pixel (x, y) of capture $1.
px() { convert "$out/$1.png" -crop "1x1+$2+$3" -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:; }
# Largest channel value along the horizontal run from (x0, y) to (x1, y) of capture $1.
brightest() {
  convert "$out/$1.png" -crop "$(($3 - $2 + 1))x1+$2+$4" -colorspace gray -format '%[fx:int(255*maxima+.5)]' info:
}
near() { # "R G B" "R G B" tolerance
  local a b
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ "${d#-}" -le "$3" ] || return 1
  done
}

launch_game "$out/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }

# The page is up once the card's gold button is drawn.
wait_page
check "the page is drawn" "[ $? = 0 ]"
# The scene card dims the field: its button starts a round, and the field shows undimmed.
xdotool mousemove --window "$win" --sync "${CARD_BTN[@]}" click 1
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
# Without a photo: the outer ring, between 0.8·r and r, is the off-white archery ring; the stand's
# post below the boss is brown. The shot is taken once the ring shows undimmed (or the wait ends).
ring_now() { shot none; ring=$(px none $((CX + R * 9 / 10)) $CY); near "$ring" '244 241 234' 12; }
wait_for 5 ring_now
check "without a photo the boss's outer ring is off-white (#f4f1ea)" "near '$ring' '244 241 234' 12" "got $ring"
post=$(px none $CX 530)
check "the stand's post is drawn (#3a2a1e)" "near '$post' '58 42 30' 12" "got $post"

xdotool mousemove --window "$win" --sync "${SAMPLE_BTN[@]}" click 1
sleep 0.3
xdotool mousemove --window "$win" --sync "${AWAY[@]}"
photo_now() {
  shot photo
  read -r r g b <<<"$(px photo $((CX + R * 9 / 10)) $CY)"
  [ "$r" -lt 120 ] && [ "$g" -lt 120 ]
}
wait_for 10 photo_now
have=$?
check "with the sample portrait the outer ring shows the photo's dark backdrop" "[ $have = 0 ]" "got $r $g $b"

# The portrait's hood (#4a3450) fills the boss's middle, in its treated colours: contrast 1.08,
# saturation 1.12, brightness 1.03 make it 74 46 81 (untreated it would read 74 52 80).
mid=$(px photo $CX $CY)
check "the middle shows the portrait's hood in the treated colours (74 46 81)" "near '$mid' '74 46 81' 3" "got $mid"
# The rings over a photo are thin white outlines: one crosses the run from 0.5·r to 0.7·r.
lit=$(brightest photo $((CX + R / 2)) $((CX + R * 7 / 10)) $CY)
check "a white ring outline lies over the photo" "[ $lit -gt 170 ]" "brightest $lit"
post=$(px photo $CX 530)
check "the stand's post is still drawn" "near '$post' '58 42 30' 12" "got $post"
convert "$out/photo.png" -crop "$((3 * R))x$((4 * R))+$((CX - 3 * R / 2))+$((CY - 3 * R / 2))" +repage "$out/target.png"

close_game || kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
