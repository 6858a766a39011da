// The soft darkening toward the window's edges, drawn last over the whole play field, and while
// the scene card shows, the card's dim over it.
// Each is a still layer (the fade alone, or the fade with the dim): painted once per size (and
// scene) and only copied after that, since where canvas drawing runs on the CPU filling a
// window-sized radial gradient costs a few milliseconds a frame, and copying the finished fade a
// fraction of that. (The copy's pixels may differ from a direct fill by a level or two where
// rounding falls differently.) The card's dim is drawn here rather than as the card's own
// background for a like reason: a window-sized translucent page layer over a field that changes
// every frame is blended anew with each frame where the page is composited on the CPU, which held
// the card under 60 frames a second there; in the vignette's copy it costs nothing more.
import { S } from '../core/state.js';
import { ctx, layer } from '../backdrops/paint.js';

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
function paintVignette() {
  const g = ctx();
  const { W, H } = S;
  const cx = W / 2;
  const cy = H / 2;
  const grad = g.createRadialGradient(cx, cy, 0.35 * Math.min(W, H), cx, cy, 0.8 * Math.max(W, H));
  grad.addColorStop(0, 'rgba(0,0,0,0)');
  grad.addColorStop(1, 'rgba(0,0,0,0.55)');
  g.fillStyle = grad;
  g.fillRect(0, 0, W, H);
}

/**
 * The card's dim: an ellipse of the window's proportions through its corners, from half the
 * near-black of the page at the centre to nearly all of it at the corners (a centred elliptical
 * gradient to the farthest corner, as a style sheet draws one).
 */
const CARD_DIM = { rgb: '7,6,11', inner: 0.5, outer: 0.93 };

function paintCardDim() {
  const g = ctx();
  const { W, H } = S;
  const r = (W / 2) * Math.SQRT2; // the ellipse's half-width; its half-height is r * H / W
  g.save();
  g.translate(W / 2, H / 2);
  g.scale(1, H / W);
  const grad = g.createRadialGradient(0, 0, 0, 0, 0, r);
  grad.addColorStop(0, `rgba(${CARD_DIM.rgb},${CARD_DIM.inner})`);
  grad.addColorStop(1, `rgba(${CARD_DIM.rgb},${CARD_DIM.outer})`);
  g.fillStyle = grad;
  g.fillRect(-r, -r, 2 * r, 2 * r);
  g.restore();
}

function paintVignetteAndDim() {
  paintVignette();
  paintCardDim();
}

/** Puts the fade over the play field; with `card`, the card's dim over that, in the same copy. */
export function drawVignette(card = false) {
  if (card) layer('vignette+card', paintVignetteAndDim);
  else layer('vignette', paintVignette);
}
