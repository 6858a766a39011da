// Fitting the player's photo into a target's window, and the photo's colour treatment done by hand
// for web views whose canvas has no `filter`. Pure: no page, no canvas.

/**
 * Cover fit of a pw × ph photo into a w × h box centred on the origin: scaled so it covers the
 * whole box (only one axis has an excess), centred horizontally, and placed vertically by biasY
 * (0 keeps the photo's top at the box's top, 0.5 centres it, 1 keeps its bottom at the bottom).
 * Returns the drawn rectangle { x, y, w, h } (top left and size).
 */
export function coverBox(pw, ph, w, h, biasY = 0.5) {
  const s = Math.max(w / pw, h / ph);
  const dw = pw * s;
  const dh = ph * s;
  return { x: -dw / 2, y: -h / 2 - (dh - h) * biasY, w: dw, h: dh };
}

/** The photo's colour treatment, as a canvas filter string. */
export const PHOTO_FILTER = 'contrast(1.08) saturate(1.12) brightness(1.03)';

const CONTRAST = 1.08;
const SATURATE = 1.12;
const BRIGHTNESS = 1.03;
const cl = (v) => (v < 0 ? 0 : v > 255 ? 255 : v);

/**
 * The same treatment applied to RGBA pixel data in place (the filter functions' own definitions,
 * in order, each result kept within 0 ... 255): contrast, then saturation, then brightness.
 */
export function filterPixels(d) {
  const c = CONTRAST;
  const co = 127.5 * (1 - c);
  const s = SATURATE;
  const m00 = 0.213 + 0.787 * s, m01 = 0.715 - 0.715 * s, m02 = 0.072 - 0.072 * s;
  const m10 = 0.213 - 0.213 * s, m11 = 0.715 + 0.285 * s, m12 = 0.072 - 0.072 * s;
  const m20 = 0.213 - 0.213 * s, m21 = 0.715 - 0.715 * s, m22 = 0.072 + 0.928 * s;
  const b = BRIGHTNESS;
  for (let i = 0; i < d.length; i += 4) {
    const r0 = cl(d[i] * c + co);
    const g0 = cl(d[i + 1] * c + co);
    const b0 = cl(d[i + 2] * c + co);
    const r1 = cl(m00 * r0 + m01 * g0 + m02 * b0);
    const g1 = cl(m10 * r0 + m11 * g0 + m12 * b0);
    const b1 = cl(m20 * r0 + m21 * g0 + m22 * b0);
    d[i] = cl(r1 * b);
    d[i + 1] = cl(g1 * b);
    d[i + 2] = cl(b1 * b);
  }
  return d;
}
