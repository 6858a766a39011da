// Debris on the floor or ground ages and goes; projectiles above a ground line cast a shadow.
// Pure rules: the drawing lives in draw/projectiles.js.
import { clamp } from './util.js';

/** Life lost per frame unit: about 286 frame units (4.8 s at 60 fps) from 1 to 0. */
export const DEBRIS_AGE = 0.0035;

/** A grounded item's opacity: opaque while life ≥ 1/3, then fading linearly to 0. */
export const debrisAlpha = (life) => clamp(3 * life, 0, 1);

/** Ages every grounded item by dt frame units and removes those whose life has run out. */
export function ageGrounded(list, dt) {
  for (const d of list) d.life -= DEBRIS_AGE * dt;
  let j = 0;
  for (const d of list) if (d.life > 0) list[j++] = d;
  list.length = j;
  return list;
}

/**
 * The ground shadow of a projectile h px above the ground line (0 on or below it): ellipse radii
 * and opacity. Wide and dark near the ground, small and faint high above it.
 */
export function shadowOf(h) {
  const hh = Math.max(0, h);
  return { rx: Math.max(4, 12 - 0.01 * hh), ry: 3, alpha: clamp(1 - hh / 700, 0.08, 0.45) };
}
