#!/usr/bin/env bash
# The target's face in the real game window under Xvfb: a round in the Archery Range shows the
# cartoon face on the boss and the greeting in its speech bubble; a real drag in the Dart Room
# puts a dart through the centre, and the board goes dizzy, with stars circling above it and a
# line in the bubble; a tomato thrown at the cut-out leaves its splat there.
#   e2e/host/face.sh [build-dir]
# Prints "N passed, M failed" as its last line; exits non-zero on any failure. The captures stay
# in <build-dir>/host-test-face/.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb
start_work face
fresh_out host-test-face
check() { if eval "$2"; then pass "$1"; else fail "$1${3:+: $3}"; fi; }
need_built "$game" "$closer"
set_run_game

# Client-area positions at 1280 x 800. The archery boss: centre (922, 360), radius 68, face size
# 0.75·68 = 51, so its eyes sit about 21 px above the centre; it bobs by a few pixels. The dart
# board: centre (640, 288), radius 192, its top at 96; the dart leaves from (640, 736).
CARD_BTN=(640 463)
DARTS_BTN=(325 654)
TOMATO_BTN=(955 654)
AWAY=(300 300)
# Where the dizzy stars can be: the width of the dart board's reach, from below the HUD's row to
# the top of the board at its lowest home (the HUD ends 82 px down).
STAR_BAND='780 180 250 90'

# Pixels of capture $1 within the box "W H X Y" that are within $3 % of colour $4.
count() {
  local w h x y differ
  read -r w h x y <<<"$2"
  convert "$out/$1.png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off "$out/crop.png"
  convert -size "${w}x${h}" "xc:$4" "$out/flat.png"
  differ=$(compare -metric AE -fuzz "$3%" "$out/crop.png" "$out/flat.png" null: 2>&1)
  echo $((w * h - ${differ%% *}))
}

# Pixels of capture $1 within the box "W H X Y" in the stars' gold: the vignette darkens them by
# up to a tenth near the window's top, so this goes by the channels' ratios, which it keeps (and
# which the HUD's gold, the board's cream and the bubble's white do not share).
count_gold() {
  local w h x y
  read -r w h x y <<<"$2"
  convert "$out/$1.png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off \
    -fx "$GOLD" -format '%[fx:int(mean*w*h+.5)]' info:
}
GOLD='(r > 0.35 && g > 0.84 * r && g < 0.95 * r && b < 0.6 * r) ? 1 : 0'

# The box "W H X Y" of capture $1 that holds the gold pixels found in the box $2, in window
# coordinates (call it only where count_gold found some).
gold_box() {
  local w h x y b
  read -r w h x y <<<"$2"
  b=$(convert "$out/$1.png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -fx "$GOLD" \
    -bordercolor black -border 1 -trim -format '%w %h %X %Y' info:)
  read -r w h bx byy <<<"$b"
  echo "$w $h $((x + ${bx#+} - 1)) $((y + ${byy#+} - 1))"
}

# Here a click moves the pointer off the buttons at once, without a pause.
click() { xdotool mousemove --window "$win" --sync "$1" "$2" click 1; xdotool mousemove --window "$win" --sync "${AWAY[@]}"; }

launch_game "$out/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }

card_drawn() { shot probe; n=$(count probe "40 10 620 450" 12 '#e7b96a'); [ "${n:-0}" -gt 100 ]; }
wait_for 20 card_drawn
up=$?
check "the page is drawn" "[ $up = 0 ]"

# --- Archery: the face on the boss and the greeting above it ------------------------------------
click "${CARD_BTN[@]}"
face=0
bubble=0
# The greeting comes 1.3 s into the round and stays at least 1.5 s (later on a slow machine).
for i in $(seq 1 $((40 * slow))); do
  sleep 0.1
  shot "archery-$i"
  # White eyeballs and ink (pupils, outlines, smile) in the box of the face's upper half.
  w=$(count "archery-$i" "70 36 887 322" 8 '#ffffff')
  k=$(count "archery-$i" "70 60 887 322" 10 '#1a1220')
  [ "$w" -gt 150 ] && [ "$k" -gt 60 ] && face=$i
  # The bubble's body, 26 px above the boss's top (292) and a little right of its centre; the
  # vignette darkens it a little.
  bb=$(count "archery-$i" "140 30 872 251" 8 '#fffaf0')
  [ "$bb" -gt 1500 ] && { bubble=$i; break; }
done
check "the cartoon face is drawn on the boss (white eyes, ink lines)" "[ $face -gt 0 ]" "white $w, ink $k"
check "the greeting shows in a speech bubble above the boss" "[ $bubble -gt 0 ]" "bubble pixels $bb"
[ $bubble -gt 0 ] && cp "$out/archery-$bubble.png" "$out/archery.png"
[ $bubble -gt 0 ] && convert "$out/archery.png" -crop 320x300+760+200 +repage "$out/archery-face.png"

# --- Darts: a dart through the centre makes the board dizzy --------------------------------------
click "${DARTS_BTN[@]}"
sleep 0.3
click "${CARD_BTN[@]}"
sleep 3.2 # past the greeting
xdotool mousemove --window "$win" --sync 640 440 mousedown 1
for y in 430 420 410 400; do xdotool mousemove --window "$win" --sync 640 $y; done
xdotool mouseup 1
# Captures first, as fast as they come, and only then the counting: the stars last 1.8 s.
for i in $(seq 1 12); do shot "darts-$i"; done
stars=0
for i in $(seq 1 12); do
  # The hit moves the board's home by up to 64 px each way, and the stars circle just above the
  # board's top, wherever it went: look along the whole field below the HUD's row.
  s=$(count_gold "darts-$i" "$STAR_BAND")
  [ "$s" -gt 30 ] && { stars=$i; break; }
done
check "a centre hit puts dizzy stars above the board" "[ $stars -gt 0 ]" "star pixels $s"
if [ $stars -gt 0 ]; then
  # The bubble stands above the board as the stars do: its body reaches from about 30 px above
  # the stars' highest point to about level with it, so its box follows them (below the HUD).
  read -r _ _ _ sy <<<"$(gold_box "darts-$stars" "$STAR_BAND")"
  by=$((sy - 42 < 90 ? 90 : sy - 42))
  # The bubble grows in over its first 0.15 s: the frame of the hit may show it half grown.
  bubble=0
  for i in $(seq "$stars" $((stars + 2))); do
    [ -e "$out/darts-$i.png" ] || break
    bb=$(count "darts-$i" "880 $((sy + 12 - by)) 200 $by" 8 '#fffaf0')
    [ "$bb" -gt 1500 ] && { bubble=$i; break; }
  done
  check "and a line in the bubble" "[ $bubble -gt 0 ]" "bubble pixels $bb (stars from y $sy)"
  [ $bubble -gt 0 ] && convert "$out/darts-$bubble.png" -crop 640x420+320+0 +repage "$out/darts-face.png"
fi

# --- Tamatar: a tomato on the cut-out (home at 768, 352; 210 x 284) leaves a red splat ---------
sleep 2 # the controls, hidden during the throw, come back
click "${TOMATO_BTN[@]}"
sleep 0.3
click "${CARD_BTN[@]}"
sleep 3.2
xdotool mousemove --window "$win" --sync 800 280 mousedown 1
for y in 270 260 250; do xdotool mousemove --window "$win" --sync 800 $y; done
xdotool mouseup 1
sleep 1.5 # the flight, and any burst of juice gone
shot tomato
# The hit moves the cut-out's home: look over the field above the ready tomato at the launch point.
red=$(count tomato "1000 500 140 60" 14 '#c8261f')
check "a tomato leaves its splat on the cut-out" "[ $red -gt 300 ]" "red pixels $red"
convert "$out/tomato.png" -crop 1000x500+140+60 +repage "$out/tomato-field.png"

close_game || kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
