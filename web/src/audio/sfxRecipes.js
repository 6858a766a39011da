// The sound effects as data: every sound is a short list of voices, created in this order and all
// started together. A tone is one oscillator of waveform `type` sweeping exponentially from f0 to
// f1 Hz over d seconds while its gain decays exponentially from v; a noise burst is d seconds of
// linearly fading white noise through a band-pass at f Hz, at gain v.

const tone = (type, f0, f1, d, v) => ({ kind: 'tone', type, f0, f1, d, v });
const noise = (d, v, f) => ({ kind: 'noise', d, v, f });

/** Voices of every named sound. A name not in this table plays nothing. */
export const RECIPES = {
  whoosh: [noise(0.18, 0.12, 900), tone('sine', 500, 200, 0.18, 0.03)],
  twang: [tone('triangle', 190, 130, 0.28, 0.12), tone('sine', 95, 85, 0.32, 0.1)],
  thunk: [tone('triangle', 260, 90, 0.14, 0.2), noise(0.05, 0.2, 1400)],
  tick: [tone('square', 1800, 900, 0.05, 0.05)],
  thud: [tone('sine', 160, 50, 0.22, 0.35), noise(0.06, 0.2, 500)],
  gong: [tone('sine', 320, 300, 1.6, 0.25), tone('sine', 540, 520, 1.2, 0.12)],
  net: [noise(0.25, 0.25, 400), tone('sine', 120, 60, 0.3, 0.25)],
  pop: [noise(0.09, 0.6, 3200), tone('sine', 950, 280, 0.08, 0.1)],
  chime: [tone('sine', 880, 880, 0.5, 0.08), tone('sine', 1320, 1320, 0.6, 0.05)],
  tock: [tone('square', 1050, 1000, 0.05, 0.035)],
  boing: [tone('sine', 260, 620, 0.16, 0.06)],
  splash: [noise(0.35, 0.5, 700), tone('sine', 320, 90, 0.22, 0.2)],
  thwack: [noise(0.07, 0.7, 2400), tone('triangle', 230, 80, 0.12, 0.28)],
  squish: [noise(0.28, 0.45, 450), tone('sine', 190, 55, 0.26, 0.22)],
  crack: [noise(0.04, 0.8, 4200), noise(0.07, 0.5, 2600), noise(0.3, 0.35, 500), tone('sine', 170, 60, 0.2, 0.16)],
};

/** The level a tone's gain decays to by its end (an exponential ramp cannot reach 0). */
export const TONE_FLOOR = 0.0001;
/** How long an oscillator runs past the end of its decay, in seconds. */
export const TONE_TAIL = 0.05;

/** Crowd-swell strength per commentary event; events without an entry get no swell. */
export const CROWD = { start: 0.6, hit: 0.45, bull: 1, streak: 0.8, gold: 0.8, best: 1, end: 0.7, level: 0.5 };

/** A crowd swell: its length, band-pass centre and quality, and its gain per unit of strength. */
export const CROWD_SWELL = { d: 1.8, f: 900, q: 0.6, gain: 0.16 };

/** Level of a noise burst at sample i of n: full at the start, fading linearly to silence. */
export const burstLevel = (i, n) => 1 - i / n;

/**
 * Level of the crowd swell at u = i / n of its buffer: rises from silence to a peak near
 * u = 0.31 and is back to silence at u = 0.625, staying silent to the end.
 */
export const swellLevel = (u) => Math.sin(Math.PI * Math.min(1, 1.6 * u)) * (1 - 0.4 * u);

// The fills below write noise × envelope straight into a buffer, one loop per envelope: a level
// function handed in and called for every sample (a call the engine cannot inline) costs several
// times the noise itself, and so does a sine per sample; the crowd swell's 1.8 s would otherwise
// take a few milliseconds of the frame that raises it.

/** Fills data with white noise from rand (uniform in [0, 1)) under the burst's linear fade. */
export function fillBurst(data, rand) {
  const n = data.length;
  for (let i = 0; i < n; i++) data[i] = (rand() * 2 - 1) * burstLevel(i, n);
}

/**
 * Fills data with white noise from rand under the crowd swell's envelope (swellLevel). The sine is
 * carried from sample to sample by a rotation (exact to about 1e-12 over the buffer), and the
 * silent tail from u = 0.625 is written as zeros, without drawing noise for it.
 */
export function fillSwell(data, rand) {
  const n = data.length;
  const end = Math.min(n, Math.ceil(n / 1.6)); // 1.6 u reaches 1: sin(π) from here on
  const w = (1.6 * Math.PI) / n;
  const cw = Math.cos(w);
  const sw = Math.sin(w);
  let s = 0; // sin(w i)
  let c = 1; // cos(w i)
  for (let i = 0; i < end; i++) {
    data[i] = (rand() * 2 - 1) * s * (1 - (0.4 * i) / n);
    const next = s * cw + c * sw;
    c = c * cw - s * sw;
    s = next;
  }
  data.fill(0, end);
}
