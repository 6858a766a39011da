// The aim guide with its path preview, the wind flag, and the projectile waiting at the launch point.
import { S } from '../core/state.js';
import { clamp, TAU } from '../core/util.js';
import { velFrom, aimAngle, previewPath } from '../core/flight.js';
import { drawShape } from './projectiles.js';

const FONT = 'Inter, system-ui, sans-serif';

/** The dashed aim line, the power readout and the dotted preview of the flight. */
export function drawAim() {
  const { g, aim, ORG } = S;
  if (!aim) return;
  const v = velFrom(aim.x, aim.y);
  g.save();

  g.strokeStyle = 'rgba(231,185,106,.8)';
  g.lineWidth = 2;
  g.setLineDash([2, 6]);
  g.beginPath();
  g.moveTo(ORG.x, ORG.y);
  g.lineTo(aim.x, aim.y);
  g.stroke();
  g.setLineDash([]);

  g.fillStyle = '#ffffff';
  g.font = `600 13px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(Math.round(100 * v.power) + '%', ORG.x, ORG.y + 28);

  const pts = previewPath(v);
  const n = pts.length;
  g.fillStyle = 'rgba(255,255,255,.8)';
  for (let i = 0; i < n; i++) {
    g.globalAlpha = 1 - i / n;
    g.beginPath();
    g.arc(pts[i].x, pts[i].y, 2.4, 0, TAU);
    g.fill();
  }
  g.restore();
}

/** The wind text under the flag: 0 to 12 mph with the direction it blows. */
export const windLabel = (wind) => `Wind ${Math.round(12 * Math.abs(wind))} mph ${wind >= 0 ? '→' : '←'}`;

/** The wind flag beside the target, in scenes with wind. */
export function drawWindFlag() {
  const { g, sc, tg, W, H, T, wind } = S;
  if (!sc.wind) return;
  const r = tg.r || 60;
  const x = clamp(tg.bx - 1.8 * r, 40, W - 40);
  const base = 0.7 * H;
  const top = base - Math.max(70, 0.11 * H);
  g.save();

  g.strokeStyle = '#d8d2c6';
  g.lineWidth = 2.5;
  g.beginPath();
  g.moveTo(x, base);
  g.lineTo(x, top);
  g.stroke();

  const dir = wind >= 0 ? 1 : -1;
  const aw = Math.abs(wind);
  const len = 18 + 46 * aw;
  const wave = (u) => Math.sin(0.25 * T - 5 * u) * 3 * u * (0.4 + aw);
  g.fillStyle = '#e0475b';
  g.beginPath();
  for (let i = 0; i <= 8; i++) {
    const u = i / 8;
    const px = x + dir * len * u;
    const py = top + 4 * u + wave(u);
    if (i === 0) g.moveTo(px, py);
    else g.lineTo(px, py);
  }
  for (let i = 8; i >= 0; i--) {
    const u = i / 8;
    g.lineTo(x + dir * len * u, top + 18 - 4 * u + wave(u));
  }
  g.closePath();
  g.fill();

  g.fillStyle = '#f4ecdd';
  g.font = `600 12px ${FONT}`;
  g.textAlign = 'center';
  g.fillText(windLabel(wind), x, top - 10);
  g.restore();
}

/** Whether the next projectile is shown waiting at the launch point. */
export function readyShown() {
  const { sc } = S;
  if (!S.running || S.reloadT !== 0) return false;
  // The football rests on its spot and the arrow is nocked on the bow: both drawn elsewhere.
  if (sc.id === 'football' || sc.id === 'archery') return false;
  return !S.proj.some((p) => p.alive && p.x === S.ORG.x);
}

/** The projectile waiting at the launch point: bobbing while idle, pulled back while aiming. */
export function drawReady() {
  if (!readyShown()) return;
  const { g, ORG, aim, T } = S;
  const a = aimAngle();
  let x = ORG.x;
  let y = ORG.y;
  if (aim) {
    const pull = 22 * velFrom(aim.x, aim.y).power;
    x -= Math.cos(a) * pull;
    y -= Math.sin(a) * pull;
  } else {
    y += 2 * Math.sin(0.06 * T);
  }
  g.save();
  g.translate(x, y);
  g.rotate(a);
  drawShape(S.sc.kind, { col: S.nextCol, spin: 0.3 * T });
  g.restore();
}
