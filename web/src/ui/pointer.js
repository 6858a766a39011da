// Aiming input: the play field's pointer events (their rules are in core/flight.js), the device's
// tilt for the 3D camera and the curl slider; and the device's vibration, felt in the hand.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { pointerDown, pointerMove, pointerUp, pointerCancel } from '../core/flight.js';
import { GL } from '../gl/index.js';

/** Vibrates the device for ms milliseconds where it can; failures are ignored. */
export function buzz(ms) {
  try {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
  } catch (e) {
    /* no vibration here */
  }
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
