// The six depth-styled 2D backdrops of the sport scenes, shown whenever the 3D backdrop is off:
// gradient skies, soft glows, layered silhouettes, light shafts, a floor grid whose rows scroll
// toward the viewer and light motes that grow with their nearness. Still parts are painted once
// per window size into layers, slowly drifting ones into slow layers at 15 steps a second; every
// random placement comes from the decoration caches.
import { S } from '../core/state.js';
import { ensureBokeh, moteLook, pineRow, stepMote } from '../core/scenery.js';
import { rndFx } from '../core/random.js';
import { TAU } from '../core/util.js';
import { ctx, layer, slowLayer, SLOW_STEP, sprite, kept, putSprite, perSize, skyGrad, glowAt, glowLayer, floorFill, beam, vanishGrid, poly, rect, disc } from './paint.js';

/** A mountain ridge from edge to edge, filled down to the bottom; a changing off slides it sideways. */
export function range(baseY, amp, col, off, fr) {
  const g = ctx();
  const { W, H } = S;
  g.fillStyle = col;
  g.beginPath();
  g.moveTo(0, H);
  // The last step is cut short at the right edge, so the ridge ends there and not one step before.
  for (let i = 0, n = Math.ceil(W / 12); i <= n; i++) {
    const x = Math.min(12 * i, W);
    g.lineTo(x, baseY - amp * (0.5 + 0.3 * Math.sin(x * fr + off) + 0.2 * Math.sin(2.3 * x * fr + 0.7 * off)));
  }
  g.lineTo(W, H);
  g.closePath();
  g.fill();
}

/** A soft cloud of four warm puffs around (x, y), sized by s. */
export function cloud(x, y, s, a) {
  glowAt(x, y, s, '255,215,185', a);
  glowAt(x - 0.6 * s, y + 0.1 * s, 0.7 * s, '255,215,185', a);
  glowAt(x + 0.6 * s, y + 0.12 * s, 0.8 * s, '255,215,185', a);
  glowAt(x + 0.2 * s, y - 0.25 * s, 0.6 * s, '255,215,185', a);
}

/** A fixed row of 19 pine trees standing on y = base, the same in every frame. */
export function pineLayer(base, scale, col) {
  const path = perSize(`pines:${base},${scale}`, () => {
    const p = new Path2D();
    for (const [x, h] of pineRow(base, scale, S.W, S.H)) {
      p.moveTo(x - 0.3 * h, base);
      p.lineTo(x, base - h);
      p.lineTo(x + 0.3 * h, base);
      p.closePath();
    }
    return p;
  });
  const g = ctx();
  g.fillStyle = col;
  g.fill(path);
}

export { ensureBokeh };

/**
 * Moves the shared light motes one step and draws them, each a glow with a disc at its heart.
 * A mote keeps its size, so each is a sprite copied at the mote's opacity onto whole device
 * pixels: one plain copy a mote instead of a radial fill and a disc. (The glow's share of the
 * heart's colour is baked into the sprite, so a heart is a shade less bright than when the two
 * were drawn apart.)
 */
export function bokeh(t, rgb, drift) {
  const list = ensureBokeh(S.bgR);
  // The sprites of this list's motes, made again should the decorations be drawn anew.
  const cache = kept('motes:' + rgb, () => ({ list: null, sprites: [] }));
  if (cache.list !== list) Object.assign(cache, { list, sprites: list.map((b) => moteSprite(moteLook(b, 0).r, rgb)) });
  const { sprites } = cache;
  const g = ctx();
  const { W, H } = S;
  const m = g.getTransform();
  const was = g.globalAlpha;
  list.forEach((b, i) => {
    stepMote(b, t, drift);
    const { a } = moteLook(b, t);
    if (a <= 0) return;
    const sp = sprites[i];
    g.globalAlpha = Math.min(1, a);
    putSprite(sp, b.x * W - sp.size / 2, b.y * H - sp.size / 2, m);
  });
  g.globalAlpha = was;
}

// A mote of radius r (it keeps it) as a sprite: its glow reaches 2.2 r.
function moteSprite(r, rgb) {
  const R = 2.2 * r;
  const n = 2 * Math.ceil(R) + 2;
  const sp = sprite(`mote:${rgb}:${r}`, n, n, () => mote(n / 2, R, rgb));
  sp.size = n;
  return sp;
}

// A mote at full opacity around (c, c): the glow of radius R at 0.6 and its heart.
function mote(c, R, rgb) {
  glowAt(c, c, R, rgb, 0.6);
  disc(c, c, R / 2.2, `rgb(${rgb})`);
}

// ---- Archery: sunset over mountains --------------------------------------------------------------

function archerySky() {
  const { W, H } = S;
  const g = ctx();
  g.fillStyle = skyGrad([[0, '#0d0a1f'], [0.36, '#3c1f4a'], [0.6, '#d9775e'], [0.66, '#ffb27a'], [0.67, '#2a1d30']]);
  g.fillRect(0, 0, W, H);
  glowAt(0.78 * W, 0.6 * H, 0.7 * H, '255,170,110', 0.55);
  glowAt(0.78 * W, 0.6 * H, 0.14 * H, '255,236,190', 0.95);
  disc(0.78 * W, 0.6 * H, 0.04 * H, '#fff3dc');
}

// The sky, the drifting clouds, the ridges and the meadow: everything but the grid and the motes.
function archeryFar(t) {
  const g = ctx();
  const { W, H } = S;
  layer('archerySky', archerySky);
  for (let i = 0; i < 3; i++) {
    const x = (((0.41 * i + 0.0004 * t) % 1.3) - 0.15) * W;
    cloud(x, H * (0.2 + 0.08 * i), H * (0.09 + 0.02 * i), 0.22);
  }
  range(0.6 * H, 0.14 * H, '#4d3556', 0.0015 * t, 0.008);
  g.fillStyle = perSize('haze', () => {
    const gr = g.createLinearGradient(0, 0.45 * H, 0, 0.66 * H);
    gr.addColorStop(0, 'rgba(255,170,130,0)');
    gr.addColorStop(1, 'rgba(255,170,130,0.28)');
    return gr;
  });
  g.fillRect(0, 0.45 * H, W, 0.21 * H);
  range(0.64 * H, 0.09 * H, '#33243f', 0.003 * t, 0.014);
  range(0.67 * H, 0.05 * H, '#211830', 0.005 * t, 0.02);
}

// The meadow, in front of the ridges' feet.
const archeryFloor = () => floorFill(0.66 * S.H, '#2f3d24', '#0a0f08');

export function bg3DArchery(t) {
  const { W, H } = S;
  // The drifting part ends where the still meadow begins.
  slowLayer('archeryFar', SLOW_STEP, t, archeryFar, 0, 0.66 * H);
  layer('archeryFloor', archeryFloor, 0.66 * H, H);
  vanishGrid(W / 2, 0.66 * H, '170,210,130', 0.06, t, 20);
  bokeh(t, '255,190,120', 0.7 + 2 * S.wind);
}

// ---- Darts: lounge with pendant lamps ------------------------------------------------------------

function dartsWall() {
  const { W, H } = S;
  const g = ctx();
  g.fillStyle = skyGrad([[0, '#1c130d'], [0.7, '#2b1a10'], [1, '#120a06']]);
  g.fillRect(0, 0, W, H);
  const pw = W / 6;
  for (let i = 0; i < 6; i++) {
    const x = i * pw;
    rect(x + 4, 0.05 * H, pw - 8, 0.55 * H, i % 2 ? 'rgba(255,220,170,.035)' : 'rgba(0,0,0,.18)');
    rect(x + pw - 10, 0.05 * H, 6, 0.55 * H, 'rgba(0,0,0,.4)');
    rect(x + 4, 0.05 * H, 3, 0.55 * H, 'rgba(255,220,170,.07)');
  }
  rect(0, 0.5 * H, W, 4, 'rgba(0,0,0,.35)');
  // The lamps' light never reaches the floor, so the floor belongs to the wall's layer.
  floorFill(0.72 * H, '#5a3519', '#1a0d05');
}

// The lamps' cords hang in front of the wall, so they are part of its layer; so is the warm
// light on the floor, under the grid (its lines are too faint for the order to show).
function dartsCords() {
  const { W, H } = S;
  dartsWall();
  for (const lx of LAMPS) rect(lx * W - 1, 0, 2, 0.1 * H, '#0a0603');
  glowAt(W / 2, 0.85 * H, 0.5 * H, '255,180,100', 0.12);
}

// The lamps' shafts of light at their full strength; each frame adds them at its breath.
function dartsBeams() {
  const { W, H } = S;
  for (const lx of LAMPS) beam(lx * W, 0.14 * H, lx * W, 0.68 * H, 0.12 * W, '255,190,110', BEAM);
}

// Over the shafts: each lamp's glow, shade and bulb.
function dartsLamps() {
  const { W, H } = S;
  for (const x of LAMPS) {
    const lx = x * W;
    glowAt(lx, 0.14 * H, 0.3 * H, '255,190,100', 0.5);
    poly([[lx - 30, 0.1 * H], [lx + 30, 0.1 * H], [lx + 48, 0.2 * H], [lx - 48, 0.2 * H]], '#15100b');
    disc(lx, 0.2 * H, 6, '#ffe2a6');
  }
}

const LAMPS = [0.3, 0.7];
const BEAM = 0.14;

// The lamps' light breathes slowly: the shafts are one still layer added at a changing alpha
// (adding light is linear in its strength), under a still layer of the lamps themselves.
export function bg3DDarts(t) {
  const g = ctx();
  const { W, H } = S;
  layer('dartsWall', dartsCords);
  layer('dartsBeams', dartsBeams, 0.14 * H, 0.68 * H, { alpha: 0.9 + 0.1 * Math.sin(0.07 * t), op: 'lighter' });
  layer('dartsLamps', dartsLamps, 0, 0.44 * H);
  vanishGrid(W / 2, 0.72 * H, '0,0,0', 0.35, t, 14);
  bokeh(t, '255,220,160', 0.6);
  g.globalAlpha = 1;
}

// ---- Football: floodlit night stadium ------------------------------------------------------------

function stadiumStill() {
  const { W, H } = S;
  const g = ctx();
  const hy = 0.55 * H;
  const vx = W / 2;
  g.fillStyle = skyGrad([[0, '#03060f'], [0.5, '#0a1a33'], [0.6, '#0f2a20']]);
  g.fillRect(0, 0, W, H);
  rect(0, 0.02 * H, W, 0.32 * H, '#050a14');
  // The pitch lies below everything the floodlights light, so it is still too.
  floorFill(hy, '#23603a', '#0c2414');
  for (let i = -10; i <= 8; i += 2) {
    poly([[vx + 4 * i, hy], [vx + 4 * (i + 2), hy], [vx + 0.25 * W * (i + 2), H], [vx + 0.25 * W * i, H]], 'rgba(255,255,255,.045)');
  }
}

// The crowd is drawn in batches of one colour and one opacity step, a path each.
const ALPHA_STEPS = 40;
const crowdBins = new Map();

function drawCrowd(t) {
  const g = ctx();
  const { W, H } = S;
  for (const bin of crowdBins.values()) for (const list of bin) list.length = 0;
  for (const d of S.bgR.crowd || []) {
    const o = 0.15 + 0.25 * Math.sin(0.05 * t + 10 * d.p);
    if (o <= 0) continue;
    let bin = crowdBins.get(d.c);
    if (!bin) {
      bin = Array.from({ length: ALPHA_STEPS + 1 }, () => []);
      crowdBins.set(d.c, bin);
    }
    bin[Math.round(o * ALPHA_STEPS)].push(d);
  }
  for (const [c, bin] of crowdBins) {
    g.fillStyle = c;
    for (let k = 1; k <= ALPHA_STEPS; k++) {
      const list = bin[k];
      if (!list.length) continue;
      g.globalAlpha = k / ALPHA_STEPS;
      g.beginPath();
      for (const d of list) {
        const x = d.x * W;
        const y = 0.04 * H + d.y * 0.28 * H;
        const r = 1.6 + d.p;
        g.moveTo(x + r, y);
        g.arc(x, y, r, 0, TAU);
      }
      g.fill();
    }
  }
  g.globalAlpha = 1;
}

// The stadium above the pitch's edge, its twinkling crowd and the floodlights.
function stadiumFar(t) {
  const { W, H } = S;
  const hy = 0.55 * H;
  layer('stadium', stadiumStill);
  drawCrowd(t);
  for (const [x, side] of [[0.06 * W, 1], [0.94 * W, -1]]) {
    poly([[x - 4, 0.02 * H], [x + 4, 0.02 * H], [x + 12, hy], [x - 12, hy]], '#0a1222');
    glowAt(x, 0.06 * H, 0.16 * H, '255,250,230', 0.9);
    rect(x - 14, 0.035 * H, 28, 8, '#fffbe8');
    beam(x, 0.07 * H, x + side * 0.3 * W, hy, 0.03 * W, '255,250,225', 0.2);
  }
  pitchGlow();
}

// The warm light on the pitch, reaching a little above its edge; under the grid, whose lines
// are too faint for the order to show.
const pitchGlow = () => glowAt(S.W / 2, 0.85 * S.H, 0.45 * S.H, '255,240,200', 0.08);

function pitchStill() {
  stadiumStill();
  pitchGlow();
}

export function bg3DFootball(t) {
  const { W, H } = S;
  const hy = 0.55 * H;
  const vx = W / 2;
  // Nothing below the pitch's edge drifts: the slow layer ends there.
  slowLayer('stadiumFar', SLOW_STEP, t, stadiumFar, 0, hy);
  layer('pitch', pitchStill, hy, H);
  vanishGrid(vx, hy, '200,255,220', 0.05, t, 20);
  bokeh(t, '255,250,220', 0.3);
}

// ---- Snow: aurora night over a snowfield ---------------------------------------------------------

function snowSky() {
  const { W, H } = S;
  const g = ctx();
  g.fillStyle = skyGrad([[0, '#070d1f'], [0.6, '#1c2b52'], [0.75, '#6f86b5']]);
  g.fillRect(0, 0, W, H);
  glowAt(0.8 * W, 0.18 * H, 0.28 * H, '220,235,255', 0.35);
  disc(0.8 * W, 0.18 * H, 0.035 * H, '#eef5ff');
}

// The far and middle tree lines and the snowfield over their feet.
function snowField() {
  const { W, H } = S;
  const hy = 0.7 * H;
  pineLayer(hy + 0.01 * H, 0.12, '#1a2a44');
  pineLayer(0.74 * H, 0.18, '#101c33');
  floorFill(hy, '#e5edf8', '#9fb4d0');
}

const AURORA = ['80,255,200', '120,160,255', '190,120,255'];

// The sky, the aurora's slowly rolling curtains and the snowfield with its far trees.
function snowFar(t) {
  const g = ctx();
  const { W, H } = S;
  layer('snowSky', snowSky);
  g.save();
  g.globalCompositeOperation = 'lighter';
  for (let k = 0; k < 3; k++) {
    const edge = (x) => H * (0.12 + 0.06 * k) + 0.05 * H * Math.sin(0.004 * x + 0.01 * t + k);
    g.fillStyle = `rgba(${AURORA[k]},0.12)`;
    g.beginPath();
    // Steps of 16 px across, the last one cut short at the right edge; back along the same points.
    const n = Math.ceil(W / 16);
    g.moveTo(0, edge(0));
    for (let i = 1; i <= n; i++) g.lineTo(Math.min(16 * i, W), edge(Math.min(16 * i, W)));
    for (let i = n; i >= 0; i--) g.lineTo(Math.min(16 * i, W), edge(Math.min(16 * i, W)) + 0.07 * H);
    g.closePath();
    g.fill();
  }
  g.restore();
  layer('snowField', snowField, 0.56 * H - 2, H);
}

export function bg3DSnow(t) {
  const g = ctx();
  const { W, H } = S;
  const hy = 0.7 * H;
  slowLayer('snowFar', SLOW_STEP, t, snowFar);
  vanishGrid(W / 2, hy, '255,255,255', 0.08, t, 16);
  layer('snowNear', () => pineLayer(0.8 * H, 0.26, '#070e1c'), 0.54 * H - 2, 0.8 * H + 1);

  g.fillStyle = 'rgba(255,255,255,.85)';
  g.beginPath();
  for (const f of S.bgR.flakes || []) {
    f.y += f.s;
    f.x += 0.6 * Math.sin(0.02 * t + f.d);
    if (f.y > H) {
      f.y = -4;
      f.x = rndFx(0, W); // the backdrops' stream: only one of the 2D and 3D backdrops draws
    }
    g.moveTo(f.x + f.r, f.y);
    g.arc(f.x, f.y, f.r, 0, TAU);
  }
  g.fill();
}

// ---- Quarry: canyon at sunset --------------------------------------------------------------------

const MESAS = [[0.02, 0.5, 0.16], [0.26, 0.46, 0.1], [0.6, 0.48, 0.2], [0.88, 0.52, 0.14]];

function canyonWall(pts) {
  const g = ctx();
  const { W, H } = S;
  g.save();
  g.beginPath();
  g.moveTo(pts[0][0], pts[0][1]);
  for (const [x, y] of pts.slice(1)) g.lineTo(x, y);
  g.closePath();
  g.clip();
  g.fillStyle = perSize('canyonRock', () => {
    const gr = g.createLinearGradient(0, 0, 0, 0.74 * H);
    gr.addColorStop(0, '#5a2a3a');
    gr.addColorStop(1, '#1e0d12');
    return gr;
  });
  g.fillRect(0, 0, W, 0.74 * H);
  for (let i = 0; i < 9; i++) rect(0, 0.02 * H + 0.08 * H * i, W, 0.05 * H, i % 2 ? 'rgba(255,190,130,.09)' : 'rgba(0,0,0,.25)');
  g.restore();
}

function quarryStill() {
  const { W, H } = S;
  const g = ctx();
  g.fillStyle = skyGrad([[0, '#1b1024'], [0.45, '#6e2f4a'], [0.62, '#f08d50'], [0.66, '#ffd08a'], [0.67, '#4a2a1a']]);
  g.fillRect(0, 0, W, H);
  glowAt(0.5 * W, 0.64 * H, 0.55 * H, '255,200,120', 0.7);
  disc(0.5 * W, 0.64 * H, 0.05 * H, '#fff1c8');
  for (const [x, y, w] of MESAS) {
    poly([[W * x, 0.68 * H], [W * (x + 0.15 * w), H * y], [W * (x + 0.85 * w), H * y], [W * (x + w), 0.68 * H]], 'rgba(80,35,45,.75)');
  }
  for (let i = -5; i <= 5; i++) beam(0.5 * W, 0.64 * H, 0.5 * W + 0.12 * W * i, H, 0.01 * W, '255,220,160', 0.05);
  canyonWall([[0, 0], [0.24 * W, 0.16 * H], [0.3 * W, 0.68 * H], [0, 0.74 * H]]);
  canyonWall([[W, 0], [0.76 * W, 0.16 * H], [0.7 * W, 0.68 * H], [W, 0.74 * H]]);
  floorFill(0.68 * H, '#8a4d2b', '#2a140a');
}

export function bg3DQuarry(t) {
  const { W, H } = S;
  layer('quarry', quarryStill);
  vanishGrid(W / 2, 0.68 * H, '255,200,150', 0.06, t, 20);
  bokeh(t, '255,220,170', 0.8);
}

// ---- Cabin: a log room in one-point perspective --------------------------------------------------

function cabinStill() {
  const { W, H } = S;
  const g = ctx();
  const [bx0, by0, bx1, by1, fy] = [0.36 * W, 0.3 * H, 0.74 * W, 0.55 * H, 0.85 * H];
  rect(0, 0, W, H, '#120a05');
  poly([[0, 0], [W, 0], [bx1, by0], [bx0, by0]], '#1d1109');
  poly([[0, 0], [bx0, by0], [bx0, by1], [0, fy]], '#3a2414');
  poly([[W, 0], [bx1, by0], [bx1, by1], [W, fy]], '#2e1c10');
  poly([[0, fy], [W, fy], [bx1, by1], [bx0, by1]], '#4a2c17');
  poly([[bx0, by0], [bx1, by0], [bx1, by1], [bx0, by1]], '#22150b');
  g.strokeStyle = 'rgba(0,0,0,.35)';
  g.lineWidth = 2;
  g.beginPath();
  for (let i = 1; i <= 7; i++) {
    const u = i / 8;
    for (const x of [bx0 * u, W - (W - bx1) * u]) {
      g.moveTo(x, by0 * u);
      g.lineTo(x, fy + (by1 - fy) * u);
    }
  }
  g.stroke();
  const wx = 0.55 * W;
  const wy = 0.36 * H;
  const ww = 0.1 * W;
  const wh = 0.1 * H;
  glowAt(wx, wy + 0.05 * H, 0.4 * H, '255,190,120', 0.35);
  rect(wx - ww / 2, wy, ww, wh, '#ffd9a0');
  rect(wx - 2, wy, 4, wh, '#2a1a0e');
  rect(wx - ww / 2, wy + wh / 2 - 2, ww, 4, '#2a1a0e');
  beam(wx, wy + 0.1 * H, wx - 0.25 * W, fy, 0.07 * W, '255,200,140', 0.14);
}

export function bg3DCabin(t) {
  const { W, H } = S;
  layer('cabin', cabinStill);
  const f = 0.85 + 0.05 * Math.sin(0.13 * t) + 0.04 * Math.sin(0.41 * t);
  glowLayer('cabinFire', 0.14 * W, 0.3 * H, 0.5 * H, '255,160,70', 0.5, f);
  disc(0.14 * W, 0.3 * H, 9, '#ffcf7a');
  bokeh(t, '255,200,140', 0.5);
}
