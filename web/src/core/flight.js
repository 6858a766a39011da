// Throwing and flight: the launch velocity from the release point, the throw itself, one physics
// step, the wind's wander, the aiming direction, and what a press, move, release or cancel of the
// pointer on the play field does (ui/pointer.js hands the page's pointer events to these).
import { S, newProjectile } from './state.js';
import { HOLI } from './scenes.js';
import { clamp } from './util.js';
import { rnd, rand, pick } from './random.js';
import { out } from './outlets.js';

/** The height of the play field (px) that the scenes' speeds, gravity, wind and curl are tuned for. */
export const FIELD_H = 800;

/**
 * How much a field taller than FIELD_H scales a throw: its launch speed, gravity, wind and curl
 * alike, so a flight keeps its shape at the field's size and the targets, which are placed by the
 * field's size, stay within reach. Fields up to FIELD_H tall keep the tuned throw.
 */
export const reachScale = () => Math.max(1, S.H / FIELD_H);

/** One step of dt frame units under the current scene: velocity first, then position. */
export function physics(p, dt) {
  const sc = S.sc;
  const k = Math.pow(sc.drag, dt);
  const r = reachScale();
  p.vx *= k;
  p.vy *= k;
  p.vy += sc.grav * r * dt;
  if (sc.wind) p.vx += S.wind * 0.012 * r * dt;
  if (p.curl) p.vx += p.curl * dt;
  p.x += p.vx * dt;
  p.y += p.vy * dt;
}

/**
 * The launch velocity for a release at (x, y): toward the pointer from the launch point, with the
 * distance setting the power (0.3 ... 1, full at 0.55 of the smaller window side). A release
 * within 10 px of the launch point, or at no finite point at all, throws straight up.
 */
export function velFrom(x, y) {
  let dx = x - S.ORG.x;
  let dy = y - S.ORG.y;
  let d = Math.hypot(dx, dy);
  if (!(d >= 10 && d < Infinity)) {
    dx = 0;
    dy = -1;
    d = 1;
  }
  const power = clamp(d / (0.55 * Math.min(S.W, S.H)), 0.3, 1);
  const r = reachScale();
  const speed = S.sc.speed * r * (0.6 + 0.6 * power);
  return {
    vx: (dx / d) * speed,
    vy: (dy / d) * speed,
    curl: S.sc.id === 'football' ? 0.02 * r * S.curl : 0,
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

// Pointer events always carry finite coordinates; anything else is no position and aims nowhere.
const at = (x, y) => Number.isFinite(x) && Number.isFinite(y);

/** A press during a round starts aiming at the pointer; outside a round it does nothing. */
export function pointerDown(x, y) {
  if (!S.running || !S.sc || !at(x, y)) return false;
  S.aim = { x, y };
  out.aiming3D(true);
  out.pointer3D(x, y);
  return true;
}

/** Every move steers the 3D camera; while aiming the aim point follows. */
export function pointerMove(x, y) {
  if (!at(x, y)) return;
  out.pointer3D(x, y);
  if (S.aim) {
    S.aim.x = x;
    S.aim.y = y;
  }
}

/** A release ends the drag and throws toward the release point if the round still runs. */
export function pointerUp(x, y) {
  out.aiming3D(false);
  if (!S.aim) return;
  const v = velFrom(x, y);
  S.aim = null;
  if (S.running) fire(v);
}

/** A cancelled drag ends without a throw. */
export function pointerCancel() {
  S.aim = null;
  out.aiming3D(false);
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
