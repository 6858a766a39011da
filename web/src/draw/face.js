// The target's cartoon face, moods and speech bubble. Not built yet.
import { S } from '../core/state.js';
import { clamp } from '../core/util.js';

/** The scale of hit marks: they are designed for a target of size 60 and follow its size. */
export function markK() {
  const tg = S.tg;
  return clamp((tg.kind === 'circle' ? tg.r : tg.w / 2) / 60, 0.55, 1.4);
}

/** A five-pointed star of outer radius r around (x, y), as a new path on the play-field context. */
export function starPath(x, y, r) {
  const g = S.g;
  g.beginPath();
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const d = i % 2 ? 0.45 * r : r;
    if (i) g.lineTo(x + Math.cos(a) * d, y + Math.sin(a) * d);
    else g.moveTo(x + Math.cos(a) * d, y + Math.sin(a) * d);
  }
  g.closePath();
}

export function setMood(mood, secs) {}
export function say(text) {}
export function updateFace(secs) {}
export function drawFaceFx() {}
