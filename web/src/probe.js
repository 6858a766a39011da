// The benchmark's probe in the real window, on only when the page is opened with `?probe` (the
// host adds it when MOODHURL_PROBE is set): the interval between drawn frames and the frame
// callback's script time, both from the frame loop's meter, summed up every second into local
// storage under `mh_probe`, where the benchmark reads it from the web view's storage file. It
// reads clocks and state only.
import { S } from './core/state.js';
import { GL } from './gl/index.js';

function pct(a, q) {
  if (!a.length) return 0;
  const s = a.slice().sort((x, y) => x - y);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}

/** Starts the probe when the page's address asks for it; `meter` is the frame loop's meter record. */
export function startProbe(meter) {
  if (typeof location === 'undefined' || !/[?&]probe\b/.test(location.search)) return false;
  let last = 0;
  let firstAt = 0; // the first drawn frame's time
  let glAt = 0; // when the 3D backdrop was first seen drawing (to the second)
  setInterval(() => {
    const got = meter.samples.splice(0, meter.samples.length);
    if (!firstAt && got.length) firstAt = got[0][2];
    if (!glAt && GL.on) glAt = performance.now();
    const s = got.map((x) => x[0]);
    // Intervals between the frames drawn (a resting card draws none).
    const gaps = [];
    for (const x of got) {
      if (last && x[2] - last < 1000) gaps.push(x[2] - last);
      last = x[2];
    }
    const r = (v) => Math.round(v * 100) / 100;
    // Each part's mean time per frame drawn over the last second.
    const parts = {};
    for (const [k, v] of Object.entries(meter.parts || {})) parts[k] = got.length ? r(v / got.length) : 0;
    meter.parts = {};
    const out = {
      t: Math.round(performance.now()),
      frames: s.length,
      gapP50: r(pct(gaps, 0.5)),
      // WebKit's clock counts whole milliseconds: at 60 Hz the intervals read 16 and 17, so their
      // median reads 17 where their mean tells the rate.
      gapMean: r(gaps.length ? gaps.reduce((a, b) => a + b, 0) / gaps.length : 0),
      gapP95: r(pct(gaps, 0.95)),
      scriptP50: r(pct(s, 0.5)),
      scriptP95: r(pct(s, 0.95)),
      gl: GL.on && S.use3D,
      scale: GL.scale(),
      ema: r(S.frameEMA),
      slowRun: S.slowFrames,
      running: S.running,
      lean: document.documentElement.classList.contains('no-blur'),
      firstAt: r(firstAt),
      glAt: r(glAt),
      parts,
    };
    try {
      localStorage.setItem('mh_probe', JSON.stringify(out));
    } catch (e) {
      /* no storage: nothing to report */
    }
  }, 1000);
  return true;
}
