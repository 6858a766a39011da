// Painting of the short-lived effects: particles, score popups and the banner. The emitters and
// the aging are game state (core/effects.js); they are re-exported here for older callers.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { agePopups, ageBanner, bannerLook } from '../core/effects.js';

export { burstAt, confetti, gulal, updateParticles } from '../core/effects.js';

const FONT = 'Inter, system-ui, sans-serif';

/** Every particle at the opacity of its life. */
export function drawParticles() {
  const { g, parts, T } = S;
  if (!parts.length) return;
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i];
    const life = Math.max(0, p.life);
    g.fillStyle = p.col;
    switch (p.shape) {
      case 'shard':
        g.globalAlpha = life;
        g.save();
        g.translate(p.x, p.y);
        g.rotate(p.rot);
        g.fillRect(-p.r, -p.r / 2, 2 * p.r, p.r);
        g.restore();
        break;
      case 'conf':
        g.globalAlpha = life;
        g.save();
        g.translate(p.x, p.y);
        g.rotate(p.rot);
        // The piece tumbles: its height swings through zero, showing it mirrored half the time.
        g.scale(1, Math.cos(0.3 * T + p.rot));
        g.fillRect(-p.r, -0.4 * p.r, 2 * p.r, 0.8 * p.r);
        g.restore();
        break;
      case 'puff':
        g.globalAlpha = 0.35 * life;
        g.beginPath();
        g.arc(p.x, p.y, p.r * (1.6 - 0.6 * p.life), 0, TAU);
        g.fill();
        break;
      default:
        g.globalAlpha = life;
        g.beginPath();
        g.arc(p.x, p.y, p.r, 0, TAU);
        g.fill();
    }
  }
  g.globalAlpha = 1;
}

/** Ages the popups by secs real seconds, then draws those left, rising as they fade. */
export function updatePopups(secs) {
  agePopups(secs);
  const { g, pops } = S;
  if (!pops.length) return;
  g.save();
  g.textAlign = 'center';
  g.textBaseline = 'alphabetic';
  for (const p of pops) {
    g.globalAlpha = Math.max(0, 1 - p.t);
    g.font = p.big ? `600 30px ${FONT}` : `600 22px ${FONT}`;
    g.fillStyle = p.big ? '#ffd98a' : '#f4ecdd';
    g.fillText(p.text, p.x, p.y - 70 * p.t);
  }
  g.restore();
}

/** Ages the banner by secs real seconds and draws it, growing in and fading out. */
export function drawBanner(secs) {
  const b = ageBanner(secs);
  if (!b) return;
  const { g, W, H } = S;
  const look = bannerLook(b.t);
  g.save();
  g.globalAlpha = look.alpha;
  g.translate(W / 2, 0.16 * H);
  g.scale(look.scale, look.scale);
  g.font = `700 ${Math.round(0.07 * Math.min(W, H))}px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = '#ffe9b8';
  g.fillText(b.text, 0, 0);
  g.restore();
}
