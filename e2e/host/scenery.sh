#!/usr/bin/env bash
# The painted scenery in the real game window (WebKitGTK under Xvfb): start a round in the Archery
# Range (a sport scene's depth-styled backdrop with the bow) and in Holi Hungama (a festive
# backdrop with its cords), take a shot of the window each time and check known places of the
# scenery for their colours, and that the picture is far from flat.
#   e2e/host/scenery.sh [build-dir]
# The shots are kept in <build-dir>/host-scenery/. Prints "N passed, M failed" as its last line;
# exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work scenery
fresh_out host-scenery
need_built "$game" "$closer"
set_run_game

# Positions in the 1280 x 800 client area.
CARD_BTN=(640 463)  # the scene card's start button
HOLI_BTN=(775 655)  # "Holi" in the scene bar
SET_BTN=(783 727)   # "Settings" in the tool bar
GL3D_BTN=(1022 665) # "3D backdrop: ..." in the settings panel

# "r g b" of the pixel at x y of a shot.
pixel() { convert "$out/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
colours() { convert "$out/$1.png" -format '%k' info:; }

# check NAME SHOT X Y CONDITION: the condition is an arithmetic test on r, g and b.
check() {
  local r g b
  read -r r g b <<<"$(pixel "$2" "$3" "$4")"
  if (($5)); then pass "$1 (rgb $r $g $b at $3,$4)"; else fail "$1: rgb $r $g $b at $3,$4, wanted $5"; fi
}

launch_game "$out/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
wait_page || { fail "the page was not drawn"; exit; }

# --- A sport scene: the Archery Range's sunset, the first scene at start-up. The 2D backdrop is
# the subject, so the 3D backdrop is switched off where it could show.
click "${CARD_BTN[@]}"
click "${SET_BTN[@]}"
click "${GL3D_BTN[@]}"
shot settings
click "${SET_BTN[@]}"
sleep 1
shot archery
n=$(colours archery)
if [ "${n:-0}" -gt 2000 ]; then pass "archery: a painted picture ($n colours)"; else fail "archery: only $n colours"; fi
check "archery: the sun's glow over the ridge on the right" archery 1010 395 'r > 170 && g > 110 && r > b + 60'
check "archery: purple night sky high up" archery 640 130 'b > g && r > g && r + g + b < 200'
check "archery: dark green meadow" archery 1150 580 'g > r && g > b && g < 90'
check "archery: the bow's limb at the launch point" archery 168 645 'r > g + 15 && g > b && r > 60 && r < 160'

# --- A festive scene: the Holi courtyard, chosen in the scene bar.
click "${HOLI_BTN[@]}"
click "${CARD_BTN[@]}"
sleep 1
shot holi
n=$(colours holi)
if [ "${n:-0}" -gt 2000 ]; then pass "holi: a painted picture ($n colours)"; else fail "holi: only $n colours"; fi
check "holi: sandstone wall between the arches" holi 183 360 'r > 170 && r > g + 25 && g > b + 25'
check "holi: an arch's shadowed recess" holi 274 400 'r > g + 25 && g > b + 15 && r < 200'
check "holi: blue sky above the bunting" holi 560 30 'b > r + 30 && b > 150'
check "holi: warm courtyard floor" holi 100 560 'r > g && g > b && r > 150'

close_game
wait "$game_pid" 2>/dev/null
game_pid=
