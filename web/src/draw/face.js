// The target's cartoon face, moods and speech bubble. Not built yet.
import { S } from '../core/state.js';
import { clamp } from '../core/util.js';

/** The scale of hit marks: they are designed for a target of size 60 and follow its size. */
export function markK() {
  const tg = S.tg;
  return clamp((tg.kind === 'circle' ? tg.r : tg.w / 2) / 60, 0.55, 1.4);
}

export function setMood(mood, secs) {}
export function say(text) {}
export function updateFace(secs) {}
export function drawFaceFx() {}
