// Aiming input: pointer drags on the play field, the device's tilt for the 3D camera, and the
// curl slider; and the device's vibration, the one thing felt in the hand.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { velFrom, fire } from '../core/flight.js';
import { GL } from '../gl/index.js';

/** Vibrates the device for ms milliseconds where it can; failures are ignored. */
export function buzz(ms) {
  try {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
  } catch (e) {
    /* no vibration here */
  }
}

/** A press during a round starts aiming at the pointer; outside a round it does nothing. */
export function pointerDown(x, y) {
  if (!S.running || !S.sc) return false;
  S.aim = { x, y };
  GL.aiming(true);
  GL.ptr(x, y);
  return true;
}

/** Every move steers the 3D camera; while aiming the aim point follows. */
export function pointerMove(x, y) {
  GL.ptr(x, y);
  if (S.aim) {
    S.aim.x = x;
    S.aim.y = y;
  }
}

/** A release ends the drag and throws toward the release point if the round still runs. */
export function pointerUp(x, y) {
  GL.aiming(false);
  if (!S.aim) return;
  const v = velFrom(x, y);
  S.aim = null;
  if (S.running) fire(v);
}

/** A cancelled drag ends without a throw. */
export function pointerCancel() {
  S.aim = null;
  GL.aiming(false);
}

/** Registers the play field's pointer handlers, the tilt handler and the curl slider; once. */
export function wirePointer() {
  const cv = $('c');
  cv.addEventListener('pointerdown', (e) => {
    if (!pointerDown(e.clientX, e.clientY)) return;
    try {
      cv.setPointerCapture(e.pointerId);
    } catch (err) {
      /* the pointer is already gone: its release still ends the drag */
    }
  });
  cv.addEventListener('pointermove', (e) => pointerMove(e.clientX, e.clientY));
  cv.addEventListener('pointerup', (e) => pointerUp(e.clientX, e.clientY));
  cv.addEventListener('pointercancel', pointerCancel);

  window.addEventListener(
    'deviceorientation',
    (e) => {
      if (e.gamma == null || e.beta == null) return;
      if (window.matchMedia && window.matchMedia('(pointer:coarse)').matches) GL.tilt(e.gamma, e.beta);
    },
    { passive: true },
  );

  const curl = $('curl');
  if (curl) curl.addEventListener('input', () => (S.curl = Number(curl.value)));
}
