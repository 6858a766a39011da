// The soft darkening toward the window's edges, drawn last over the whole play field.

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
export function drawVignette(g, W, H) {
  const cx = W / 2;
  const cy = H / 2;
  const grad = g.createRadialGradient(cx, cy, 0.35 * Math.min(W, H), cx, cy, 0.8 * Math.max(W, H));
  grad.addColorStop(0, 'rgba(0,0,0,0)');
  grad.addColorStop(1, 'rgba(0,0,0,0.55)');
  g.fillStyle = grad;
  g.fillRect(0, 0, W, H);
}
