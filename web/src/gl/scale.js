// Dynamic resolution of the 3D backdrop: the drawing buffer's pixel ratio follows the measured
// frame time, in steps, so that a machine without a graphics card gets a softer backdrop at a
// steady frame rate instead of a sharp one that stutters. Pure: no DOM, no clock; the engine feeds
// it frame intervals and applies the ratio it gives.
//
// - The ratio moves one step at a time, and only after a settling spell at the new step; frames
//   that are all far too slow (a step far above what the machine affords, as on a software
//   rasteriser whose first renders looked cheap) cut the spell short, so the backdrop does not
//   stutter for seconds on its way down.
// - Down when the smoothed interval is above SLOW_MS, up when it is below FAST_MS; between the two
//   it stays, so frame times that alternate around a middle value hold it still.
// - A step that could not hold the frame rate is barred for a while, and the bar doubles at each
//   new failure, so a machine right at a step's edge settles below it instead of swinging.
// - Below the lowest step the engine can only draw less (coarser terrain, see `starved`).

/** Pixel ratios the backdrop may draw at, lowest first; the top one is the cap. */
export const STEPS = [0.35, 0.5, 0.65, 0.8, 1, 1.25, 1.5];
export const CAP = 1.5;

export const SLOW_MS = 22; // smoothed interval above this: below about 45 frames a second
export const FAST_MS = 18.5; // below this: a 60 Hz display is being kept up with
const SETTLE = 24; // frames at a new step before it is judged
const FAR_MS = 2 * SLOW_MS; // an interval far too slow: under about 23 frames a second
const FAR_FRAMES = 8; // far too slow frames in a row that fail a step before its spell is over
const UP_AFTER = 90; // fast frames in a row before a step up is tried
const BAR_FRAMES = 1800; // a failed step is barred this many frames at first (30 s at 60 Hz)
const RATE = 0.1; // share of each new interval in the smoothed one

// Work a frame's drawing may take on the machine at the start, ms: the rest of a 60 Hz frame is
// the game's own 2D drawing and the page's compositing.
export const BUDGET_MS = 8;

/** The steps open below a device pixel ratio: every step under it, and the ratio (at most CAP). */
export function stepsFor(dpr) {
  const top = Math.min(CAP, Math.max(STEPS[0], Number(dpr) || 1));
  const s = STEPS.filter((x) => x < top - 1e-9);
  s.push(top);
  return s;
}

/** A controller for `steps`, starting at its top step. */
export function makeScale(steps = STEPS) {
  return { steps, i: steps.length - 1, ema: 0, n: 0, fast: 0, far: 0, bar: new Array(steps.length).fill(0), barLen: BAR_FRAMES, clock: 0 };
}

/** The pixel ratio the controller holds now. */
export const ratio = (c) => c.steps[c.i];

/** Whether the controller sits on its lowest step. */
export const atFloor = (c) => c.i === 0;

/**
 * Whether the lowest step, settled, still misses the line: the smoothed interval is above SLOW_MS
 * where no lower step is left. The backdrop then has to draw less, not fewer pixels.
 */
export const starved = (c) => c.i === 0 && c.n >= SETTLE && c.ema > SLOW_MS;

/** Moves to step i and starts a fresh settling spell there. */
function goTo(c, i) {
  c.i = i;
  c.n = 0;
  c.fast = 0;
  c.far = 0;
  c.ema = 0;
}

/** Starts a fresh settling spell at the current step (a new scene compiles its shaders). */
export const restart = (c) => goTo(c, c.i);

/**
 * The highest step whose cost, scaled by pixel count from `ms` measured at ratio `at`, fits
 * `budget`; the lowest step when none does. `aa` tells whether the top step with multisampling
 * (about twice the cost) fits as well.
 */
export function firstChoice(c, ms, at, budget = BUDGET_MS) {
  const cost = (r) => ms * (r / at) * (r / at);
  let i = 0;
  for (let k = c.steps.length - 1; k >= 0; k--) {
    if (cost(c.steps[k]) <= budget) {
      i = k;
      break;
    }
  }
  goTo(c, i);
  return { i, aa: i === c.steps.length - 1 && 2 * cost(c.steps[i]) <= budget };
}

/**
 * Counts one frame interval (ms). Returns the new pixel ratio when the step changed, else 0.
 * Intervals of 0 (the first frame) are not counted.
 */
export function feed(c, ms) {
  if (!(ms > 0)) return 0;
  c.clock += 1;
  c.n += 1;
  c.ema = c.n === 1 ? ms : c.ema + (ms - c.ema) * RATE;
  c.far = ms > FAR_MS ? c.far + 1 : 0;
  const farOff = c.far >= FAR_FRAMES;
  if (c.n < SETTLE && !farOff) return 0;
  if (c.ema > SLOW_MS || farOff) {
    if (c.i === 0) return 0;
    // This step fails: barred for a spell that doubles with every failure.
    c.bar[c.i] = c.clock + c.barLen;
    c.barLen *= 2;
    goTo(c, c.i - 1);
    return ratio(c);
  }
  c.fast = c.ema < FAST_MS ? c.fast + 1 : 0;
  if (c.fast >= UP_AFTER && c.i < c.steps.length - 1 && c.bar[c.i + 1] <= c.clock) {
    goTo(c, c.i + 1);
    return ratio(c);
  }
  return 0;
}
