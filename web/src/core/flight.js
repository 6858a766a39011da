// Throwing and flight: the launch velocity from the release point, the throw itself, one physics
// step, the wind's wander and the aiming direction.
import { S, newProjectile } from './state.js';
import { HOLI } from './scenes.js';
import { clamp } from './util.js';
import { rnd, rand, pick } from './random.js';
import { out } from './outlets.js';

/** One step of dt frame units under the current scene: velocity first, then position. */
export function physics(p, dt) {
  const sc = S.sc;
  const k = Math.pow(sc.drag, dt);
  p.vx *= k;
  p.vy *= k;
  p.vy += sc.grav * dt;
  if (sc.wind) p.vx += S.wind * 0.012 * dt;
  if (p.curl) p.vx += p.curl * dt;
  p.x += p.vx * dt;
  p.y += p.vy * dt;
}

/**
 * The launch velocity for a release at (x, y): toward the pointer from the launch point, with the
 * distance setting the power (0.3 ... 1, full at 0.55 of the smaller window side).
 */
export function velFrom(x, y) {
  let dx = x - S.ORG.x;
  let dy = y - S.ORG.y;
  let d = Math.hypot(dx, dy);
  if (d < 10) {
    dx = 0;
    dy = -1;
    d = 1;
  }
  const power = clamp(d / (0.55 * Math.min(S.W, S.H)), 0.3, 1);
  const speed = S.sc.speed * (0.6 + 0.6 * power);
  return {
    vx: (dx / d) * speed,
    vy: (dy / d) * speed,
    curl: S.sc.id === 'football' ? 0.02 * S.curl : 0,
    power,
  };
}

/** Wind wanders by up to +-0.35 after each throw, never beyond +-1. */
export function windWalk() {
  S.wind = clamp(S.wind + rnd(-0.35, 0.35), -1, 1);
}

/** Throws a projectile with launch velocity v from the launch point. */
export function fire(v) {
  const sc = S.sc;
  S.shots += 1;
  const ang = Math.atan2(v.vy, v.vx);
  S.proj.push(
    newProjectile({
      kind: sc.kind,
      x: S.ORG.x,
      y: S.ORG.y,
      vx: v.vx,
      vy: v.vy,
      rot: ang,
      curl: v.curl,
      col: sc.id === 'holi' ? S.nextCol : null,
      brown: sc.id === 'eggs' ? rand() < 0.3 : false,
    }),
  );
  if (sc.id === 'holi') S.nextCol = pick(HOLI);
  S.lastAng = ang;
  S.reloadT = 0.35;
  S.shakeAmt = Math.max(S.shakeAmt, 1.5);
  if (sc.wind) windWalk();
  if (sc.id === 'archery') out.sfx('twang');
  out.sfx('whoosh');
  out.updateHud();
}

/** The current aiming direction: toward the pointer while aiming, else the last direction. */
export function aimAngle() {
  return S.aim ? Math.atan2(S.aim.y - S.ORG.y, S.aim.x - S.ORG.x) : S.lastAng;
}

/**
 * The dotted path preview of a launch v: a copy of the throw stepped in whole frames (at most 140),
 * its position kept after steps 1, 5, 9, ... (at most 35 points), stopping once it is below the
 * bottom edge or more than 50 px beyond a side. Nothing it could hit is considered.
 */
export function previewPath(v) {
  const c = { x: S.ORG.x, y: S.ORG.y, vx: v.vx, vy: v.vy, curl: v.curl };
  const pts = [];
  for (let i = 0; i < 140; i++) {
    physics(c, 1);
    if (i % 4 === 0) pts.push({ x: c.x, y: c.y });
    if (c.y > S.H || c.x < -50 || c.x > S.W + 50) break;
  }
  return pts;
}
