// The 3D backdrop behind the six sport scenes. The game never depends on it: without three.js,
// without WebGL, or when a scene fails to build or draw, it stays off and the 2D backdrops show.
import { seedFx } from '../core/random.js';
import { E, TX } from './builders.js';
import * as eng from './engine.js';
import { atFloor, ratio } from './scale.js';
import { archery, rocks, snow } from './outdoor.js';
import { darts, football, knives } from './indoor.js';

/** The one console warning when a 3D backdrop cannot be shown, followed by the error. */
export { WARNING } from './engine.js';

/** Builders by scene id; the festive scenes have none. */
export const B = { archery, darts, football, snow, rocks, knives };

export const GL = {
  /** Whether a scene is live and drawn. */
  get on() {
    return E.on;
  },
  /** Whether three.js has been asked for and has not yet run (or failed to load). */
  get loading() {
    return E.lib === 'loading';
  },
  /** Loads three.js from `src`, then calls `done` (also when it failed to load). */
  load: eng.load,
  /** Renderer and camera; `rebuild` is called when a lost WebGL context comes back. */
  init: eng.init,
  resize: eng.resize,
  /** Replaces the scene by scene `id`'s; true when 3D is now live. */
  set(id) {
    return eng.set(id, Object.prototype.hasOwnProperty.call(B, id) ? B[id] : null);
  },
  off: eng.off,
  /** The last error recorded anywhere in the engine, or null. */
  err: () => E.lastErr,
  render: eng.render,
  hit: eng.hit,
  aiming(b) {
    E.ev.aim = Boolean(b);
  },
  /** Where the 2D goal line lies on screen ({ y, w }, CSS px), or null. */
  goal(info) {
    E.gInfo = info ? { y: info.y, w: info.w } : null;
  },
  ptr: eng.ptr,
  tilt: eng.tilt,
  /** The backdrop's drawing-buffer pixel ratio now (0 without a renderer). */
  scale: () => (E.dyn ? ratio(E.dyn) : 0),
  /**
   * Whether the backdrop already draws at its lowest resolution and, where its scene has terrain,
   * at its coarser detail too (light mode is the next step).
   */
  atFloor: () => Boolean(E.dyn) && atFloor(E.dyn) && (E.detail < 1 || !E.detailed),
};

// Tests that define MH_PROBE before the page loads reach the engine state, the builder table and
// the texture cache.
if (typeof window !== 'undefined' && typeof window.MH_PROBE === 'object' && window.MH_PROBE) {
  window.MH_PROBE.GL = { GL, E, B, TX, seedFx };
}
