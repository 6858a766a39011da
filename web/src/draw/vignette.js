// The soft darkening toward the window's edges, drawn last over the whole play field.
// It is painted once per size and pixel ratio into a canvas of its own and only copied after
// that: where canvas drawing runs on the CPU, filling a window-sized radial gradient costs a few
// milliseconds a frame, and copying the finished fade a fraction of that. The copy covers the
// canvas's device pixels one to one, so nothing is resampled (its pixels may differ from a
// direct fill by a level or two where rounding falls differently).

let made = null; // { W, H, dpr, cv }

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
function paint(g, W, H) {
  const cx = W / 2;
  const cy = H / 2;
  const grad = g.createRadialGradient(cx, cy, 0.35 * Math.min(W, H), cx, cy, 0.8 * Math.max(W, H));
  grad.addColorStop(0, 'rgba(0,0,0,0)');
  grad.addColorStop(1, 'rgba(0,0,0,0.55)');
  g.fillStyle = grad;
  g.fillRect(0, 0, W, H);
}

/** Puts the fade over the field of W x H CSS pixels; `g` draws at its canvas's pixel ratio. */
export function drawVignette(g, W, H) {
  const dpr = g.canvas && W > 0 ? g.canvas.width / W : 1;
  if (typeof document === 'undefined' || !(dpr > 0) || !g.canvas) {
    paint(g, W, H);
    return;
  }
  if (!made || made.W !== W || made.H !== H || made.dpr !== dpr) {
    const cv = document.createElement('canvas');
    cv.width = Math.max(1, Math.round(W * dpr));
    cv.height = Math.max(1, Math.round(H * dpr));
    const lg = cv.getContext('2d');
    lg.setTransform(dpr, 0, 0, dpr, 0, 0);
    paint(lg, W, H);
    made = { W, H, dpr, cv };
  }
  g.drawImage(made.cv, 0, 0, W, H);
}
