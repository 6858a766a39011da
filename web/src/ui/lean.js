// Panels without blur or soft shadows on a machine that draws the page on the CPU. The first
// frames' own script time tells: where canvas drawing is rasterised on the spot (no graphics card,
// or a web view that draws its canvas in software) it is several times what it is with a GPU
// behind the page, and there every blurred panel edge is redrawn with each frame beneath it. A
// browser that composites the page on the CPU tells by the interval between frames instead: the
// script is quick, but a live blur over the moving field holds each frame back (the card's
// full-window blur alone takes several 60 Hz frames there). The root then gets the `no-blur`
// class, whose denser panels need no blur behind them.

const FIRST = 10; // frames left out: the page is still settling
const COUNT = 30; // frames measured after those
export const LEAN_MS = 4; // median script time of a frame above this: the machine draws on the CPU
export const LEAN_GAP_MS = 34; // median interval between frames above this (under 30 a second): so does its compositor

const seen = new Float64Array(COUNT);
const gaps = new Float64Array(COUNT);
let n = 0;
let last = 0;

const median = (a) => Array.from(a).sort((x, y) => x - y)[COUNT >> 1];

/** Counts one frame's script time (ms) and its frame time `now`; after the measured frames, decides once. */
export function noteFrame(ms, now) {
  if (n >= FIRST + COUNT) return;
  if (n >= FIRST) {
    seen[n - FIRST] = ms;
    gaps[n - FIRST] = now - last;
  }
  last = now;
  n += 1;
  if (n < FIRST + COUNT) return;
  if ((median(seen) > LEAN_MS || median(gaps) > LEAN_GAP_MS) && typeof document !== 'undefined') {
    document.documentElement.classList.add('no-blur');
  }
}
