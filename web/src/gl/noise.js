// Noise and interpolation for the 3D scenes: pure numbers, no three.js, so node tests import it.

export const clamp = (x, a, b) => (x < a ? a : x > b ? b : x);

/** Smoothstep from a to b; with a > b it falls: 0 at or above a, 1 at or below b. */
export function sst(a, b, x) {
  const u = clamp((x - a) / (b - a), 0, 1);
  return u * u * (3 - 2 * u);
}

export const lerp = (a, b, u) => a + (b - a) * u;

/** Component-wise lerp of two RGB triples. */
export const mix = (c1, c2, u) => [lerp(c1[0], c2[0], u), lerp(c1[1], c2[1], u), lerp(c1[2], c2[2], u)];

/** A repeatable number in [0, 1) per lattice point. */
export function hsh(x, y) {
  const s = Math.sin(127.1 * x + 311.7 * y) * 43758.5453;
  return s - Math.floor(s);
}

/** Value noise: smooth interpolation of hsh over the unit lattice. */
export function vn(x, y) {
  const x0 = Math.floor(x);
  const y0 = Math.floor(y);
  const fx = x - x0;
  const fy = y - y0;
  const u = fx * fx * (3 - 2 * fx);
  const v = fy * fy * (3 - 2 * fy);
  const a = hsh(x0, y0);
  const b = hsh(x0 + 1, y0);
  const c = hsh(x0, y0 + 1);
  const d = hsh(x0 + 1, y0 + 1);
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

/** Four octaves of value noise (frequencies 1, 2, 4, 8; amplitudes halving from 0.5): [0, 0.9375). */
export function fbm(x, y) {
  return 0.5 * vn(x, y) + 0.25 * vn(2 * x, 2 * y) + 0.125 * vn(4 * x, 4 * y) + 0.0625 * vn(8 * x, 8 * y);
}
