#!/usr/bin/env bash
# The effects in the real game window under Xvfb: a Holi round, five throws at the target with
# real pointer drags; a hit's powder, colour dots and popups must show around the target. The
# window is captured before the throws and after each into BUILD/host-test/effects-*.png, to be
# looked at (balloons rising, the banner of the round's start, the hits' clouds).
#   e2e/host/effects-window.sh BUILD_DIR
# Prints "N passed, M failed" last and exits non-zero on any failure.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

resolve_build "$@"
under_xvfb

# BUILD/host-test is shared with run.sh: only this check's captures are replaced.
out="$build/host-test"
mkdir -p "$out"
rm -f "$out"/effects-*.png
start_work effects
shots=$out
click_pause=0.5

check() { # name, status, detail
  if [ "$2" -eq 0 ]; then pass "$1"; else fail "$1${3:+: $3}"; fi
}

# The release point that throws a Holi balloon into the target's centre at 1280 x 800, worked out
# with the game's own layout and flight code, and the target's centre.
read -r AX AY TX TY TR < <(cd "$root" && node --input-type=module -e '
import { S } from "./web/src/core/state.js";
import { SC_LIST } from "./web/src/core/scenes.js";
import { setScene } from "./web/src/core/layout.js";
import { physics, velFrom } from "./web/src/core/flight.js";
S.W = 1280; S.H = 800;
setScene(SC_LIST.findIndex((s) => s.id === "holi"));
let best = null;
for (let x = 340; x <= 1240; x += 4) for (let y = 120; y <= 590; y += 4) {
  const v = velFrom(x, y); const p = { x: S.ORG.x, y: S.ORG.y, vx: v.vx, vy: v.vy };
  for (let f = 0; f < 120 && p.y < S.H; f++) {
    physics(p, 1);
    const d = Math.hypot(p.x - S.tg.x, p.y - S.tg.y);
    if (!best || d < best.d) best = { x, y, d };
  }
}
console.log(best.x, best.y, Math.round(S.tg.x), Math.round(S.tg.y), Math.round(S.tg.r));')

set_run_game -r
launch_game "$work/game.log"
win=$(find_window any)
check "the game window opens" $([ -n "$win" ]; echo $?)
[ -n "$win" ] || exit
CARD_BTN=(640 463)
wait_page
check "the page is drawn" $?

click 775 655 # the Holi scene button
click 640 463 # the card's button starts the round
sleep 5.5     # the first balloon is up by now
shot effects-0
for i in 1 2 3 4 5; do
  xdotool mousemove --window "$win" --sync "$AX" "$((AY + 20))" mousedown 1 \
    mousemove --window "$win" --sync "$AX" "$((AY + 10))" mousemove --window "$win" --sync "$AX" "$AY" mouseup 1
  sleep 0.7
  shot "effects-$i"
done

# Around the target's first home: the first hit's cloud, dots and popups, against the frame before.
size=$((4 * TR))
crop() { convert "$out/effects-$1.png" -crop "${size}x${size}+$((TX - 2 * TR))+$((TY - 2 * TR))" +repage "$work/crop-$1.png"; }
crop 0
crop 2
changed=$(compare -metric AE -fuzz 6% "$work/crop-0.png" "$work/crop-2.png" null: 2>&1 | cut -d' ' -f1)
check "a hit's powder and popups show around the target" $([ "${changed%%.*}" -gt 3000 ]; echo $?) \
  "$changed pixels changed; see $out/effects-*.png"
