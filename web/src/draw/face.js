// The target's cartoon face per mood, the dizzy stars and the speech bubble. It paints what the
// face record says; the record's rules live in core/face.js (re-exported here for the callers
// that import them from this module). The hit marks are painted by draw/marks.js.
import { S } from '../core/state.js';
import { TAU } from '../core/util.js';
import { BUBBLE_FONT, BUBBLE_H, bubbleLook, bubblePos, faceSizeFor, halfWidth, targetTop } from '../core/face.js';

export { markK, setMood, say, updateFace } from '../core/face.js';
export { drawMark, drawBandage, drawSplat, drawDrips, blob } from './marks.js';

export const INK = '#1a1220';
const WHITE = '#ffffff';
const SPIRAL_END = 2 * TAU;

/** The cartoon face's size for the current scene. */
export function faceSize() {
  return faceSizeFor(S.sc ? S.sc.id : 'archery', S.tg);
}

/** Starts a new path holding a five-pointed star centred on (x, y), its first point straight up. */
export function starPath(x, y, r) {
  const g = S.g;
  g.beginPath();
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const rr = i % 2 ? 0.45 * r : r;
    if (i === 0) g.moveTo(x + rr * Math.cos(a), y + rr * Math.sin(a));
    else g.lineTo(x + rr * Math.cos(a), y + rr * Math.sin(a));
  }
  g.closePath();
}

// Strokes the current path twice: a white rim, then the ink line over it.
function rimmed(g, rim, ink) {
  g.strokeStyle = WHITE;
  g.lineWidth = rim;
  g.stroke();
  g.strokeStyle = INK;
  g.lineWidth = ink;
  g.stroke();
}

function disc(g, x, y, r) {
  g.beginPath();
  g.arc(x, y, r, 0, TAU);
  g.fill();
}

// One eye at (ex, ey) of radius e; sign is -1 for the left eye, +1 for the right.
function drawEye(g, f, s, ex, ey, e, sign) {
  const { mood } = f;
  if (mood === 'ouch') {
    // Squeezed shut: two chevrons pointing at each other, > <.
    const k = 0.7 * e;
    g.beginPath();
    g.moveTo(ex + sign * k, ey - k);
    g.lineTo(ex - sign * k, ey);
    g.lineTo(ex + sign * k, ey + k);
    rimmed(g, 0.13 * s, 0.07 * s);
    return;
  }
  const blinking = f.blink > 0;
  g.beginPath();
  g.ellipse(ex, ey, e, 1.12 * e * (blinking ? 0.12 : 1), 0, 0, TAU);
  g.fillStyle = WHITE;
  g.fill();
  g.strokeStyle = INK;
  g.lineWidth = Math.max(1.2, 0.035 * s);
  g.stroke();

  if (mood === 'dizzy') {
    // A spiral that keeps turning, even through a blink; the two eyes turn opposite ways.
    const turn = 0.25 * S.T * sign;
    g.beginPath();
    for (let a = 0; a < SPIRAL_END; a += 0.3) {
      const rr = (0.85 * e * a) / SPIRAL_END;
      const x = ex + rr * Math.cos(a + turn);
      const y = ey + rr * Math.sin(a + turn);
      if (a === 0) g.moveTo(x, y);
      else g.lineTo(x, y);
    }
    g.strokeStyle = INK;
    g.lineWidth = Math.max(1, 0.03 * s);
    g.stroke();
  } else if (!blinking) {
    const px = ex + 0.42 * e * f.look.x;
    const py = ey + 0.42 * e * f.look.y;
    g.fillStyle = INK;
    disc(g, px, py, 0.52 * e);
    g.fillStyle = WHITE;
    disc(g, px - 0.18 * e, py - 0.2 * e, 0.17 * e);
  }
}

function drawMouth(g, mood, s) {
  const my = 0.42 * s;
  if (mood === 'ouch' || mood === 'dizzy') {
    g.fillStyle = WHITE;
    g.beginPath();
    g.ellipse(0, my, 0.17 * s, 0.21 * s, 0, 0, TAU);
    g.fill();
    g.fillStyle = INK;
    g.beginPath();
    g.ellipse(0, my, 0.13 * s, 0.17 * s, 0, 0, TAU);
    g.fill();
    g.fillStyle = '#ff7a8a';
    g.beginPath();
    g.ellipse(0, my + 0.08 * s, 0.08 * s, 0.06 * s, 0, 0, TAU);
    g.fill();
    return;
  }
  g.beginPath();
  g.arc(0, my - 0.14 * s, 0.24 * s, 0.18 * Math.PI, 0.82 * Math.PI);
  rimmed(g, 0.12 * s, 0.06 * s);
  if (mood === 'smug') {
    // The tongue stuck out: the lower half of a disc.
    g.beginPath();
    g.arc(0.06 * s, my + 0.1 * s, 0.1 * s, 0, Math.PI);
    g.closePath();
    g.fillStyle = '#ff6f86';
    g.fill();
    g.strokeStyle = INK;
    g.lineWidth = Math.max(1, 0.03 * s);
    g.stroke();
  }
}

/** Draws the cartoon face of size s centred on the current origin, in the face record's mood. */
export function drawFace(s) {
  const g = S.g;
  const f = S.face;
  if (!(s > 0)) return;
  g.save();
  g.lineCap = 'round';
  g.lineJoin = 'round';

  g.fillStyle = 'rgba(255,110,140,.45)';
  for (const side of [-1, 1]) {
    g.beginPath();
    g.ellipse(side * 0.66 * s, 0.02 * s, 0.15 * s, 0.09 * s, 0, 0, TAU);
    g.fill();
  }

  const e = 0.21 * s;
  for (const side of [-1, 1]) drawEye(g, f, s, side * 0.38 * s, -0.42 * s, e, side);

  drawMouth(g, f.mood, s);
  g.restore();
}

// The dizzy stars: three on a flat orbit just above the target, fading in their last 0.5 s.
function drawStars(g, f, tg, top) {
  const rx = 0.6 * halfWidth(tg);
  g.save();
  g.globalAlpha = Math.min(1, 2 * f.dizzy);
  g.fillStyle = '#ffe36e';
  g.strokeStyle = '#a2701a';
  g.lineWidth = 1.2;
  for (let i = 0; i < 3; i++) {
    const a = 0.12 * S.T + (i * TAU) / 3;
    starPath(tg.x + rx * Math.cos(a), top - 4 + 8 * Math.sin(a), 8);
    g.fill();
    g.stroke();
  }
  g.restore();
}

// A rounded rectangle w × h centred on the origin (drawn by hand: not every web view has roundRect).
function roundBox(g, w, h, r) {
  const x = -w / 2;
  const y = -h / 2;
  r = Math.min(r, w / 2, h / 2);
  g.beginPath();
  g.moveTo(x + r, y);
  g.arcTo(x + w, y, x + w, y + h, r);
  g.arcTo(x + w, y + h, x, y + h, r);
  g.arcTo(x, y + h, x, y, r);
  g.arcTo(x, y, x + w, y, r);
  g.closePath();
}

// Where this frame's bubble stands at full size (body and tail), so the popups and the banner
// drawn after it can keep clear of it; null while no bubble shows.
let shownBubble = null;
const box = { x: 0, y: 0, w: 0, h: 0 };
/** The rectangle of the bubble drawn this frame, or null. */
export const bubbleBox = () => shownBubble;

function drawBubble(g, b, tg, top) {
  const { k, alpha } = bubbleLook(b.t, b.d);
  g.save();
  g.font = BUBBLE_FONT;
  const tw = g.measureText(b.text).width + 24;
  const c = bubblePos(tg.x, top, tw, S.W);
  box.x = c.x - tw / 2;
  box.y = c.y - BUBBLE_H / 2;
  box.w = tw;
  box.h = BUBBLE_H / 2 + 28;
  shownBubble = box;
  g.translate(c.x, c.y);
  const sc = 0.5 + 0.5 * k;
  g.scale(sc, sc);
  g.globalAlpha = alpha;

  g.fillStyle = '#fffaf0';
  g.strokeStyle = INK;
  g.lineWidth = 2;
  g.lineJoin = 'round';
  roundBox(g, tw, BUBBLE_H, 14);
  g.fill();
  g.stroke();

  // The tail: filled over the body's edge so no line runs across where it joins.
  g.beginPath();
  g.moveTo(-14, 15);
  g.lineTo(-22, 28);
  g.lineTo(-4, 15);
  g.closePath();
  g.fill();
  g.beginPath();
  g.moveTo(-14, 16);
  g.lineTo(-22, 28);
  g.lineTo(-4, 16);
  g.stroke();

  g.fillStyle = INK;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(b.text, 0, 1);
  g.restore();
}

/** The dizzy stars and the speech bubble, in screen coordinates above the target. */
export function drawFaceFx() {
  const { g, face: f, tg } = S;
  if (!g) return;
  const top = targetTop(tg);
  shownBubble = null;
  if (f.dizzy > 0) drawStars(g, f, tg, top);
  if (f.bubble) drawBubble(g, f.bubble, tg, top);
}
