// The soft darkening toward the window's edges, drawn last over the whole play field.
// It is a still layer: painted once per size (and scene) and only copied after that, since where
// canvas drawing runs on the CPU filling a window-sized radial gradient costs a few milliseconds a
// frame, and copying the finished fade a fraction of that. (The copy's pixels may differ from a
// direct fill by a level or two where rounding falls differently.)
import { S } from '../core/state.js';
import { ctx, layer } from '../backdrops/paint.js';

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
function paint() {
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

/** Puts the fade over the play field. */
export function drawVignette() {
  layer('vignette', paint);
}
