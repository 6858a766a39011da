#!/usr/bin/env bash
# The page's layers in the real game window (WebKitGTK under Xvfb) made 800 x 600: the scene
# card's button is pressed where it shows, and while the round's first line of commentary shows,
# the commentary box must stand below the top row, leaving the HUD readable (its gold score figure
# drawn, no pixel of the box's red among the top row).
#   e2e/host/layers.sh [build-dir]
# The shots are kept in <build-dir>/host-layers/. Prints "N passed, M failed" as its last line;
# exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb 1024x768x24
start_work layers
fresh_out host-layers
need_built "$game" "$closer"
set_run_game

# Reads a shot with the repository's PNG reader and prints what the checks need:
#   gold X Y        the middle of the goldest row in the band y0..y1 (the card's button), or "none"
#   comm TOP N      the first row holding the commentary box's red (in its columns), and how many
#   hud N           gold pixels of the HUD's score figure in the top row (y < 66, x > 0.4 W)
#   topred N        pixels of the box's red among the top row
measure() { # shot, y0, y1
  (cd "$root" && node --input-type=module -e '
import { readFileSync } from "node:fs";
import { PNG } from "pngjs";
const [file, y0, y1] = process.argv.slice(1);
const { width: w, height: h, data } = PNG.sync.read(readFileSync(file));
const at = (x, y) => { const i = 4 * (y * w + x); return [data[i], data[i + 1], data[i + 2]]; };
const gold = ([r, g, b]) => r > 200 && g > 150 && g < 215 && b < 140;
const red = ([r, g, b]) => r > 110 && g < 50 && b < 65;
// The button is the row with the most gold in the band (a filled pill beats the gold lettering).
let best = { n: 0, y: 0, x: 0 };
const row = new Map();
let top = -1, cn = 0, hud = 0, topred = 0;
for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
  const p = at(x, y);
  if (y >= +y0 && y < +y1 && gold(p)) {
    const r = row.get(y) || { n: 0, x: 0 };
    r.n++; r.x += x; row.set(y, r);
    if (r.n > best.n) best = { n: r.n, y, x: r.x };
  }
  if (red(p) && y < 66) topred++;
  // The box lies at the left, from 20 px, up to 460 px wide.
  if (red(p) && x < 480 && y < 300) { cn++; if (top < 0) top = y; }
  if (y < 66 && x > 0.4 * w && gold(p)) hud++;
}
console.log(best.n > 30 ? `gold ${Math.round(best.x / best.n)} ${best.y}` : "gold none");
console.log(`comm ${top} ${cn}`);
console.log(`hud ${hud}`);
console.log(`topred ${topred}`);
' "$shots/$1.png" "$2" "$3")
}

launch_game "$out/game.log"
win=$(find_window) || { fail "the game window did not appear"; exit; }
xdotool windowsize --sync "$win" 800 600
sleep 2
geo=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
if [ "$geo" = 800x600 ]; then pass "the window is 800 x 600"; else fail "the window is $geo"; fi

# The card's button: the gold between the top row and the bottom stack.
btn=none
for _ in $(seq 1 50); do
  shot card
  read -r _ bx by < <(measure card 90 420 | grep '^gold')
  [ "${bx:-none}" != none ] && { btn="$bx $by"; break; }
  sleep 0.3
done
if [ "$btn" = none ]; then fail "no card button to press"; exit; fi
pass "the card's button shows at $btn"
click_pause=0.2 click $btn

# The first line of commentary shows for a few seconds from the round's start.
found=0
for i in $(seq 1 20); do
  shot "round-$i"
  read -r _ ctop cn < <(measure "round-$i" 0 0 | grep '^comm')
  if [ "${cn:-0}" -gt 2000 ]; then found=$i; break; fi
  sleep 0.2
done
if [ "$found" -eq 0 ]; then fail "no line of commentary showed"; exit; fi
cp "$out/round-$found.png" "$out/round.png"
read -r _ hud < <(measure round 0 0 | grep '^hud')
read -r _ topred < <(measure round 0 0 | grep '^topred')
if [ "$ctop" -ge 66 ]; then pass "the commentary box starts below the top row (row $ctop)"; else fail "the commentary box reaches row $ctop"; fi
if [ "$topred" -eq 0 ]; then pass "no part of the box over the top row"; else fail "$topred pixels of the box over the top row"; fi
if [ "$hud" -gt 20 ]; then pass "the HUD's gold score figure is drawn ($hud pixels)"; else fail "the HUD's score figure is hidden ($hud gold pixels)"; fi

close_game
wait "$game_pid" 2>/dev/null
game_pid=
