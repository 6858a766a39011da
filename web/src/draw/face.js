// The target's cartoon face, dizzy stars, speech bubble and hit marks. Being built.
export { markK, setMood, say, updateFace } from '../core/face.js';

/** The cartoon face's size for the current scene. */
export function faceSize() {
  return 0;
}

/** Draws the cartoon face of size s centred on the current origin. */
export function drawFace(s) {}

/** Starts a new path holding a five-pointed star centred on (x, y). */
export function starPath(x, y, r) {}

/** The dizzy stars and the speech bubble, in screen coordinates. */
export function drawFaceFx() {}

/** Draws hit mark m at the current origin. */
export function drawMark(m) {}
