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
  // Turned pieces are placed by composing their own frame onto the frame's transform by hand,
  // which spares a saved drawing state per piece.
  const m = g.getTransform();
  let turned = false;
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i];
    const life = Math.max(0, p.life);
    g.fillStyle = p.col;
    if (p.shape === 'shard' || p.shape === 'conf') {
      g.globalAlpha = life;
      const cos = Math.cos(p.rot);
      const sin = Math.sin(p.rot);
      // A confetti piece tumbles: its height swings through zero, mirrored half the time.
      const k = p.shape === 'conf' ? Math.cos(0.3 * T + p.rot) : 1;
      g.setTransform(
        m.a * cos + m.c * sin,
        m.b * cos + m.d * sin,
        (m.c * cos - m.a * sin) * k,
        (m.d * cos - m.b * sin) * k,
        m.a * p.x + m.c * p.y + m.e,
        m.b * p.x + m.d * p.y + m.f,
      );
      turned = true;
      if (p.shape === 'conf') g.fillRect(-p.r, -0.4 * p.r, 2 * p.r, 0.8 * p.r);
      else g.fillRect(-p.r, -p.r / 2, 2 * p.r, p.r);
      continue;
    }
    if (turned) {
      g.setTransform(m);
      turned = false;
    }
    if (p.shape === 'puff') {
      g.globalAlpha = 0.35 * life;
      g.beginPath();
      g.arc(p.x, p.y, p.r * (1.6 - 0.6 * p.life), 0, TAU);
      g.fill();
    } else {
      g.globalAlpha = life;
      g.beginPath();
      g.arc(p.x, p.y, p.r, 0, TAU);
      g.fill();
    }
  }
  if (turned) g.setTransform(m);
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
