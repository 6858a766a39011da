// The target bodies of the scenes, each drawn in the target's local frame (origin at its centre,
// sized in fractions of tg.r or tg.w × tg.h), with the photo or the no-photo fill in its window.
import { S } from '../core/state.js';
import { KEEPER } from '../core/face.js';
import { TAU } from '../core/util.js';
import { facePhoto, treatedPhoto } from './photo.js';
import { ctx, putSprite, sprite } from '../backdrops/paint.js';
import { drawFace } from './face.js';

const FONT = 'Inter, system-ui, sans-serif';

/** Archery rings: fraction of tg.r and colour, largest first. */
export const ARCH_RINGS = [
  [1, '#f4f1ea'],
  [0.8, '#1d1d22'],
  [0.6, '#3f8fdf'],
  [0.4, '#e0475b'],
  [0.2, '#e7b96a'],
];
/** The log-cabin board's rings: fraction of the ring unit 0.3·tg.w and colour. */
export const BR = [
  [1, '#f4f1ea'],
  [0.7, '#1d1d22'],
  [0.4, '#e0475b'],
  [0.15, '#e7b96a'],
];
export const RANGOLI = ['#ff2e88', '#ffb000', '#18c964', '#2f7bff', '#a845ff', '#ff7a00'];

/** A new path holding the circle of radius r round the origin. */
export function circlePath(r) {
  const g = S.g;
  g.beginPath();
  g.arc(0, 0, r, 0, TAU);
}

function roundRectPath(w, h, c) {
  const g = S.g;
  const x = -w / 2;
  const y = -h / 2;
  const k = Math.min(c, w / 2, h / 2);
  g.beginPath();
  g.moveTo(x + k, y);
  g.arcTo(x + w, y, x + w, y + h, k);
  g.arcTo(x + w, y + h, x, y + h, k);
  g.arcTo(x, y + h, x, y, k);
  g.arcTo(x, y, x + w, y, k);
  g.closePath();
}

/** A new path holding the target's generic outline (its circle, or its rectangle with corner 12). */
export function tgShapePath() {
  const tg = S.tg;
  if (tg.kind === 'circle') circlePath(tg.r);
  else roundRectPath(tg.w, tg.h, 12);
}

/** One filled disc per ring row, largest first. */
export function drawRings(r, rings) {
  const g = S.g;
  for (const [f, col] of rings) {
    g.fillStyle = col;
    circlePath(r * f);
    g.fill();
  }
}

/** One thin white circle per ring row: the rings over a photo. */
export function outlineRings(r, rings) {
  const g = S.g;
  g.strokeStyle = 'rgba(255,255,255,.85)';
  g.lineWidth = Math.max(1.5, 0.012 * r);
  for (const [f] of rings) {
    circlePath(r * f);
    g.stroke();
  }
}

const ellipse = (x, y, rx, ry, rot = 0) => {
  const g = S.g;
  g.beginPath();
  g.ellipse(x, y, rx, ry, rot, 0, TAU);
};
const strokeCircle = (r, col, lw) => {
  const g = S.g;
  g.strokeStyle = col;
  g.lineWidth = lw;
  circlePath(r);
  g.stroke();
};
const fillCircleAt = (x, y, r, col) => {
  const g = S.g;
  g.fillStyle = col;
  g.beginPath();
  g.arc(x, y, r, 0, TAU);
  g.fill();
};

export function drawArchery() {
  const { g, tg, H } = S;
  const r = tg.r;
  const a = 0.7 * H - tg.y;
  g.fillStyle = '#3a2a1e';
  if (a > 0.9 * r) g.fillRect(-3, 0.9 * r, 6, a - 0.9 * r);
  ellipse(0, a, 0.45 * r, 6);
  g.fill();

  g.save();
  circlePath(r);
  g.clip();
  facePhoto(2 * r, 2 * r);
  if (S.photo) outlineRings(r, ARCH_RINGS);
  else drawRings(r, ARCH_RINGS);
  g.restore();
  strokeCircle(r, 'rgba(0,0,0,.6)', 2);
}

/**
 * The dartboard. Its face never changes between frames (only the photo, the radius or the pixel
 * ratio change it), and its twenty wedges and rings under a clip cost a few milliseconds a frame
 * where canvas drawing runs on the CPU; so it is a sprite, copied through the target's transform:
 * onto whole device pixels while the board only moves (it bobs), resampled while it squashes or
 * turns.
 */
export function drawDarts() {
  const { tg, DPR } = S;
  const r = tg.r;
  // Even in device pixels, so the board's centre falls on a pixel corner.
  const side = (2 * Math.ceil((r + 3) * DPR)) / DPR;
  const photo = S.photo ? treatedPhoto(S.photo) : null;
  const sp = sprite(`dartboard:${r}`, side, side, () => paintBoard(r, side / 2), photo);
  putSprite(sp, -side / 2, -side / 2);
}

// The board round (c, c) on the sprite being painted, with room for the rim's stroke.
function paintBoard(r, c) {
  const g = ctx();
  g.translate(c, c);
  const keep = S.g;
  S.g = g;
  try {
    dartsFace(r);
  } finally {
    S.g = keep;
  }
}

function dartsFace(r) {
  const g = S.g;
  const photo = !!S.photo;
  g.save();
  circlePath(r);
  g.clip();
  facePhoto(2 * r, 2 * r);
  const dark = photo ? 'rgba(14,12,12,.12)' : 'rgba(14,12,12,.8)';
  const light = photo ? 'rgba(236,226,200,.06)' : 'rgba(236,226,200,.72)';
  // The twenty wedges in two fills, the light ones and the dark ones (wedges of one colour meet
  // only at the centre, under the bull).
  for (const [first, fill] of [[0, light], [1, dark]]) {
    g.fillStyle = fill;
    g.beginPath();
    for (let i = first; i < 20; i += 2) {
      const a = (i * TAU) / 20;
      g.moveTo(0, 0);
      g.arc(0, 0, r, a - TAU / 40, a + TAU / 40);
      g.closePath();
    }
    g.fill();
  }
  strokeCircle(0.96 * r, 'rgba(180,40,40,.7)', 0.05 * r);
  strokeCircle(0.6 * r, 'rgba(180,40,40,.7)', 0.05 * r);
  strokeCircle(0.94 * r, 'rgba(20,20,20,.7)', 2);
  strokeCircle(0.58 * r, 'rgba(20,20,20,.7)', 2);
  fillCircleAt(0, 0, 0.12 * r, '#2f8a4a');
  fillCircleAt(0, 0, 0.05 * r, '#c0303f');
  g.restore();
  strokeCircle(r, '#0a0a0a', 3);
}

export function drawKeeper() {
  const { g, tg } = S;
  const r = tg.r;
  g.save();
  g.lineCap = 'round';
  g.strokeStyle = '#d9a843';
  g.lineWidth = 0.5 * r;
  g.beginPath();
  g.moveTo(-0.8 * r, 1.25 * r);
  g.lineTo(-1.75 * r, 0.5 * r);
  g.moveTo(0.8 * r, 1.25 * r);
  g.lineTo(1.75 * r, 0.5 * r);
  g.stroke();
  g.restore();

  for (const s of [-1, 1]) {
    fillCircleAt(s * KEEPER.GLOVE * r, 0.32 * r, KEEPER.GLOVE_R * r, '#3fe08a');
    g.strokeStyle = 'rgba(0,0,0,.38)';
    g.lineWidth = 1.5;
    g.stroke();
    g.strokeStyle = 'rgba(0,0,0,.25)';
    g.lineWidth = 1.2;
    g.beginPath();
    for (const o of [-0.15, 0, 0.15]) {
      const x = s * r * (KEEPER.GLOVE + o);
      g.moveTo(x, 0.1 * r);
      g.lineTo(x, 0.45 * r);
    }
    g.stroke();
  }

  const jg = g.createLinearGradient(-r, 0, r, 0);
  jg.addColorStop(0, '#c8962f');
  jg.addColorStop(0.5, '#f1c45f');
  jg.addColorStop(1, '#b9852a');
  g.fillStyle = jg;
  g.beginPath();
  g.moveTo(-r, 0.95 * r);
  g.lineTo(r, 0.95 * r);
  g.lineTo(0.8 * r, 2 * r);
  g.lineTo(-0.8 * r, 2 * r);
  g.closePath();
  g.fill();

  g.fillStyle = '#1a1307';
  g.font = `700 ${0.8 * r}px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText('1', 0, 1.5 * r);

  g.fillStyle = '#161a2b';
  g.beginPath();
  g.moveTo(-0.8 * r, 2 * r);
  g.lineTo(0.8 * r, 2 * r);
  g.lineTo(0.85 * r, KEEPER.FOOT * r);
  g.lineTo(-0.85 * r, KEEPER.FOOT * r);
  g.closePath();
  g.fill();

  g.save();
  circlePath(r);
  g.clip();
  if (S.photo) facePhoto(2 * r, 2 * r);
  else {
    g.fillStyle = '#e8c3a0';
    g.fillRect(-r, -r, 2 * r, 2 * r);
    drawFace(0.85 * r);
  }
  g.restore();
  strokeCircle(r, '#ffffff', 3);
}

export function drawCrate() {
  const { g, tg } = S;
  const { w, h } = tg;
  g.save();
  roundRectPath(w, h, 10);
  g.clip();
  facePhoto(w, h);
  g.restore();
  g.strokeStyle = '#6b4a2c';
  g.lineWidth = 10;
  roundRectPath(w, h, 10);
  g.stroke();
  g.strokeStyle = 'rgba(0,0,0,.25)';
  g.lineWidth = 2;
  g.beginPath();
  g.moveTo(-w / 6, -h / 2);
  g.lineTo(-w / 6, h / 2);
  g.moveTo(w / 6, -h / 2);
  g.lineTo(w / 6, h / 2);
  g.stroke();
  g.fillStyle = '#f6fbff';
  ellipse(0, -h / 2 - 2, 0.55 * w, 9);
  g.fill();
}

export function drawGong() {
  const { g, tg } = S;
  const r = tg.r;
  const rg = g.createRadialGradient(-0.3 * r, -0.3 * r, 0.1 * r, 0, 0, r);
  rg.addColorStop(0, '#f2d59a');
  rg.addColorStop(0.6, '#b8843c');
  rg.addColorStop(1, '#5a3a18');
  g.fillStyle = rg;
  circlePath(r);
  g.fill();
  g.save();
  circlePath(0.8 * r);
  g.clip();
  facePhoto(1.6 * r, 1.6 * r);
  g.restore();
  strokeCircle(0.82 * r, 'rgba(255,230,170,.7)', 2);
}

/** The gong's beam and ropes, in screen coordinates: the beam keeps the home height. */
export function drawGongFrame() {
  const { g, tg } = S;
  const r = tg.r;
  const top = tg.by - r - 95;
  g.save();
  g.strokeStyle = '#5a4a3a';
  g.lineWidth = 2;
  g.beginPath();
  for (const s of [-0.7, 0.7]) {
    g.moveTo(tg.x + s * r, top);
    g.lineTo(tg.x + 0.9 * s * r, tg.y - 0.5 * r);
  }
  g.stroke();
  g.fillStyle = '#3b2a1e';
  g.fillRect(tg.x - 1.1 * r, top - 6, 2.2 * r, 10);
  g.restore();
}

export function drawBoard() {
  const { g, tg } = S;
  const { w, h } = tg;
  g.save();
  roundRectPath(w, h, 8);
  g.clip();
  g.fillStyle = '#4e311c';
  g.fillRect(-w / 2, -h / 2, w, h);
  g.strokeStyle = 'rgba(0,0,0,.28)';
  g.lineWidth = 2;
  g.beginPath();
  for (let i = -3; i <= 3; i++) {
    g.moveTo(-w / 2, (i * h) / 7);
    g.lineTo(w / 2, (i * h) / 7);
  }
  g.stroke();
  g.restore();

  g.save();
  roundRectPath(0.8 * w, 0.8 * h, 8);
  g.clip();
  facePhoto(0.8 * w, 0.8 * h, 0.2);
  g.restore();
  if (S.photo) outlineRings(0.3 * w, BR);
  else drawRings(0.3 * w, BR);

  for (const sx of [-1, 1]) for (const sy of [-1, 1]) fillCircleAt(sx * (w / 2 - 8), sy * (h / 2 - 8), 2.5, '#c9c4bc');
  g.strokeStyle = '#2a1a0e';
  g.lineWidth = 3;
  roundRectPath(w, h, 8);
  g.stroke();
}

export function drawRangoli() {
  const { g, tg } = S;
  const r = tg.r;
  fillCircleAt(0, 0, r, '#ffffff');
  const rings = [
    { n: 12, at: 0.84, a: 0.11, b: 0.07, off: 0 },
    { n: 16, at: 0.93, a: 0.07, b: 0.045, off: 0.1 },
  ];
  rings.forEach((ring, k) => {
    for (let i = 0; i < ring.n; i++) {
      const ang = (i * TAU) / ring.n + ring.off;
      g.fillStyle = RANGOLI[(i + k) % 6];
      ellipse(Math.cos(ang) * ring.at * r, Math.sin(ang) * ring.at * r, ring.a * r, ring.b * r, ang);
      g.fill();
    }
  });
  g.save();
  circlePath(0.74 * r);
  g.clip();
  facePhoto(1.48 * r, 1.48 * r);
  if (!S.photo) {
    g.fillStyle = 'rgba(255,46,136,.18)';
    for (let i = 0; i < 8; i++) {
      const ang = (i * TAU) / 8;
      ellipse(Math.cos(ang) * 0.42 * r, Math.sin(ang) * 0.42 * r, 0.3 * r, 0.12 * r, ang);
      g.fill();
    }
  }
  g.restore();
  strokeCircle(0.74 * r, '#ffb000', 3);
  for (let i = 0; i < 28; i++) {
    const ang = (i * TAU) / 28;
    fillCircleAt(Math.cos(ang) * r, Math.sin(ang) * r, 0.075 * r, i % 2 === 0 ? '#ffc400' : '#ff8a00');
  }
}

function pillowPath(w, h, p) {
  const g = S.g;
  g.beginPath();
  g.moveTo(-w / 2, -h / 2);
  g.quadraticCurveTo(0, -h / 2 + p, w / 2, -h / 2);
  g.quadraticCurveTo(w / 2 - p, 0, w / 2, h / 2);
  g.quadraticCurveTo(0, h / 2 - p, -w / 2, h / 2);
  g.quadraticCurveTo(-w / 2 + p, 0, -w / 2, -h / 2);
  g.closePath();
}

export function drawPillow() {
  const { g, tg } = S;
  const { w, h } = tg;
  const p = 0.08 * w;
  g.fillStyle = 'rgba(0,0,0,.25)';
  ellipse(0, h / 2 + 4, 0.46 * w, 8);
  g.fill();

  const fill = g.createLinearGradient(0, -h / 2, 0, h / 2);
  fill.addColorStop(0, '#ffd7e4');
  fill.addColorStop(1, '#f39bb8');
  g.fillStyle = fill;
  pillowPath(w, h, p);
  g.fill();

  g.save();
  pillowPath(w, h, p);
  g.clip();
  if (S.photo) {
    g.save();
    roundRectPath(0.72 * w, 0.72 * h, 10);
    g.clip();
    facePhoto(0.72 * w, 0.72 * h);
    g.restore();
  } else {
    // Polka dots; every other row is offset by half a spacing.
    g.fillStyle = 'rgba(255,255,255,.35)';
    g.beginPath();
    for (let row = 0, y = -h / 2; y <= h / 2 + 0.01; row++, y += h / 5) {
      for (let x = -w / 2 + (row % 2 ? w / 12 : 0); x <= w / 2 + 0.01; x += w / 6) {
        g.moveTo(x + 3.5, y);
        g.arc(x, y, 3.5, 0, TAU);
      }
    }
    g.fill();
  }
  const sh = g.createRadialGradient(-0.2 * w, -0.3 * h, 4, 0, 0, 0.7 * w);
  sh.addColorStop(0, 'rgba(255,255,255,.3)');
  sh.addColorStop(1, 'rgba(90,20,50,.25)');
  g.fillStyle = sh;
  g.fillRect(-w / 2, -h / 2, w, h);
  g.restore();

  g.save();
  g.strokeStyle = '#d9658a';
  g.lineWidth = 2;
  g.setLineDash([4, 4]);
  pillowPath(w, h, p);
  g.stroke();
  g.restore();
  for (const sx of [-1, 1]) for (const sy of [-1, 1]) fillCircleAt((sx * w) / 2, (sy * h) / 2, 4, '#d9658a');
}

/** The cut-out's plate text in the display language. */
export const plateText = (id, lang) =>
  id === 'eggs' ? (lang === 'desi' ? 'BOSS JI' : 'THE BOSS') : lang === 'desi' ? 'VILLAIN JI' : 'THE VILLAIN';

export function drawCutout() {
  const { g, tg } = S;
  const { w, h } = tg;
  g.fillStyle = '#6b4a2c';
  g.fillRect(-0.06 * w, 0.45 * h, 0.12 * w, 0.25 * h);

  roundRectPath(w, h, 14);
  g.fillStyle = '#c9a06a';
  g.fill();
  g.strokeStyle = '#8a6a40';
  g.lineWidth = 4;
  g.stroke();

  const cy = -0.08 * h;
  g.save();
  ellipse(0, cy, 0.4 * w, 0.34 * h);
  g.clip();
  g.translate(0, cy);
  facePhoto(0.8 * w, 0.68 * h, 0.3);
  g.restore();
  g.strokeStyle = '#3b2412';
  g.lineWidth = 3;
  ellipse(0, cy, 0.4 * w, 0.34 * h);
  g.stroke();

  if (!S.photo) {
    g.fillStyle = '#1a1220';
    g.beginPath();
    g.moveTo(-0.22 * w, 0.02 * h);
    g.quadraticCurveTo(-0.05 * w, -0.04 * h, 0, 0.03 * h);
    g.quadraticCurveTo(0.05 * w, -0.04 * h, 0.22 * w, 0.02 * h);
    g.quadraticCurveTo(0, 0, -0.22 * w, 0.02 * h);
    g.closePath();
    g.fill();
  }

  g.fillStyle = '#7a1c1c';
  g.save();
  g.translate(0, 0.37 * h);
  roundRectPath(0.72 * w, 0.14 * h, 6);
  g.restore();
  g.fill();
  g.fillStyle = '#ffe7b0';
  g.font = `800 ${Math.round(0.1 * w)}px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(plateText(S.sc.id, S.lang), 0, 0.37 * h);
}
