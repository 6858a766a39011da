// Short-lived effects as game state: the emitters that fill the particle list, and the aging of
// particles, popups and the banner. Particles move in slowed frame units; popups and the banner
// age in real seconds. Their painting is in draw/effects.js.
import { S } from './state.js';
import { pick, rand, rnd } from './random.js';
import { TAU } from './util.js';

/** The confetti palette. */
export const CONF_COLS = ['#ffd36e', '#ff5d73', '#4fb3ff', '#7be08a', '#c38bff', '#ffffff'];

export const GRAVITY = 0.3; // default downward acceleration, px per frame unit squared
export const DECAY = 0.025; // default life lost per frame unit
export const POP_RATE = 1.2; // popup age per real second: a popup lives 1 / 1.2 s
export const BANNER_SECS = 1.4;
export const BANNER_GROW = 0.18; // seconds of grow-in from 60 %
export const BANNER_FADE = 1; // fading starts here and lasts until BANNER_SECS

/** n particles of one colour and shape, thrown into the upper half from (x, y). */
export function burstAt(x, y, col, n, shape) {
  const big = shape === 'shard' ? 5 : 3;
  for (let i = 0; i < n; i++) {
    const a = rnd(-Math.PI, 0);
    const s = rnd(2, 9);
    const vx = Math.cos(a) * s * (rand() < 0.5 ? 0.6 : 1);
    S.parts.push({
      x,
      y,
      vx,
      vy: Math.sin(a) * s,
      life: 1,
      col,
      shape,
      r: rnd(0.6, 1) * big,
      rot: rnd(0, TAU),
      vr: rnd(-0.3, 0.3),
    });
  }
}

/** n confetti pieces from (x, y); with a colour, about 60 % of them wear it. */
export function confetti(x, y, n, col) {
  for (let i = 0; i < n; i++) {
    const a = rnd(0, TAU);
    const s = rnd(2, 8);
    const vx = Math.cos(a) * s;
    const vy = Math.sin(a) * s - 3;
    const c = col && rand() < 0.6 ? col : pick(CONF_COLS);
    S.parts.push({
      x,
      y,
      vx,
      vy,
      life: 1,
      col: c,
      shape: 'conf',
      r: rnd(3, 6),
      rot: rnd(0, TAU),
      vr: rnd(-0.4, 0.4),
      gr: 0.12,
      dec: 0.012,
    });
  }
}

/** The hanging cloud of a Holi hit: 14 slow puffs of powder that drift upwards as they fade. */
export function gulal(x, y, col) {
  for (let i = 0; i < 14; i++) {
    const a = rnd(0, TAU);
    const s = rnd(0.4, 2.2);
    S.parts.push({
      x,
      y,
      vx: Math.cos(a) * s,
      vy: Math.sin(a) * s - 0.6,
      life: 1,
      col,
      shape: 'puff',
      r: rnd(10, 22),
      rot: 0,
      vr: 0,
      gr: -0.01,
      dec: 0.012,
    });
  }
}

/** Moves and ages every particle by dt frame units, then drops those whose life has ended. */
export function updateParticles(dt) {
  const parts = S.parts;
  const T = S.T;
  const drag = Math.pow(0.97, dt);
  let keep = 0;
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i];
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.vy += (p.gr !== undefined ? p.gr : GRAVITY) * dt;
    if (p.shape === 'conf') {
      p.vx *= drag;
      p.x += 0.6 * Math.sin(0.2 * T + p.rot); // flutter: once a frame, on the unslowed clock
    }
    p.rot += p.vr * dt;
    p.life -= (p.dec !== undefined ? p.dec : DECAY) * dt;
    if (p.life > 0) parts[keep++] = p;
  }
  parts.length = keep;
}

/** Ages the popups by sec real seconds and drops those that have run their course. */
export function agePopups(sec) {
  const pops = S.pops;
  let keep = 0;
  for (let i = 0; i < pops.length; i++) {
    const p = pops[i];
    p.t += POP_RATE * sec;
    if (p.t < 1) pops[keep++] = p;
  }
  pops.length = keep;
}

/** Ages the banner by sec real seconds; returns it, or null once it is gone (or none shows). */
export function ageBanner(sec) {
  const b = S.banner;
  if (!b) return null;
  b.t += sec;
  if (b.t > BANNER_SECS) {
    S.banner = null;
    return null;
  }
  return b;
}

/** The banner's grow-in (0 to 1) and opacity at age t seconds. */
export function bannerLook(t) {
  const k = t < BANNER_GROW ? t / BANNER_GROW : 1;
  const alpha = t > BANNER_FADE ? 1 - (t - BANNER_FADE) / (BANNER_SECS - BANNER_FADE) : 1;
  return { k, scale: 0.6 + 0.4 * k, alpha };
}
