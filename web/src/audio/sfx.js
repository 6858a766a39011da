// Synthesised sound effects and the crowd swell, built fresh on the shared audio context for every
// call: nothing is reused, every noise burst plays a buffer of noise of its own, and the audio
// system releases the nodes when their sources end. While the context is not running a sound is
// dropped before anything is built. Any failure is swallowed: the sound is not heard and the game
// plays on.
import { S } from '../core/state.js';
import { mulberry32 } from '../core/random.js';
import { liveCtx } from './context.js';
import { RECIPES, CROWD, CROWD_SWELL, TONE_FLOOR, TONE_TAIL, fillBurst, fillSwell } from './sfxRecipes.js';

export { CROWD, RECIPES } from './sfxRecipes.js';
export { audioCtx } from './context.js';

// The noise has a stream of its own, so whether sound is on never changes the game's random draws.
const noiseRand = mulberry32(0x51d5);

function tone(ac, out, t, { type, f0, f1, d, v }) {
  const osc = ac.createOscillator();
  const g = ac.createGain();
  osc.type = type;
  osc.frequency.setValueAtTime(f0, t);
  osc.frequency.exponentialRampToValueAtTime(f1, t + d);
  g.gain.setValueAtTime(v, t);
  g.gain.exponentialRampToValueAtTime(TONE_FLOOR, t + d);
  osc.connect(g);
  g.connect(out);
  osc.start(t);
  osc.stop(t + d + TONE_TAIL);
}

// A new mono buffer of d seconds, filled with white noise under its envelope by fill.
function noiseBuffer(ac, d, fill) {
  const n = Math.max(1, Math.round(ac.sampleRate * d));
  const buf = ac.createBuffer(1, n, ac.sampleRate);
  fill(buf.getChannelData(0), noiseRand);
  return buf;
}

// Sounds start inside the frame that raises them (a hit, a throw, a commentary line), and filling
// their noise there cost that frame up to a few milliseconds: the crowd swell alone is 86 400
// samples, and a loop run a few times a minute is slow code to the engine. So each kind of noise
// buffer (its length and envelope) has one spare, filled between frames and handed to the next
// sound that needs it, which then queues the filling of the next spare. A spare is played once,
// never reused: every burst still plays noise of its own.
const spares = []; // { ac, d, fill, buf }: buf is null while the spare waits to be filled
let refill = null; // the pending task that fills the missing spares

// A freshly filled buffer of d seconds under fill's envelope: the spare when it is ready.
function freshNoise(ac, d, fill) {
  let spare = spares.find((s) => s.d === d && s.fill === fill);
  if (!spare) {
    spare = { ac, d, fill, buf: null };
    spares.push(spare);
  }
  const buf = spare.ac === ac && spare.buf ? spare.buf : noiseBuffer(ac, d, fill);
  spare.ac = ac;
  spare.buf = null;
  if (!refill) refill = setTimeout(fillSpares, 0);
  return buf;
}

function fillSpares() {
  refill = null;
  try {
    for (const s of spares) if (!s.buf) s.buf = noiseBuffer(s.ac, s.d, s.fill);
  } catch (e) {
    /* the next sound fills its own */
  }
}

// Buffer source through a band-pass at f Hz (quality q, or the default) and a gain of v into out.
function playNoise(ac, out, t, buf, f, v, q) {
  const src = ac.createBufferSource();
  const bp = ac.createBiquadFilter();
  const g = ac.createGain();
  src.buffer = buf;
  bp.type = 'bandpass';
  bp.frequency.value = f;
  if (q !== undefined) bp.Q.value = q;
  g.gain.value = v;
  src.connect(bp);
  bp.connect(g);
  g.connect(out);
  src.start(t);
}

/** Plays the named sound at once; silent while muted, for unknown names and on any failure. */
export function sfx(name) {
  if (S.muted) return;
  const voices = Object.prototype.hasOwnProperty.call(RECIPES, name) ? RECIPES[name] : null;
  if (!voices) return;
  try {
    const ac = liveCtx();
    if (!ac) return;
    const t = ac.currentTime;
    const out = ac.createGain();
    out.gain.value = 1;
    out.connect(ac.destination);
    for (const v of voices) {
      if (v.kind === 'tone') tone(ac, out, t, v);
      else playNoise(ac, out, t, freshNoise(ac, v.d, fillBurst), v.f, v.v);
    }
  } catch (e) {
    /* not heard */
  }
}

/** One crowd swell at 0.16 × amount, straight to the output; silent on any failure. */
export function crowd(amount) {
  if (S.muted) return;
  try {
    const ac = liveCtx();
    if (!ac) return;
    const { d, f, q, gain } = CROWD_SWELL;
    const buf = freshNoise(ac, d, fillSwell);
    playNoise(ac, ac.destination, ac.currentTime, buf, f, gain * amount, q);
  } catch (e) {
    /* not heard */
  }
}
