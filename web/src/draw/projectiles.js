// Projectile shapes, trails, ground shadows, the resting football and the debris on the ground.
// Every shape is drawn in its own frame: origin at the projectile, facing +x.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { TRAIL } from '../core/scenes.js';
import { ageGrounded, debrisAlpha, shadowOf } from '../core/debris.js';

/** The football's size factor: larger on narrow windows, so it stays easy to see on phones. */
export const ballK = () => (S.W < 700 ? 1.6 : 1);

const poly = (g, pts) => {
  g.beginPath();
  g.moveTo(pts[0], pts[1]);
  for (let i = 2; i < pts.length; i += 2) g.lineTo(pts[i], pts[i + 1]);
  g.closePath();
};
const ellipse = (g, x, y, rx, ry, rot = 0) => {
  g.beginPath();
  g.ellipse(x, y, rx, ry, rot, 0, TAU);
};
const radial = (g, x0, y0, r0, r1, stops) => {
  const gr = g.createRadialGradient(x0, y0, r0, 0, 0, r1);
  for (const [at, col] of stops) gr.addColorStop(at, col);
  return gr;
};
/** A new path holding the pentagon of circumradius r round (cx, cy), first vertex at angle a. */
const pentagon = (g, cx, cy, r, a) => {
  g.beginPath();
  for (let i = 0; i < 5; i++) {
    const t = a + (i * TAU) / 5;
    if (i === 0) g.moveTo(cx + r * Math.cos(t), cy + r * Math.sin(t));
    else g.lineTo(cx + r * Math.cos(t), cy + r * Math.sin(t));
  }
  g.closePath();
};

function drawBall(g, s) {
  const r = 12 * ballK();
  g.save();
  g.beginPath();
  g.arc(0, 0, r, 0, TAU);
  g.clip();
  g.fillStyle = radial(g, -0.35 * r, -0.4 * r, 0.1 * r, r, [
    [0, '#ffffff'],
    [1, '#cdd3de'],
  ]);
  g.fillRect(-r, -r, 2 * r, 2 * r);
  const cx = 0.22 * r * Math.cos(0.7 * s);
  const cy = 0.2 * r * Math.sin(0.5 * s);
  g.strokeStyle = 'rgba(40,44,56,.55)';
  g.lineWidth = Math.max(0.8, 0.07 * r);
  g.beginPath();
  for (let i = 0; i < 5; i++) {
    const b = s + (i * TAU) / 5 - Math.PI / 2;
    g.moveTo(cx + 0.32 * r * Math.cos(b), cy + 0.32 * r * Math.sin(b));
    g.lineTo(0.95 * r * Math.cos(b), 0.95 * r * Math.sin(b));
  }
  g.stroke();
  g.fillStyle = '#1b1e27';
  pentagon(g, cx, cy, 0.32 * r, s - Math.PI / 2);
  g.fill();
  for (let i = 0; i < 5; i++) {
    const b = s + (i * TAU) / 5 - Math.PI / 2;
    pentagon(g, r * Math.cos(b), r * Math.sin(b), 0.34 * r, b + 1.5 * Math.PI);
    g.fill();
  }
  g.fillStyle = radial(g, -0.4 * r, -0.45 * r, 0.05 * r, 1.05 * r, [
    [0, 'rgba(255,255,255,.55)'],
    [0.45, 'rgba(255,255,255,0)'],
    [1, 'rgba(10,14,30,.38)'],
  ]);
  g.fillRect(-r, -r, 2 * r, 2 * r);
  g.restore();
  g.strokeStyle = 'rgba(20,24,36,.45)';
  g.lineWidth = 1;
  g.beginPath();
  g.arc(0, 0, r, 0, TAU);
  g.stroke();
}

function drawEgg(g, brown) {
  g.beginPath();
  g.moveTo(13, 0);
  g.bezierCurveTo(13, 8, 4, 10.5, -1, 10.5);
  g.bezierCurveTo(-8, 10.5, -11, 6, -11, 0);
  g.bezierCurveTo(-11, -6, -8, -10.5, -1, -10.5);
  g.bezierCurveTo(4, -10.5, 13, -8, 13, 0);
  g.closePath();
  const cols = brown ? ['#f3d2a8', '#d9a46a', '#a86d3a'] : ['#ffffff', '#f1ece0', '#c9c0ae'];
  g.fillStyle = radial(g, -4, -4, 1, 14, [
    [0, cols[0]],
    [0.65, cols[1]],
    [1, cols[2]],
  ]);
  g.fill();
  g.fillStyle = 'rgba(255,255,255,.7)';
  ellipse(g, -4, -4, 3.2, 2, -0.6);
  g.fill();
  if (brown) {
    g.fillStyle = 'rgba(120,70,30,.35)';
    g.beginPath();
    for (const [x, y] of [
      [4, 3],
      [-5, 5],
      [7, -4],
    ]) {
      g.moveTo(x + 0.9, y);
      g.arc(x, y, 0.9, 0, TAU);
    }
    g.fill();
  }
}

/** Paints one object of `kind` on context g at its origin, facing +x. */
function paintShape(g, kind, ex) {
  g.save();
  switch (kind) {
    case 'arrow':
      g.strokeStyle = '#d9c8a0';
      g.lineWidth = 2.5;
      g.beginPath();
      g.moveTo(-26, 0);
      g.lineTo(14, 0);
      g.stroke();
      g.fillStyle = '#cfd6df';
      poly(g, [22, 0, 12, -4, 12, 4]);
      g.fill();
      g.fillStyle = '#e0475b';
      poly(g, [-26, 0, -34, -6, -30, 0, -34, 6]);
      g.fill();
      break;
    case 'dart':
      g.fillStyle = '#e7b96a';
      g.fillRect(-22, -2.5, 30, 5);
      g.fillStyle = '#e0475b';
      poly(g, [-34, -9, -20, 0, -34, 9]);
      g.fill();
      g.fillStyle = '#d6dbe3';
      poly(g, [8, -2, 18, 0, 8, 2]);
      g.fill();
      break;
    case 'ball':
      drawBall(g, (ex && ex.spin) || 0);
      break;
    case 'snow':
      g.fillStyle = radial(g, -3, -3, 1, 11, [
        [0, '#ffffff'],
        [1, '#a9d3f5'],
      ]);
      g.beginPath();
      g.arc(0, 0, 11, 0, TAU);
      g.fill();
      break;
    case 'rock':
      g.fillStyle = '#8c8580';
      poly(g, [-10, -5, 2, -11, 11, -3, 8, 8, -6, 10, -11, 2]);
      g.fill();
      break;
    case 'knife':
      g.fillStyle = '#e7eef7';
      poly(g, [-4, -3.5, 20, 0, -4, 3.5]);
      g.fill();
      g.fillStyle = '#2b1b10';
      g.fillRect(-18, -4, 14, 8);
      break;
    case 'gubbara': {
      const c = (ex && ex.col) || '#ff2e88';
      const w = 0.09 * Math.sin(2 * ((ex && ex.spin) || 0));
      g.scale(1 + w, 1 - w);
      g.fillStyle = c;
      ellipse(g, 0, 0, 13, 11);
      g.fill();
      g.fillStyle = radial(g, -4, -4, 1, 14, [
        [0, 'rgba(255,255,255,.75)'],
        [0.35, 'rgba(255,255,255,0)'],
        [1, 'rgba(0,0,0,.28)'],
      ]);
      g.fill();
      g.fillStyle = c;
      poly(g, [-13, 0, -18, -3, -18, 3]);
      g.fill();
      break;
    }
    case 'chappal':
      g.fillStyle = '#2f6fd6';
      ellipse(g, -7, 0, 16.5, 9.3);
      g.fill();
      ellipse(g, 10, 0, 12.5, 7.8);
      g.fill();
      g.fillStyle = '#efe9da';
      ellipse(g, -7, 0, 14.5, 7.6);
      g.fill();
      ellipse(g, 10, 0, 10.5, 6);
      g.fill();
      g.strokeStyle = '#1f4fa6';
      g.lineWidth = 3.2;
      g.lineCap = 'round';
      g.lineJoin = 'round';
      g.beginPath();
      g.moveTo(-6, -7);
      g.lineTo(9, 0);
      g.lineTo(-6, 7);
      g.stroke();
      g.fillStyle = '#1f4fa6';
      g.beginPath();
      g.arc(9, 0, 2.4, 0, TAU);
      g.fill();
      break;
    case 'tomato':
      g.fillStyle = radial(g, -4, -4, 1, 13, [
        [0, '#ff7b6b'],
        [0.6, '#e0342b'],
        [1, '#951c16'],
      ]);
      ellipse(g, 0, 0, 12.5, 11);
      g.fill();
      g.fillStyle = '#2f8a3a';
      g.beginPath();
      for (let i = 0; i < 10; i++) {
        const a = (i * TAU) / 10;
        const rr = i % 2 === 0 ? 6 : 2;
        const x = rr * Math.cos(a);
        const y = -9 + 0.6 * rr * Math.sin(a);
        if (i === 0) g.moveTo(x, y);
        else g.lineTo(x, y);
      }
      g.closePath();
      g.fill();
      g.fillStyle = 'rgba(255,255,255,.5)';
      ellipse(g, -5, -3, 3, 2, -0.6);
      g.fill();
      break;
    case 'egg':
      drawEgg(g, !!(ex && ex.brown));
      break;
    default:
      break;
  }
  g.restore();
}

// Sprites: a shape that looks the same every time it is drawn (all but a spinning ball and a
// wobbling water balloon) is painted once into an offscreen canvas at twice the device scale and
// then copied, so two dozen stuck items and a floor of debris cost one image copy each.
const SPRITE_SCALE = 2;
const BOUNDS = {
  arrow: [-35, -7, 58, 14],
  dart: [-35, -10, 54, 20],
  snow: [-12, -12, 24, 24],
  rock: [-12, -12, 24, 23],
  knife: [-19, -5, 40, 10],
  gubbara: [-19, -12, 33, 24],
  chappal: [-25, -11, 49, 22],
  tomato: [-14, -15, 28, 27],
  egg: [-12, -12, 26, 24],
};
const sprites = new Map();

/** The sprite key of this drawing, or null when it changes from frame to frame. */
function spriteKey(kind, ex) {
  const spin = (ex && ex.spin) || 0;
  switch (kind) {
    case 'ball':
      return spin === 0 ? `ball:${ballK()}` : null;
    case 'gubbara':
      return Math.sin(2 * spin) === 0 ? `gubbara:${(ex && ex.col) || ''}` : null;
    case 'egg':
      return ex && ex.brown ? 'egg:brown' : 'egg';
    default:
      return BOUNDS[kind] ? kind : null;
  }
}

function sprite(key, kind, ex) {
  let sp = sprites.get(key);
  if (sp) return sp;
  let b = BOUNDS[kind];
  if (kind === 'ball') {
    const r = 12 * ballK() + 1;
    b = [-r, -r, 2 * r, 2 * r];
  }
  const k = SPRITE_SCALE * (S.DPR || 1);
  const c = document.createElement('canvas');
  c.width = Math.ceil(b[2] * k);
  c.height = Math.ceil(b[3] * k);
  const g = c.getContext('2d');
  g.scale(k, k);
  g.translate(-b[0], -b[1]);
  paintShape(g, kind, ex);
  sp = { c, x: b[0], y: b[1], w: c.width / k, h: c.height / k };
  sprites.set(key, sp);
  return sp;
}

/** One object of `kind` at the origin, facing +x; ex may carry spin, col and brown. */
export function drawShape(kind, ex) {
  const g = S.g;
  const key = typeof document !== 'undefined' ? spriteKey(kind, ex) : null;
  if (key) {
    const sp = sprite(key, kind, ex);
    g.drawImage(sp.c, sp.x, sp.y, sp.w, sp.h);
  } else paintShape(g, kind, ex);
}

/** The fading trail behind projectile p: thin and faint at its old end, bolder at p. */
export function drawTrail(p) {
  const t = p.trail;
  const n = t ? t.length : 0;
  if (n < 2) return;
  const g = S.g;
  g.save();
  g.strokeStyle = p.col || TRAIL[p.kind] || '#ffffff';
  for (let i = 1; i < n; i++) {
    const k = i / n;
    g.globalAlpha = 0.5 * k;
    g.lineWidth = 3 * k;
    g.beginPath();
    g.moveTo(t[i - 1].x, t[i - 1].y);
    g.lineTo(t[i].x, t[i].y);
    g.stroke();
  }
  g.restore();
}

/** Every live projectile with its trail and ground shadow, and the football waiting on its spot. */
export function drawProjectiles() {
  const { g, sc, proj } = S;
  if (!sc) return;
  const gy = sc.gy ? sc.gy * S.H : null;
  let alive = false;
  for (const p of proj) {
    if (!p.alive) continue;
    alive = true;
    drawTrail(p);
    if (gy !== null) {
      const sh = shadowOf(gy - p.y);
      g.globalAlpha = sh.alpha;
      g.fillStyle = '#000000';
      ellipse(g, p.x, gy, sh.rx, sh.ry);
      g.fill();
      g.globalAlpha = 1;
    }
    g.save();
    g.translate(p.x, p.y);
    g.rotate(sc.id === 'football' ? 0 : p.rot);
    drawShape(p.kind, p);
    g.restore();
  }
  if (sc.id === 'football' && !alive) {
    const k = ballK();
    const { ORG } = S;
    g.fillStyle = 'rgba(0,0,0,.3)';
    ellipse(g, ORG.x, ORG.y + 12 * k, 13 * k, 4 * k);
    g.fill();
    g.save();
    g.translate(ORG.x, ORG.y);
    drawShape('ball', { spin: 0.02 * S.T });
    g.restore();
  }
}

/** Ages the debris by dt frame units (slowed in slow motion), then draws what is left, fading. */
export function drawGrounded(dt) {
  const g = S.g;
  ageGrounded(S.grounded, dt);
  for (const d of S.grounded) {
    const a = debrisAlpha(d.life);
    if (a <= 0) continue;
    g.save();
    g.translate(d.x, d.y);
    if (d.kind === 'puddle') {
      g.globalAlpha = a * 0.75;
      g.fillStyle = d.col || '#c8261f';
      ellipse(g, 0, 0, 26, 6);
      g.fill();
      ellipse(g, -20, 2, 8, 3);
      g.fill();
      ellipse(g, 22, -1, 6, 2.5);
      g.fill();
    } else if (d.kind === 'eggpuddle') {
      g.globalAlpha = a * 0.9;
      g.fillStyle = 'rgba(255,250,232,.75)';
      ellipse(g, 0, 0, 24, 6);
      g.fill();
      g.fillStyle = '#ffc61a';
      ellipse(g, 3, -1, 6, 3.2);
      g.fill();
      g.fillStyle = d.brown ? '#e2b07a' : '#fbf7ee';
      poly(g, [-18, -2, -11, -6, -9, 0]);
      g.fill();
      poly(g, [14, -1, 20, -5, 22, 1]);
      g.fill();
    } else {
      g.globalAlpha = a;
      g.rotate(d.rot || 0);
      g.translate(-14, 0);
      drawShape(d.kind);
    }
    g.restore();
  }
}

