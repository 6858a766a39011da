// The four festive backdrops: the Holi courtyard, the living room with its wall clock, the theatre
// stage and the home kitchen. What never moves is painted once per window size into still layers;
// each frame adds only what moves (clouds, bunting, motes, clock hands, fan, spotlight, curtains,
// audience, the window's cloud).
import { S } from '../core/state.js';
import { clockHands } from '../core/scenery.js';
import { TAU } from '../core/util.js';
import { ctx, layer, sprite, putSprite, skyGrad, glowAt, floorFill, beam, vanishGrid, rect, disc, hGrad, perSize, roundRectPath } from './paint.js';

const FONT = 'Inter, system-ui, sans-serif';

// ---- Holi courtyard ------------------------------------------------------------------------------

const POWDER = ['255,46,136', '255,212,0', '24,201,100', '47,123,255', '168,69,255'];
const FLAGS = ['#ff2e88', '#ffd400', '#18c964', '#2f7bff', '#ff7a00'];

function holiStill() {
  const g = ctx();
  const { W, H } = S;
  g.fillStyle = skyGrad([[0, '#7fd3ff'], [0.55, '#ffe2c2'], [0.56, '#e9b98a'], [1, '#c98a5a']]);
  g.fillRect(0, 0, W, H);
  glowAt(0.15 * W, 0.12 * H, 0.35 * H, '255,240,190', 0.8);
  rect(0, 0.18 * H, W, 0.38 * H, '#f2c38e');
  rect(0, 0.18 * H, W, 10, '#e6ad74');
  const aw = W / 7;
  for (let i = 0; i < 7; i++) {
    const x = i * aw + aw / 2;
    g.fillStyle = '#b97c4f';
    g.beginPath();
    g.moveTo(x - 0.3 * aw, 0.56 * H);
    g.lineTo(x - 0.3 * aw, 0.36 * H);
    g.quadraticCurveTo(x, 0.24 * H, x + 0.3 * aw, 0.36 * H);
    g.lineTo(x + 0.3 * aw, 0.56 * H);
    g.closePath();
    g.fill();
    rect(x - 0.3 * aw, 0.36 * H, 4, 0.2 * H, 'rgba(255,255,255,.12)');
  }
  floorFill(0.56 * H, '#e4b27c', '#a8703f');
  vanishGrid(W / 2, 0.56 * H, '120,70,30', 0.18, 0, 14);
  for (let i = 0; i < 9; i++) {
    g.fillStyle = `rgba(${POWDER[i % 5]},0.22)`;
    g.beginPath();
    g.ellipse(((0.137 * i + 0.05) % 1) * W, H * (0.64 + ((0.071 * i) % 0.3)), 40 + 6 * i, 10 + i, 0, 0, TAU);
    g.fill();
  }
}

export function bgHoli(t) {
  const g = ctx();
  const { W, H } = S;
  // The powder clouds float above the wall's arches and never reach the floor, so the still
  // layer can hold the floor as well.
  layer('holi', holiStill);
  for (let i = 0; i < 6; i++) {
    const x = (((0.23 * i + 0.0006 * t) % 1.2) - 0.1) * W;
    glowAt(x, H * (0.12 + 0.06 * Math.sin(0.01 * t + i)), 0.09 * H, POWDER[i % 5], 0.28);
  }
  g.save();
  for (let row = 0; row < 2; row++) {
    const y0 = H * (0.08 + 0.07 * row);
    const sag = (x) => y0 + 0.05 * H * Math.sin((Math.PI * x) / W);
    g.strokeStyle = 'rgba(80,40,20,.6)';
    g.lineWidth = 1.5;
    g.beginPath();
    g.moveTo(0, sag(0));
    // Steps of 20 px, the last one cut short, so the string reaches the right edge.
    for (let i = 1, n = Math.ceil(W / 20); i <= n; i++) g.lineTo(Math.min(20 * i, W), sag(Math.min(20 * i, W)));
    g.stroke();
    for (let i = 0, x = 10; x <= W; i++, x += 34) {
      const y = sag(x);
      const sw = 3 * Math.sin(0.05 * t + i);
      g.fillStyle = FLAGS[(i + row) % 5];
      g.beginPath();
      g.moveTo(x - 9, y);
      g.lineTo(x + 9, y);
      g.lineTo(x + sw, y + 18);
      g.closePath();
      g.fill();
    }
  }
  g.restore();
  drawMotes(t);
}

// The powder motes rise and sway each drawn frame and come back at the bottom; one path per colour.
function drawMotes(t) {
  const g = ctx();
  const { H } = S;
  const motes = S.bgR.motes || [];
  for (const m of motes) {
    m.y -= 0.3 * m.s;
    m.x += 0.4 * Math.sin(0.01 * t + m.r);
    if (m.y < 0) m.y += H;
  }
  for (let c = 0; c < 5; c++) {
    g.fillStyle = `rgba(${POWDER[c]},0.5)`;
    g.beginPath();
    for (const m of motes) {
      if (Math.floor(10 * m.r) % 5 !== c) continue;
      g.moveTo(m.x + 1.3 * m.r, m.y);
      g.arc(m.x, m.y, 1.3 * m.r, 0, TAU);
    }
    g.fill();
  }
}

// ---- Living room ---------------------------------------------------------------------------------

// The room's clock and calendar read the local time; the calendar's day is part of the still
// layer's key, so the layer is repainted when the date turns.
function roomStill(day) {
  const g = ctx();
  const { W, H } = S;
  g.fillStyle = skyGrad([[0, '#bfe3d6'], [0.72, '#a7d3c4'], [0.73, '#8a5a3c'], [1, '#5a3a26']]);
  g.fillRect(0, 0, W, H);

  const wx = 0.1 * W;
  const wy = 0.16 * H;
  const ww = 0.2 * W;
  const wh = 0.3 * H;
  g.fillStyle = perSize('roomPane', () => {
    const gr = g.createLinearGradient(0, wy, 0, wy + wh);
    gr.addColorStop(0, '#8fd3ff');
    gr.addColorStop(1, '#e9f7ff');
    return gr;
  });
  g.fillRect(wx, wy, ww, wh);
  rect(wx + ww / 2 - 3, wy, 6, wh, '#ffffff');
  rect(wx, wy + wh / 2 - 3, ww, 6, '#ffffff');
  g.strokeStyle = '#6b4a2c';
  g.lineWidth = 8;
  g.strokeRect(wx, wy, ww, wh);
  beam(wx + ww / 2, wy + wh, wx + 1.4 * ww, 0.95 * H, 0.25 * ww, '255,245,200', 0.12);
  // Curtains just outside the frame (its outer edge is 4 px beyond the pane).
  rect(wx - 4 - 26, wy - 14, 26, wh + 40, '#d9534f');
  rect(wx + ww + 4, wy - 14, 26, wh + 40, '#d9534f');

  const { cx, cy, cr } = clockAt();
  disc(cx, cy, cr, '#ffffff');
  g.strokeStyle = '#6b4a2c';
  g.lineWidth = 4;
  g.beginPath();
  g.arc(cx, cy, cr, 0, TAU);
  g.stroke();

  rect(0.86 * W, 0.18 * H, 0.07 * W, 0.13 * H, '#ffffff');
  rect(0.86 * W, 0.18 * H, 0.07 * W, 0.03 * H, '#d9534f');
  g.fillStyle = '#333';
  g.font = `700 ${Math.round(0.04 * H)}px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(String(day), 0.895 * W, 0.285 * H);

  floorFill(0.73 * H, '#c9b49a', '#8d7458');
  vanishGrid(W / 2, 0.73 * H, '60,40,25', 0.25, 0, 12);
}

const clockAt = () => ({ cx: 0.42 * S.W, cy: 0.2 * S.H, cr: 0.045 * Math.min(S.W, S.H) });

export function bgRoom(t) {
  const g = ctx();
  const { W, H } = S;
  const now = new Date();
  const day = now.getDate();
  layer('room' + day, () => roomStill(day));

  // The hands, over the still face; the fan above never reaches the clock or the floor.
  const { cx, cy, cr } = clockAt();
  const hands = clockHands(now.getHours(), now.getMinutes(), now.getSeconds());
  g.save();
  g.lineCap = 'round';
  g.strokeStyle = '#222';
  const hand = (ang, len, lw, col) => {
    g.strokeStyle = col;
    g.lineWidth = lw;
    g.beginPath();
    g.moveTo(cx, cy);
    g.lineTo(cx + len * Math.sin(ang), cy - len * Math.cos(ang));
    g.stroke();
  };
  hand(hands.hour, 0.5 * cr, 3, '#222');
  hand(hands.minute, 0.75 * cr, 2, '#222');
  hand(hands.second, 0.8 * cr, 1, '#d9534f');

  const fx = 0.5 * W;
  const fy = 0.06 * H;
  g.strokeStyle = '#4a4a4a';
  g.lineWidth = 4;
  g.lineCap = 'butt';
  g.beginPath();
  g.moveTo(fx, 0);
  g.lineTo(fx, fy);
  g.stroke();
  g.fillStyle = 'rgba(120,90,60,.85)';
  for (let i = 0; i < 3; i++) {
    const a = 0.35 * t + (i * TAU) / 3;
    g.beginPath();
    g.ellipse(fx + 0.09 * W * Math.cos(a), fy + 0.09 * W * 0.18 * Math.sin(a), 0.075 * W, 8,
      0.15 * Math.atan2(0.18 * Math.sin(a), Math.cos(a)), 0, TAU);
    g.fill();
  }
  g.fillStyle = '#6a6a6a';
  g.beginPath();
  g.ellipse(fx, fy, 18, 9, 0, 0, TAU);
  g.fill();
  g.restore();
}

// ---- Theatre stage -------------------------------------------------------------------------------

function stageFloor() {
  const g = ctx();
  const { W, H } = S;
  const sy = 0.72 * H;
  floorFill(sy, '#7a4a24', '#3a2010');
  g.strokeStyle = 'rgba(0,0,0,.35)';
  g.lineWidth = 1;
  g.beginPath();
  for (let i = -16; i <= 16; i++) {
    g.moveTo(W / 2 + 20 * i, sy);
    g.lineTo(W / 2 + 0.12 * W * i, H);
  }
  g.stroke();
  rect(0, sy - 6, W, 8, '#2a1208');
}

// The valance and the footlights, over the curtains: two bands, each layer only as tall as
// what it holds, so little is copied each frame.
function stageValance() {
  const g = ctx();
  const { W } = S;
  g.fillStyle = '#8a1520';
  g.beginPath();
  for (let x = 0; x < W; x += 40) {
    g.moveTo(x + 20 + 26, 0);
    g.arc(x + 20, 0, 26, 0, Math.PI);
  }
  g.fill();
}

// The footlights' glows reach 30 px around the stage's edge.
const FOOT_REACH = 32;

function stageLights() {
  const { W, H } = S;
  const sy = 0.72 * H;
  for (let k = 0; 0.12 + 0.08 * k < 0.9; k++) {
    const x = (0.12 + 0.08 * k) * W;
    glowAt(x, sy, 30, '255,210,120', 0.5);
    rect(x - 6, sy - 3, 12, 5, '#ffe2a0');
  }
}

function stageSky() {
  const g = ctx();
  g.fillStyle = skyGrad([[0, '#14070b'], [1, '#2a0f14']]);
  g.fillRect(0, 0, S.W, S.H);
}

// One fold of the curtains, 28 px wide and as tall as the curtains hang.
function curtainFold() {
  const g = ctx();
  g.fillStyle = perSize('fold', () => hGrad(2, 26, ['#5a0d14', '#b0222e', '#5a0d14']));
  g.fillRect(0, 0, 28, 0.72 * S.H + 6);
}

export function bgStage(t) {
  const g = ctx();
  const { W, H, tg } = S;
  const sy = 0.72 * H;
  // The floor hides the sky below its edge.
  layer('stageSky', stageSky, 0, sy);
  beam(tg.x, 0, tg.x, tg.y + 0.7 * tg.h, 0.03 * W, '255,240,200', 0.18);
  glowAt(tg.x, tg.y + 0.62 * tg.h, 0.18 * W, '255,230,170', 0.25);
  layer('stageFloor', stageFloor, sy - 6, H);
  // Seven swaying folds a side, copies of one fold.
  const fold = sprite('fold', 28, sy + 6, curtainFold);
  const cw = 0.17 * W;
  const m = g.getTransform();
  for (let i = 0; i < 7; i++) {
    const d = (i / 7) * cw + 4 * Math.sin(0.02 * t + i);
    putSprite(fold, d - 14, 0, m);
    putSprite(fold, W - d - 14, 0, m);
  }
  layer('stageValance', stageValance, 0, 28);
  layer('stageLights', stageLights, sy - FOOT_REACH, sy + FOOT_REACH);

  const k = S.face.mood === 'ouch' ? 6 : 2;
  g.fillStyle = '#0b0507';
  g.beginPath();
  for (let i = 0; i < 22; i++) {
    const x = ((i + 0.5) * W) / 22;
    const hy = 0.97 * H - Math.abs(Math.sin(0.06 * t + 1.7 * i)) * k;
    const hr = 0.022 * W;
    g.moveTo(x + hr, hy);
    g.arc(x, hy, hr, 0, TAU);
    g.rect(x - 0.03 * W, hy + 0.012 * W, 0.06 * W, 40);
  }
  g.fill();
}

// ---- Kitchen -------------------------------------------------------------------------------------

const kitchenPane = () => ({ x: 0.08 * S.W, y: 0.12 * S.H, w: 0.2 * S.W, h: 0.26 * S.H });

// Wall, tiles and the window's pane: under the pane's cloud.
function kitchenBack() {
  const g = ctx();
  const { W, H } = S;
  const ty = 0.7 * H;
  const ts = Math.max(26, 0.035 * W);
  g.fillStyle = skyGrad([[0, '#f3e6cf'], [1, '#e2cfae']]);
  g.fillRect(0, 0, W, H);
  g.strokeStyle = 'rgba(120,95,60,.18)';
  g.lineWidth = 1;
  g.beginPath();
  for (let y = 0; y <= ty; y += ts) {
    g.moveTo(0, y);
    g.lineTo(W, y);
  }
  for (let x = 0; x <= W; x += ts) {
    g.moveTo(x, 0);
    g.lineTo(x, ty);
  }
  g.stroke();
  g.fillStyle = 'rgba(40,120,140,.18)';
  for (let x = 0; x < W; x += 2 * ts) g.fillRect(x, 0.18 * H, ts, 0.5 * ts);

  const p = kitchenPane();
  const gr = g.createLinearGradient(0, p.y, 0, p.y + p.h);
  gr.addColorStop(0, '#9fd3f2');
  gr.addColorStop(1, '#e9f6ff');
  g.fillStyle = gr;
  g.fillRect(p.x, p.y, p.w, p.h);
}

// The window's frame and light, the shelf, the pan and the counter: over the cloud.
function kitchenFront() {
  const g = ctx();
  const { W, H } = S;
  const p = kitchenPane();
  g.strokeStyle = '#8a5a2c';
  g.lineWidth = 6;
  g.strokeRect(p.x, p.y, p.w, p.h);
  rect(p.x + p.w / 2 - 1.5, p.y, 3, p.h, '#8a5a2c');
  rect(p.x, p.y + p.h / 2 - 1.5, p.w, 3, '#8a5a2c');
  glowAt(p.x + p.w / 2, p.y + p.h / 2, 0.9 * p.w, '255,248,225', 0.35);

  const sy = 0.2 * H;
  const sx = 0.38 * W;
  rect(sx, sy, 0.56 * W, 8, '#8a5a2c');
  rect(sx, sy + 8, 0.56 * W, 6, 'rgba(0,0,0,.15)');
  for (let i = 0; i < 3; i++) {
    const x = sx + 20 + 0.1 * W * i;
    rect(x, sy - 14, 0.08 * W, 14, '#c9b48a');
    for (let j = 0; j < 4; j++) {
      g.fillStyle = (i + j) % 3 === 0 ? '#e2b07a' : '#fbf7ee';
      g.beginPath();
      g.ellipse(x + 8 + 0.018 * W * j, sy - 15, 5, 6.5, 0, 0, TAU);
      g.fill();
    }
  }
  for (let i = 0; i < 3; i++) {
    const x = sx + 0.56 * W - 40 - 36 * i;
    const h = 26 + 8 * i;
    g.fillStyle = hGrad(x, x + 28, ['#8e98a6', '#eef2f6', '#7c8694']);
    g.beginPath();
    roundRectPath(x, sy - h, 28, h, 4);
    g.fill();
  }

  g.strokeStyle = '#555';
  g.lineWidth = 2;
  g.beginPath();
  g.moveTo(0.3 * W, 0);
  g.lineTo(0.3 * W, 0.33 * H);
  g.stroke();
  g.fillStyle = '#2e2e33';
  g.beginPath();
  g.arc(0.3 * W, 0.37 * H, 0.035 * W, 0, Math.PI);
  g.closePath();
  g.fill();

  const ty = 0.7 * H;
  floorFill(ty, '#7a5434', '#3c2716');
  rect(0, ty - 10, W, 12, '#d9d4cc');
  rect(0, ty + 2, W, 5, 'rgba(0,0,0,.18)');
  for (const f of [0.1, 0.3, 0.5, 0.7, 0.9]) {
    const x = f * W;
    rect(x - 1, ty + 8, 2, H - ty - 8, 'rgba(0,0,0,.25)');
    rect(x + 0.08 * W, ty + 0.08 * H, 0.04 * W, 5, '#c0a070');
  }
}

export function bgKitchen(t) {
  const g = ctx();
  layer('kitchenBack', kitchenBack);
  const p = kitchenPane();
  g.save();
  g.globalAlpha = 0.8;
  g.fillStyle = '#ffffff';
  g.beginPath();
  g.ellipse(p.x + 0.3 * p.w + 8 * Math.sin(0.004 * t), p.y + 0.3 * p.h, 0.14 * p.w, 0.06 * p.h, 0, 0, TAU);
  g.fill();
  g.restore();
  layer('kitchenFront', kitchenFront);
}
