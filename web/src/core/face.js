// The target's character as game state: its mood, blinking, dizziness, gaze and speech bubble.
// Painting lives in draw/face.js; this module only decides.
import { S } from './state.js';
import { clamp } from './util.js';
import { speak } from '../audio/speech.js';

/** The scale of hit marks: they are designed for a target of size 60 and follow its size. */
export function markK() {
  const tg = S.tg;
  return clamp((tg.kind === 'circle' ? tg.r : tg.w / 2) / 60, 0.55, 1.4);
}

export function setMood(mood, secs) {
  S.face.mood = mood;
  S.face.moodT = secs;
}

export function say(text) {
  S.face.bubble = { text, t: 0, d: Math.max(1.5, 0.07 * text.length) };
  speak(text);
}

export function updateFace(secs) {}
