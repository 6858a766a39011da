// Painting of the short-lived effects: particles, score popups and the banner. The emitters and
// the aging are game state (core/effects.js); they are re-exported here for older callers.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { agePopups, ageBanner, bannerLook } from '../core/effects.js';
import { bannerSpot, clearOf, fitSize, union, FIELD } from '../core/layers.js';
import { bubbleBox } from './face.js';
import { figureBox } from '../core/face.js';

export { burstAt, confetti, gulal, updateParticles } from '../core/effects.js';

const FONT = 'Inter, system-ui, sans-serif';
const OUTLINE = 'rgba(14,9,6,.9)';

/**
 * Sets a font of `px` px for `text`, shrunk so the text takes at most its share of the window's
 * width; returns the size used and the text's width at that size.
 */
function fitText(g, weight, px, text, W) {
  g.font = `${weight} ${px}px ${FONT}`;
  const w = g.measureText(text).width;
  const fit = fitSize(px, w, W);
  if (fit === px) return { px, w };
  g.font = `${weight} ${fit.toFixed(1)}px ${FONT}`;
  return { px: fit, w: (w * fit) / px };
}

/** Fills `text` over a dark round-joined outline, so it reads on bright and dark backdrops alike. */
function outlined(g, text, x, y, px) {
  g.lineWidth = Math.max(3, 0.12 * px);
  g.strokeText(text, x, y);
  g.fillText(text, x, y);
}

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

/**
 * Ages the popups by secs real seconds, then draws those left, rising as they fade; each is kept
 * inside the window's sides and off the target's speech bubble.
 */
export function updatePopups(secs) {
  agePopups(secs);
  const { g, pops, W } = S;
  if (!pops.length) return;
  const bubble = bubbleBox();
  g.save();
  g.textAlign = 'center';
  g.textBaseline = 'alphabetic';
  g.strokeStyle = OUTLINE;
  g.lineJoin = 'round';
  for (const p of pops) {
    g.globalAlpha = Math.max(0, 1 - p.t);
    const { px, w } = fitText(g, 600, p.big ? 30 : 22, p.text, W);
    g.fillStyle = p.big ? '#ffd98a' : '#f4ecdd';
    const x = Math.min(Math.max(p.x, w / 2 + 6), W - w / 2 - 6);
    // The text's box runs from about one size above its baseline to a fifth below it.
    const top = clearOf(p.y - 70 * p.t - px, 1.2 * px, x - w / 2, x + w / 2, bubble, FIELD.top);
    outlined(g, p.text, x, top + px, px);
  }
  g.restore();
}

// Where this frame's banner stands at full size, or null: read by the page tests.
let shownBanner = null;
const banner = { x: 0, y: 0, w: 0, h: 0 };
/** The rectangle of the banner drawn this frame, or null. */
export const bannerBox = () => shownBanner;

// The target's figure on screen, filled in each frame the banner shows.
const tbox = { x: 0, y: 0, w: 0, h: 0 };

/**
 * Ages the banner by secs real seconds and draws it, growing in and fading out, in its band below
 * the page's top panels, shrunk to the window's width and kept off the target and its bubble.
 */
export function drawBanner(secs) {
  const b = ageBanner(secs);
  shownBanner = null;
  if (!b) return;
  const { g, W, H } = S;
  const look = bannerLook(b.t);
  g.save();
  const { px, w } = fitText(g, 700, Math.round(0.07 * Math.min(W, H)), b.text, W);
  const cy = FIELD.banner === null ? 0.16 * H : FIELD.banner;
  const h = 1.3 * px;
  // The target and its bubble are kept clear: the banner goes beside them, or below.
  const spot = bannerSpot(cy, w, h, W, H, union(bubbleBox(), figureBox(S.sc.id, S.tg, tbox)));
  banner.x = spot.x - (spot.k * w) / 2;
  banner.y = spot.top;
  banner.w = spot.k * w;
  banner.h = spot.k * h;
  shownBanner = banner;
  g.globalAlpha = look.alpha;
  g.translate(spot.x, spot.top + (spot.k * h) / 2);
  g.scale(spot.k * look.scale, spot.k * look.scale);
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = '#ffe9b8';
  g.strokeStyle = OUTLINE;
  g.lineJoin = 'round';
  outlined(g, b.text, 0, 0, px);
  g.restore();
}
