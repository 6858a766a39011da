// The resting card: while the scene card covers the field, no round runs, nothing is in motion
// and nobody has touched the page for a few seconds, the frame loop stops drawing and the last
// frame stays on screen as a still, and no animation frame is asked for. Any input, a resize or
// the page coming back into view wakes it at the next frame. On a machine that draws on the CPU
// an animated backdrop under a card nobody looks at costs whole cores; the still costs nothing.
import { S } from '../core/state.js';
import { cardShown } from './hud.js';

export const REST_AFTER_MS = 4000;

let woke = true;
let since = 0; // frame time of the last input, or of the last frame that had to be drawn
let parked = null; // the frame callback while resting: no animation frame is asked for meanwhile

const wake = () => {
  woke = true;
  if (parked) {
    const f = parked;
    parked = null;
    requestAnimationFrame(f);
  }
};

/** Holds the frame callback `f` until the next input: a resting page asks for no frames at all. */
export function park(f) {
  parked = f;
}

/** Registers the events that end a rest. */
export function wireIdle() {
  if (typeof window === 'undefined') return;
  const opt = { passive: true, capture: true };
  for (const ev of ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart', 'resize', 'focus']) {
    window.addEventListener(ev, wake, opt);
  }
  document.addEventListener('visibilitychange', wake, opt);
}

// Browser tests that step frames without input keep the page awake by defining MH_AWAKE.
const awake = () => typeof window !== 'undefined' && Boolean(window.MH_AWAKE);

/** Whether anything on the field still moves or fades by itself. */
const moving = () =>
  S.aim != null ||
  S.banner != null ||
  S.pops.length > 0 ||
  S.parts.length > 0 ||
  S.balloons.length > 0 ||
  S.grounded.length > 0 ||
  S.proj.some((p) => p.alive) ||
  S.shakeAmt > 0.2;

/**
 * Whether the frame at `now` (the animation-frame time) may be left undrawn. A frame after
 * input, or with the field in motion, is drawn and restarts the wait.
 */
export function resting(now) {
  if (woke || awake() || S.running || moving() || !cardShown()) {
    woke = false;
    since = now;
    return false;
  }
  return now - since > REST_AFTER_MS;
}
