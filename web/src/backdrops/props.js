// The scenes' foreground props, drawn over the backdrop (2D or 3D) and under the target: the bow,
// the throwing line, the football goal, the snow fence, the knife board's stump, the Holi cords
// and the sofa. The theatre and the kitchen have none.
import { S } from '../core/state.js';
import { aimAngle, velFrom } from '../core/flight.js';
import { clamp, TAU } from '../core/util.js';
import { drawShape } from '../draw/projectiles.js';
import { ctx, layer, perSize, rect, hGrad, roundRectPath } from './paint.js';

/** How far the bow string is drawn back (px): half the bow's radius times the aim's power. */
export function bowPull(R) {
  if (!S.aim) return 0;
  return clamp(velFrom(S.aim.x, S.aim.y).power * 0.5 * R, 0, 0.5 * R);
}

export function stageArchery() {
  const g = ctx();
  const R = 0.08 * S.H;
  const a = 0.36 * Math.PI;
  const pull = bowPull(R);
  const sx = -26 + R * Math.cos(a);
  const sy = R * Math.sin(a);
  g.save();
  g.translate(S.ORG.x, S.ORG.y);
  g.rotate(aimAngle());
  g.lineCap = 'round';
  g.lineJoin = 'round';

  g.strokeStyle = '#6b4226';
  g.lineWidth = 5;
  g.beginPath();
  g.arc(-26, 0, R, -a, a);
  g.stroke();

  g.strokeStyle = 'rgba(240,236,226,.8)';
  g.lineWidth = 1.3;
  g.beginPath();
  g.moveTo(sx, -sy);
  g.lineTo(sx - pull, 0);
  g.lineTo(sx, sy);
  g.stroke();

  if (S.reloadT === 0) {
    g.save();
    g.translate(sx - pull + 34, 0);
    drawShape('arrow', {});
    g.restore();
  }

  g.strokeStyle = '#3a2414';
  g.lineWidth = 7;
  g.beginPath();
  g.arc(-26, 0, R, -0.12, 0.12);
  g.stroke();
  g.restore();
}

export function stageOche() {
  rect(0.15 * S.W, S.ORG.y - 2, 0.7 * S.W, 2, 'rgba(231,185,106,.35)');
}

// The goal's geometry from its rectangle: depth and rear frame.
function goalParts(G) {
  const { x, y, w, h } = G;
  const d = Math.max(14, 0.07 * w);
  return { x, y, w, h, bx0: x + d, bx1: x + w - d, by0: y + 0.55 * d, by1: y + h - 0.3 * d };
}

function goalBack() {
  const g = ctx();
  const { x, y, w, h, bx0, bx1, by0, by1 } = goalParts(S.G);
  g.fillStyle = 'rgba(0,0,0,.28)';
  g.beginPath();
  g.ellipse(x + w / 2, y + h + 4, 0.56 * w, 7, 0, 0, TAU);
  g.fill();
  const panel = (pts, a) => {
    g.fillStyle = `rgba(255,255,255,${a})`;
    g.beginPath();
    pts.forEach(([px, py], i) => (i ? g.lineTo(px, py) : g.moveTo(px, py)));
    g.closePath();
    g.fill();
  };
  panel([[bx0, by0], [bx1, by0], [bx1, by1], [bx0, by1]], 0.07);
  panel([[x, y], [bx0, by0], [bx0, by1], [x, y + h]], 0.05);
  panel([[x + w, y], [bx1, by0], [bx1, by1], [x + w, y + h]], 0.05);
  panel([[x, y], [x + w, y], [bx1, by0], [bx0, by0]], 0.09);
}

function goalFront() {
  const g = ctx();
  const { x, y, w, h, bx0, bx1, by0, by1 } = goalParts(S.G);
  g.strokeStyle = 'rgba(255,255,255,.22)';
  g.lineWidth = 1;
  g.beginPath();
  for (let k = 1; k <= 5; k++) {
    const u = k / 6;
    g.moveTo(x, y + h * u);
    g.lineTo(bx0, by0 + (by1 - by0) * u);
    g.moveTo(x + w, y + h * u);
    g.lineTo(bx1, by0 + (by1 - by0) * u);
    g.moveTo(x + w * u, y);
    g.lineTo(bx0 + (bx1 - bx0) * u, by0);
  }
  g.stroke();

  g.strokeStyle = 'rgba(235,238,245,.65)';
  g.lineWidth = 2;
  g.strokeRect(bx0, by0, bx1 - bx0, by1 - by0);
  g.beginPath();
  for (const [fx, fy, rx, ry] of [[x, y, bx0, by0], [x + w, y, bx1, by0], [x + w, y + h, bx1, by1], [x, y + h, bx0, by1]]) {
    g.moveTo(fx, fy);
    g.lineTo(rx, ry);
  }
  g.stroke();

  const pw = Math.max(5, 0.014 * w);
  const frame = (k) => {
    g.beginPath();
    g.moveTo(x + k, y + h);
    g.lineTo(x + k, y + k);
    g.lineTo(x + w - k, y + k);
    g.lineTo(x + w - k, y + h);
  };
  g.lineJoin = 'round';
  g.lineCap = 'round';
  g.lineWidth = pw;
  g.strokeStyle = hGrad(x, x + w, ['#ffffff', '#dfe3ec', '#ffffff']);
  frame(0);
  g.stroke();
  g.lineWidth = 1.2;
  g.strokeStyle = 'rgba(0,0,0,.25)';
  frame(0.25 * pw);
  g.stroke();
}

export function stageGoal() {
  const G = S.G;
  if (!G) return;
  // The goal's layers cover the rows of the frame, its net and its shadow.
  const band = [G.y - 10, G.y + G.h + 14];
  // The back net sways sideways after a goal; at rest the whole goal is one still layer.
  const sh = 3 * S.netW * Math.sin(0.6 * S.T);
  if (Math.abs(sh) < 0.05) {
    layer('goal', () => {
      goalBack();
      goalNet(G, 0);
      goalFront();
    }, ...band);
    return;
  }
  layer('goalBack', goalBack, ...band);
  goalNet(G, sh);
  layer('goalFront', goalFront, ...band);
}

// The back net's diamond mesh, shifted sideways by sh.
function goalNet(G, sh) {
  const g = ctx();
  const { bx0, bx1, by0, by1, w } = goalParts(G);
  const st = Math.max(9, w / 34);
  const bh = by1 - by0;
  g.save();
  g.beginPath();
  g.rect(bx0, by0, bx1 - bx0, bh);
  g.clip();
  g.strokeStyle = 'rgba(255,255,255,.28)';
  g.lineWidth = 1;
  g.beginPath();
  for (let i = -bh; i < bx1 - bx0 + bh; i += st) {
    g.moveTo(bx0 + i + sh, by0);
    g.lineTo(bx0 + i + bh + sh, by1);
    g.moveTo(bx0 + i + bh + sh, by0);
    g.lineTo(bx0 + i + sh, by1);
  }
  g.stroke();
  g.restore();
}

function fence() {
  const { W, H } = S;
  const y = 0.8 * H;
  for (let i = 0; i <= 12; i++) {
    const x = (i * W) / 12;
    rect(x - 4, y - 46, 8, 52, '#5a3d26');
    rect(x - 6, y - 50, 12, 6, '#f6fbff');
  }
  rect(0, y - 30, W, 5, '#4a3020');
  rect(0, y - 8, W, 5, '#4a3020');
}

export function stageFence() {
  layer('fence', fence, 0.8 * S.H - 52, 0.8 * S.H + 8);
}

export function stageStump() {
  const g = ctx();
  const { tg, H } = S;
  const top = tg.by + tg.h / 2;
  const bottom = 0.92 * H;
  if (bottom <= top) return;
  const w = 0.9 * tg.w;
  // One gradient across a stump at the origin, moved to where the board's home is.
  const grad = perSize('stump:' + w, () => hGrad(-w / 2, w / 2, ['#4a2e18', '#6e4628', '#3a2412']));
  g.save();
  g.translate(tg.bx, 0);
  g.fillStyle = grad;
  g.fillRect(-w / 2, top, w, bottom - top);
  g.restore();
}

export function stageHoli() {
  const g = ctx();
  const { tg } = S;
  g.save();
  g.strokeStyle = '#8a5a2c';
  g.lineWidth = 3;
  g.beginPath();
  g.moveTo(tg.x - 0.4 * tg.r, 0);
  g.lineTo(tg.x, tg.y - tg.r);
  g.moveTo(tg.x + 0.4 * tg.r, 0);
  g.lineTo(tg.x, tg.y - tg.r);
  g.stroke();
  g.restore();
}

export function stageSofa() {
  const g = ctx();
  const { tg, H } = S;
  const x = tg.bx;
  const w = 2.3 * tg.w;
  const top = tg.by + 0.2 * tg.h;
  const y = 0.73 * H;
  g.fillStyle = 'rgba(0,0,0,.25)';
  g.beginPath();
  g.ellipse(x, y + 6, 0.6 * w, 10, 0, 0, TAU);
  g.fill();
  const piece = (l, t, pw, ph, r, col) => {
    g.fillStyle = col;
    g.beginPath();
    roundRectPath(l, t, pw, ph, r);
    g.fill();
  };
  piece(x - w / 2, top - 0.55 * tg.h, w, 0.7 * tg.h, 18, '#7a3b5c');
  piece(x - w / 2 - 10, top + 0.05 * tg.h, w + 20, y - top - 0.05 * tg.h, 14, '#8f4a6d');
  piece(x - w / 2 - 24, top - 0.2 * tg.h, 30, y - top + 0.2 * tg.h, 12, '#6a2f4e');
  piece(x + w / 2 - 6, top - 0.2 * tg.h, 30, y - top + 0.2 * tg.h, 12, '#6a2f4e');
}

export function stageTheatre() {}
