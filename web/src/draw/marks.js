// The marks hits leave on the target: plasters, snow splats, Holi blots, tomato and egg splats and
// sole prints. Every irregular detail comes from the mark's seed, so a mark looks the same in every
// frame; drips grow straight down the target's frame whatever the mark's own turn.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { markK } from '../core/face.js';

function disc(g, x, y, r) {
  g.moveTo(x + r, y);
  g.arc(x, y, r, 0, TAU);
}

// Adds the splat outline of blob() to the current path.
function blobPath(g, m, r, spikes) {
  const n = 2 * spikes;
  for (let i = 0; i <= n; i++) {
    const a = (i * Math.PI) / spikes;
    const rr = i % 2 === 0 ? r * (1 + 0.25 * Math.sin(7 * m.seed + 3 * i)) : r * (0.72 + 0.2 * Math.sin(5 * m.seed + i));
    if (i === 0) g.moveTo(rr * Math.cos(a), rr * Math.sin(a));
    else g.lineTo(rr * Math.cos(a), rr * Math.sin(a));
  }
  g.closePath();
}

/** A splat outline with `spikes` lobes of radius about r, filled with col. */
export function blob(m, r, col, spikes) {
  const g = S.g;
  g.beginPath();
  blobPath(g, m, r, spikes);
  g.fillStyle = col;
  g.fill();
}

// Adds the three drips of drawDrips() to the current path.
function dripsPath(g, m) {
  const K = markK();
  for (let i = 0; i < 3; i++) {
    const x = (i - 1) * 7 * K + 4 * K * Math.sin(3 * m.seed + i);
    const len = m.drip * (0.5 + 0.5 * Math.abs(Math.sin(m.seed + 2 * i)));
    g.rect(x - 1.6 * K, 4 * K, 3.2 * K, len);
    disc(g, x, 4 * K + len, 2.6 * K);
  }
}

/** Three drips running down from the mark, each with a bead at its end; scaled by markK alone. */
export function drawDrips(m, col) {
  const g = S.g;
  g.beginPath();
  dripsPath(g, m);
  g.fillStyle = col;
  g.fill();
}

// One plaster along the x axis: a pill with a pad across its middle and four vent holes.
function plaster(g, b) {
  const L = 30 * b;
  const D = 10 * b;
  const ex = L / 2 - D / 2;
  g.beginPath();
  g.moveTo(-ex, -D / 2);
  g.lineTo(ex, -D / 2);
  g.arc(ex, 0, D / 2, -Math.PI / 2, Math.PI / 2);
  g.lineTo(-ex, D / 2);
  g.arc(-ex, 0, D / 2, Math.PI / 2, (3 * Math.PI) / 2);
  g.closePath();
  g.fillStyle = '#f2c391';
  g.fill();
  g.strokeStyle = 'rgba(110,60,20,.55)';
  g.lineWidth = 1;
  g.stroke();
  g.fillStyle = '#e6a66c';
  g.fillRect(-0.55 * D, -D / 2 + 1.5, 1.1 * D, D - 3);
  g.fillStyle = 'rgba(110,60,20,.35)';
  g.beginPath();
  for (const sx of [-1, 1]) for (const sy of [-1, 1]) disc(g, sx * 0.32 * L, sy * 0.22 * D, 0.9 * b);
  g.fill();
}

/** Two plasters crossed at about ±45°, of size b. */
export function drawBandage(b) {
  const g = S.g;
  for (const a of [0.785, -0.785]) {
    g.save();
    g.rotate(a);
    plaster(g, b);
    g.restore();
  }
}

/** A snow splat: a disc with six satellites and a blue shade. */
export function drawSplat(m) {
  const g = S.g;
  const k = markK() * m.s;
  g.fillStyle = 'rgba(248,252,255,.92)';
  g.beginPath();
  disc(g, 0, 0, 13 * k);
  for (let i = 0; i < 6; i++) {
    const a = m.seed + 1.1 * i;
    const d = (12 + ((7 * i + 3 * m.seed) % 6)) * k;
    disc(g, d * Math.cos(a), d * Math.sin(a), (3 + 1.6 * (i % 3)) * k);
  }
  g.fill(); // one path: where discs overlap the snow is no denser
  g.fillStyle = 'rgba(190,220,245,.6)';
  g.beginPath();
  disc(g, 3 * k, 4 * k, 6 * k);
  g.fill();
}

// Drips, blot and specks are one path in one colour, filled once: the whole mark is at 0.9
// opacity without any part showing darker where it overlaps another. The drips are added before
// the turn, so they run straight down the target.
function holi(g, m, k) {
  g.globalAlpha *= 0.9;
  g.fillStyle = m.col || '#ff3d8b';
  g.beginPath();
  dripsPath(g, m);
  g.rotate(m.rot);
  blobPath(g, m, 15 * k, 9);
  for (let i = 0; i < 7; i++) {
    const a = m.seed + 0.9 * i;
    const d = (20 + ((5 * i) % 9)) * k;
    disc(g, d * Math.cos(a), d * Math.sin(a), (1.5 + (i % 3)) * k);
  }
  g.fill();
  g.fillStyle = 'rgba(255,255,255,.25)';
  g.beginPath();
  disc(g, -4 * k, -4 * k, 5 * k);
  g.fill();
}

function egg(g, m, k) {
  blob(m, 16 * k, 'rgba(255,252,240,.78)', 8);
  const yolk = g.createRadialGradient(-2 * k, -2 * k, 0.5, 0, 0, 7 * k);
  yolk.addColorStop(0, '#fff09a');
  yolk.addColorStop(0.5, '#ffc61a');
  yolk.addColorStop(1, '#e89a00');
  g.fillStyle = yolk;
  g.beginPath();
  g.ellipse(0, 0, 7 * k, 6.2 * k, m.seed, 0, TAU);
  g.fill();
  g.fillStyle = 'rgba(255,255,255,.8)';
  g.beginPath();
  g.ellipse(-2.5 * k, -2.2 * k, 2 * k, 1.2 * k, -0.5, 0, TAU);
  g.fill();
  // Bits of shell, white whatever the egg's colour.
  g.fillStyle = '#fbf7ee';
  g.strokeStyle = 'rgba(150,130,100,.6)';
  g.lineWidth = 0.8;
  for (let i = 0; i < 3; i++) {
    const a = 2 * m.seed + 2.1 * i;
    const d = (14 + 3 * i) * k;
    g.save();
    g.translate(d * Math.cos(a), d * Math.sin(a));
    g.rotate(a);
    g.beginPath();
    g.moveTo(-4 * k, -2 * k);
    g.lineTo(3 * k, -3 * k);
    g.lineTo(4 * k, 2 * k);
    g.lineTo(-2 * k, 3 * k);
    g.closePath();
    g.fill();
    g.stroke();
    g.restore();
  }
}

function tomato(g, m, k) {
  blob(m, 14 * k, 'rgba(200,38,31,.92)', 7);
  blob(m, 8 * k, 'rgba(255,120,100,.8)', 5);
  g.fillStyle = '#ffe07a';
  g.beginPath();
  for (let i = 0; i < 6; i++) {
    const a = m.seed + i;
    const d = (3 + ((3 * i) % 7)) * k;
    const x = d * Math.cos(a);
    const y = d * Math.sin(a);
    g.moveTo(x + 1.6 * k * Math.cos(a), y + 1.6 * k * Math.sin(a));
    g.ellipse(x, y, 1.6 * k, 1 * k, a, 0, TAU);
  }
  g.fill();
  g.save();
  g.translate(9 * k, -8 * k);
  g.rotate(m.seed);
  g.fillStyle = '#2f8a3a';
  g.fillRect(-4 * k, -1 * k, 8 * k, 2 * k);
  g.restore();
}

function chappal(g, k) {
  // Heel and toe filled as one shape, so their overlap is no darker.
  g.beginPath();
  g.moveTo(-7 * k + 15 * k, 0);
  g.ellipse(-7 * k, 0, 15 * k, 8 * k, 0, 0, TAU);
  g.moveTo(10 * k + 11 * k, 0);
  g.ellipse(10 * k, 0, 11 * k, 6.5 * k, 0, 0, TAU);
  g.fillStyle = 'rgba(70,50,35,.45)';
  g.fill();
  g.strokeStyle = 'rgba(40,28,18,.35)';
  g.lineWidth = 1;
  g.beginPath();
  for (let i = -3; i <= 3; i++) {
    g.moveTo(5 * i * k - 3 * k, -6 * k);
    g.lineTo(5 * i * k + 3 * k, 6 * k);
  }
  g.stroke();
}

/** Draws hit mark m at the current origin, the target's local frame. */
export function drawMark(m) {
  const g = S.g;
  const K = markK();
  const k = K * m.s;
  g.save();
  switch (m.type) {
    case 'holi':
      holi(g, m, k);
      break;
    case 'egg':
      drawDrips(m, 'rgba(255,198,40,.8)');
      g.rotate(m.rot);
      egg(g, m, k);
      break;
    case 'tomato':
      drawDrips(m, 'rgba(200,38,31,.85)');
      g.rotate(m.rot);
      tomato(g, m, k);
      break;
    case 'chappal':
      g.rotate(m.rot);
      chappal(g, k);
      break;
    case 'splat':
      g.rotate(m.rot);
      drawSplat(m);
      break;
    default:
      g.rotate(m.rot);
      drawBandage(m.s * K);
  }
  g.restore();
}
