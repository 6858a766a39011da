// The hand-over from the 2D backdrop to the 3D one when the 3D backdrop arrives after start-up: a
// still of the 2D backdrop, painted once on a canvas of its own between the two, covers the 3D
// canvas while its first frame is drawn (shader compilation can take a good part of a second on
// a CPU rasteriser), then fades out over it. The play field above never changes, so nothing jumps.
import { S } from '../core/state.js';
import { BG } from './index.js';

const FADE_MS = 500;

/** Covers the 3D canvas `gl` with a still of the current scene's 2D backdrop and fades it out. */
export function fadeTo3D(gl) {
  const h = S.sc && S.sc.bg;
  const bg = typeof h === 'function' ? h : h ? BG[h] : null;
  if (!bg || !gl || !S.cv || !S.g) return;
  const c = document.createElement('canvas');
  c.width = S.cv.width;
  c.height = S.cv.height;
  c.setAttribute('aria-hidden', 'true');
  c.style.cssText =
    'position:fixed;inset:0;width:100%;height:100%;z-index:0;pointer-events:none;' +
    `transition:opacity ${FADE_MS}ms ease`;
  const keep = S.g;
  const g = c.getContext('2d');
  g.setTransform(S.DPR, 0, 0, S.DPR, 0, 0);
  S.g = g;
  try {
    bg(S.T);
  } catch (e) {
    return;
  } finally {
    S.g = keep;
  }
  gl.after(c);
  const done = () => c.remove();
  // The next frame draws (and compiles) the 3D backdrop under the still; the fade starts after it.
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      c.addEventListener('transitionend', done, { once: true });
      setTimeout(done, FADE_MS + 200); // a page in the background runs no transitions
      c.style.opacity = '0';
    }),
  );
}
