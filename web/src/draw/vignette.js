// The soft darkening toward the window's edges, drawn last over the whole play field.
// The gradient is made once per context and size and kept: the same fill each frame, with no
// allocation. (A copy drawn once into an offscreen canvas would be cheaper to put down, but its
// pixels come out up to 2 levels off the direct fill, where the gradient meets the field.)

let made = null; // { g, W, H, grad }

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
export function drawVignette(g, W, H) {
  if (!made || made.g !== g || made.W !== W || made.H !== H) {
    const cx = W / 2;
    const cy = H / 2;
    const grad = g.createRadialGradient(cx, cy, 0.35 * Math.min(W, H), cx, cy, 0.8 * Math.max(W, H));
    grad.addColorStop(0, 'rgba(0,0,0,0)');
    grad.addColorStop(1, 'rgba(0,0,0,0.55)');
    made = { g, W, H, grad };
  }
  g.fillStyle = made.grad;
  g.fillRect(0, 0, W, H);
}
