// Panels without blur or soft shadows on a machine that draws the page on the CPU. The first
// frames' own script time tells: where canvas drawing is rasterised on the spot (no graphics card,
// or a web view that draws its canvas in software) it is several times what it is with a GPU
// behind the page, and there every blurred panel edge is redrawn with each frame beneath it. The
// root then gets the `no-blur` class, whose denser panels need no blur behind them.

const FIRST = 10; // frames left out: the page is still settling
const COUNT = 30; // frames measured after those
export const LEAN_MS = 4; // median script time of a frame above this: the machine draws on the CPU

const seen = new Float64Array(COUNT);
let n = 0;

/** Counts one frame's script time (ms); after the measured frames, decides once. */
export function noteFrame(ms) {
  if (n >= FIRST + COUNT) return;
  if (n >= FIRST) seen[n - FIRST] = ms;
  n += 1;
  if (n < FIRST + COUNT) return;
  const med = Array.from(seen).sort((a, b) => a - b)[COUNT >> 1];
  if (med > LEAN_MS && typeof document !== 'undefined') document.documentElement.classList.add('no-blur');
}
