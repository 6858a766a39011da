// The target's character as game state: its mood, blinking, dizziness, gaze and speech bubble,
// and the geometry the face drawing reads from it. Painting lives in draw/face.js; nothing here
// touches the canvas, so the rules run under node as they do in the page.
import { S } from './state.js';
import { clamp } from './util.js';
import { rnd } from './random.js';
import { out } from './outlets.js';

export const BLINK_SECS = 0.14;
export const BUBBLE_H = 32;
export const BUBBLE_FONT = '700 16px Inter, system-ui, sans-serif';
const BUBBLE_GROW = 0.15; // s to grow in from half size
const BUBBLE_FADE = 0.3; // s to fade out at the end
const EDGE = 8; // px the bubble keeps inside the window's sides
const TOP_MIN = 40; // px: the bubble's centre never comes closer to the window's top
const GAZE_EASE = 0.2; // share of the way the gaze moves each frame

/** Half the target's width: its radius, or half a rect's width. */
export const halfWidth = (tg) => (tg.kind === 'circle' ? tg.r : tg.w / 2);

/** The mark scale for a target: marks are designed for a target of size 60. */
export const markScale = (tg) => clamp(halfWidth(tg) / 60, 0.55, 1.4);

/** The mark scale for the current target. */
export function markK() {
  return markScale(S.tg);
}

/** Half the target's height: its radius, or half a rect's height. */
export const halfHeight = (tg) => (tg.kind === 'circle' ? tg.r : tg.h / 2);

// The keeper round his head of radius r: gloves centred GLOVE r to each side, GLOVE_R r across,
// his shorts down to FOOT r below the head's centre.
export const KEEPER = { GLOVE: 1.95, GLOVE_R: 0.4, FOOT: 2.5 };

/**
 * The rectangle the target's figure takes on screen in scene `id`, written into `box`: the
 * target's own, or in the penalty shootout the keeper: head, arms, gloves, shirt and shorts.
 */
export function figureBox(id, tg, box = { x: 0, y: 0, w: 0, h: 0 }) {
  const keeper = id === 'football';
  const hw = keeper ? (KEEPER.GLOVE + KEEPER.GLOVE_R) * tg.r : halfWidth(tg);
  const hh = halfHeight(tg);
  box.x = tg.x - hw;
  box.y = tg.y - hh;
  box.w = 2 * hw;
  box.h = keeper ? (1 + KEEPER.FOOT) * tg.r : 2 * hh;
  return box;
}

/** The y of the target's top edge on screen. */
export const targetTop = (tg) => tg.y - halfHeight(tg);

/** How long a line stays up: 0.07 s a character, at least 1.5 s. */
export const bubbleSecs = (text) => Math.max(1.5, 0.07 * Array.from(String(text)).length);

// Face size per scene, as a share of the target's radius, width or shorter side.
const FACE = {
  archery: (t) => 0.75 * t.r,
  darts: (t) => 0.34 * t.r,
  snow: (t) => 0.42 * Math.min(t.w, t.h),
  rocks: (t) => 0.62 * t.r,
  knives: (t) => 0.3 * t.w,
  holi: (t) => 0.6 * t.r,
  chappal: (t) => 0.38 * Math.min(t.w, t.h),
  tomato: (t) => 0.34 * t.w,
  eggs: (t) => 0.34 * t.w,
  football: (t) => 0.85 * t.r, // the keeper's own face, inside his head
};

/** The cartoon face's size in scene `id` for target `tg`. */
export const faceSizeFor = (id, tg) => (FACE[id] || FACE.archery)(tg);

/**
 * Where the bubble's centre sits for a bubble tw px wide: a little right of the target's centre
 * line, 26 px above its top, kept 8 px inside the window's sides and 40 px below its top. A bubble
 * wider than the window less 16 px starts 8 px from the left edge.
 */
export function bubblePos(tgX, top, tw, W) {
  const lo = tw / 2 + EDGE;
  const x = Math.max(lo, Math.min(W - tw / 2 - EDGE, tgX + 20));
  return { x, y: Math.max(TOP_MIN, top - 26) };
}

/** The bubble's grow-in scale factor k (0 … 1) and its fade-out opacity at age t of d seconds. */
export function bubbleLook(t, d) {
  const k = t < BUBBLE_GROW ? t / BUBBLE_GROW : 1;
  const alpha = t > d - BUBBLE_FADE ? Math.max(0, (d - t) / BUBBLE_FADE) : 1;
  return { k, alpha };
}

/**
 * The point the face looks at: the first live projectile, else the aim point while the player
 * aims, else the launch point.
 */
export function gazePoint(proj, aim, org) {
  const p = proj.find((q) => q.alive);
  if (p) return { x: p.x, y: p.y };
  if (aim) return { x: aim.x, y: aim.y };
  return { x: org.x, y: org.y };
}

/** Moves `look` a fifth of the way towards the unit direction from (cx, cy) to `pt`. */
export function stepGaze(look, cx, cy, pt) {
  const dx = pt.x - cx;
  const dy = pt.y - cy;
  const d = Math.hypot(dx, dy) || 1;
  look.x += (dx / d - look.x) * GAZE_EASE;
  look.y += (dy / d - look.y) * GAZE_EASE;
  return look;
}

/** Sets the mood for `secs` seconds, replacing any mood and its time at once. */
export function setMood(mood, secs) {
  S.face.mood = mood;
  S.face.moodT = secs;
}

/** Puts `text` up in the bubble, replacing any bubble showing, and hands it to the target's voice. */
export function say(text) {
  S.face.bubble = { text, t: 0, d: bubbleSecs(text) };
  out.speak(text);
}

/** The face's timers for one frame of `secs` real seconds, then one step of its gaze. */
export function updateFace(secs) {
  const f = S.face;
  f.moodT -= secs;
  if (f.moodT <= 0 && f.mood !== 'idle') f.mood = 'idle';

  f.blinkT -= secs;
  if (f.blinkT <= 0) {
    f.blink = BLINK_SECS;
    f.blinkT = rnd(2.2, 5);
  }
  if (f.blink > 0) f.blink -= secs;

  f.dizzy = Math.max(0, f.dizzy - secs);

  if (f.bubble) {
    f.bubble.t += secs;
    if (f.bubble.t > f.bubble.d) f.bubble = null;
  }

  stepGaze(f.look, S.tg.x, S.tg.y, gazePoint(S.proj, S.aim, S.ORG));
}
