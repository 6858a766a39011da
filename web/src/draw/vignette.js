// The soft darkening toward the window's edges, drawn last over the whole play field. It never
// moves, so it is painted once per canvas size on a canvas of its own and copied each frame: a
// copy costs a CPU rasteriser far less than a radial gradient worked out per pixel.

let cache = null;
const key = { cw: 0, ch: 0, W: 0, H: 0 };

/** Radial fade from clear at 0.35 of the short side to 55 % black at 0.8 of the long side. */
export function paintVignette(g, W, H) {
  const cx = W / 2;
  const cy = H / 2;
  const grad = g.createRadialGradient(cx, cy, 0.35 * Math.min(W, H), cx, cy, 0.8 * Math.max(W, H));
  grad.addColorStop(0, 'rgba(0,0,0,0)');
  grad.addColorStop(1, 'rgba(0,0,0,0.55)');
  g.fillStyle = grad;
  g.fillRect(0, 0, W, H);
}

/** The vignette over the W x H field of `g`, from the cache (repainted when the canvas changes size). */
export function drawVignette(g, W, H) {
  const cw = g.canvas.width;
  const ch = g.canvas.height;
  if (typeof document === 'undefined' || !cw || !ch) {
    paintVignette(g, W, H);
    return;
  }
  if (key.cw !== cw || key.ch !== ch || key.W !== W || key.H !== H) {
    cache = cache || document.createElement('canvas');
    cache.width = cw;
    cache.height = ch;
    const c = cache.getContext('2d');
    c.setTransform(cw / W, 0, 0, ch / H, 0, 0);
    paintVignette(c, W, H);
    Object.assign(key, { cw, ch, W, H });
  }
  g.drawImage(cache, 0, 0, W, H);
}
