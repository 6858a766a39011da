// The page's one Web Audio context, shared by the sound effects, the crowd swells and the recorded
// voices. Made when sound is switched on (at start-up too) or on first need, and kept for the life
// of the page: a web view may take a while to start it. Web views may start it suspended
// until the player has touched the page, so a suspended context is asked to resume both when it
// is handed out and on the player's next gesture. Sounds are only built on a running context
// (liveCtx): on a suspended one its clock stands still, and every node made there would wait,
// alive, to fire all at once when it resumes, or never.

let AC = null;
let unlockWired = false;

const GESTURES = ['pointerdown', 'pointerup', 'keydown', 'touchend', 'click'];

function running(ac) {
  return ac.state === 'running' || ac.state === 'closed';
}

// Resumes without waiting; a refused or failed resume leaves the page silent.
function resume(ac) {
  try {
    if (running(ac)) return;
    const p = ac.resume();
    if (p && typeof p.catch === 'function') p.catch(() => {});
  } catch (e) {
    /* stays silent */
  }
}

// Until the context runs, every gesture tries to resume it; then the listeners go.
function wireUnlock() {
  if (unlockWired || typeof window === 'undefined' || !window.addEventListener) return;
  unlockWired = true;
  const onGesture = () => {
    if (!AC) return;
    resume(AC);
    if (running(AC)) {
      for (const type of GESTURES) window.removeEventListener(type, onGesture, true);
      unlockWired = false;
    }
  };
  for (const type of GESTURES) window.addEventListener(type, onGesture, true);
}

/**
 * The shared audio context, made if absent and asked to resume if suspended; null when the page
 * has no Web Audio or the context cannot be made.
 */
export function audioCtx() {
  try {
    if (!AC) {
      if (typeof window === 'undefined') return null;
      const Ctor = window.AudioContext || window.webkitAudioContext;
      if (!Ctor) return null;
      AC = new Ctor();
      // Suspended later (the web view's own doing): the next gesture resumes it again.
      if (AC.addEventListener) AC.addEventListener('statechange', () => running(AC) || wireUnlock());
    }
    if (!running(AC)) {
      resume(AC);
      if (!running(AC)) wireUnlock();
    }
    return AC;
  } catch (e) {
    return null;
  }
}

/**
 * The shared context only while it is running, else null (a sound then is dropped, not queued).
 * Asking for it still asks a suspended context to resume.
 */
export function liveCtx() {
  const ac = audioCtx();
  return ac && ac.state === 'running' ? ac : null;
}
