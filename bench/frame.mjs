// Script time per frame of the game loop during a busy scripted round, in headless Chromium at
// 1280 x 800 on the real clock. The page records, per frame, the time of its whole frame callback
// and of its updates (everything but drawing) when the global MH_METER exists before it loads.
//   node bench/frame.mjs [--secs N] [--scenes darts,holi,...] [--json out.json]
// Reports median and 95th percentile in ms and as a share of the 16.7 ms budget of a 60 Hz frame.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { buildDir, launch, startServer } from '../e2e/lib/index.js';

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 && args[i + 1] ? args[i + 1] : dflt;
};
const SECS = Number(opt('secs', 6));
const BUDGET = 1000 / 60;
const W = 1280;
const H = 800;

// Scene button label, launch point and target home as fractions of the window (the layout's).
const SCENES = {
  archery: { short: 'Archery', origin: [0.1, 0.8], home: [0.72, 0.45] },
  darts: { short: 'Darts', origin: [0.5, 0.92], home: [0.5, 0.36] },
  football: { short: 'Penalty', origin: [0.5, 0.9], home: [0.5, 0.4] },
  holi: { short: 'Holi', origin: [0.12, 0.85], home: [0.7, 0.42] },
  chappal: { short: 'Chappal', origin: [0.12, 0.85], home: [0.68, 0.5] },
  tomato: { short: 'Tamatar', origin: [0.5, 0.92], home: [0.6, 0.44] },
};
const chosen = opt('scenes', 'archery,darts,football,holi,chappal,tomato').split(',');

const pct = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  const mean = s.reduce((a, v) => a + v, 0) / s.length;
  return { mean, median: pct(s, 0.5), p95: pct(s, 0.95), max: s[s.length - 1] };
}
const fmt = (ms) => `${ms.toFixed(3).padStart(7)} ms (${((100 * ms) / BUDGET).toFixed(1).padStart(4)} %)`;

const server = await startServer();
const b = await launch({ seed: 11, viewport: { width: W, height: H } });
const { page } = b;
await b.context.addInitScript(() => {
  window.MH_METER = {};
  window.MH_PROBE = {}; // read only: how busy the round is
});

const results = {};
const every = []; // [frame ms, update ms] of every recorded frame
try {
  await b.goto(server.url);
  await b.frames(30);

  // A deterministic spread of release points around the target, some short, some long.
  let k = 0;
  const releasePoint = (sc) => {
    k += 1;
    const [ox, oy] = [sc.origin[0] * W, sc.origin[1] * H];
    const [tx, ty] = [sc.home[0] * W, sc.home[1] * H];
    const f = 0.55 + 0.1 * (k % 5); // fraction of the way to the target
    const j = ((k * 37) % 11) - 5; // a few px either side
    return [ox + (tx - ox) * f + 6 * j, oy + (ty - oy) * f - 4 * j];
  };

  for (const id of chosen) {
    const sc = SCENES[id];
    if (!sc) throw new Error(`unknown scene ${id}; known: ${Object.keys(SCENES).join(', ')}`);
    const button = page.locator('#scenes .scene', { hasText: sc.short });
    if (await page.locator('#overlay').evaluate((o) => o.classList.contains('hide'))) await button.click();
    else await button.press('Enter');
    await page.click('#ovBtn');
    await b.frames(30);
    await page.evaluate(() => {
      window.MH_METER.samples.length = 0;
    });

    const end = Date.now() + SECS * 1000;
    const inFlight = [];
    while (Date.now() < end) {
      inFlight.push(await page.evaluate(() => window.MH_PROBE.S.proj.length));
      const [x, y] = releasePoint(sc);
      // Only the release point counts; the press starts on open play field, clear of the panels.
      await page.mouse.move(x - 20, y + 20);
      await page.mouse.down();
      await page.mouse.move(x, y, { steps: 2 });
      await page.mouse.up();
      await page.waitForTimeout(90);
    }
    const samples = await page.evaluate(() => window.MH_METER.samples.splice(0));
    if (samples.length < 10) throw new Error(`${id}: only ${samples.length} frames recorded`);
    every.push(...samples);
    const shots = await page.evaluate(() => window.MH_PROBE.S.shots);
    results[id] = {
      frames: samples.length,
      shots,
      inFlight: inFlight.reduce((a, v) => a + v, 0) / inFlight.length,
      frame: summary(samples.map((s) => s[0])),
      update: summary(samples.map((s) => s[1])),
      draw: summary(samples.map((s) => s[0] - s[1])),
    };
  }
  const unexpected = b.unexpectedErrors(['vo.js']);
  if (unexpected.length) throw new Error(`page errors: ${JSON.stringify(unexpected)}`);
} finally {
  await b.close();
  await server.close();
}

console.log(`Frame script time at ${W} x ${H}, busy scripted round, ${SECS} s per scene (share of the ${BUDGET.toFixed(1)} ms budget)`);
console.log('(the page clock is coarsened to 0.1 ms steps: medians and percentiles move in those steps, means do not)');
const row = (id, r) =>
  console.log(
    `${id.padEnd(10)} ${String(r.frames).padStart(6)}   ${fmt(r.frame.median)}   ${fmt(r.frame.p95)}   ` +
      `${fmt(r.frame.mean)}   ${fmt(r.update.mean)}` +
      (r.shots === undefined ? '' : `   ${String(r.shots).padStart(5)}   ${r.inFlight.toFixed(1).padStart(5)}`),
  );
console.log(`${'scene'.padEnd(10)} ${'frames'.padStart(6)}   ${'median'.padEnd(20)}   ${'p95'.padEnd(20)}   ${'mean'.padEnd(20)}   ${'updates, mean'.padEnd(20)}   shots   in flight`);
for (const [id, r] of Object.entries(results)) row(id, r);
const overall = {
  frames: every.length,
  frame: summary(every.map((s) => s[0])),
  update: summary(every.map((s) => s[1])),
  draw: summary(every.map((s) => s[0] - s[1])),
};
row('all', overall);

const out = opt('json', join(buildDir(), 'bench', 'frame.json'));
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, JSON.stringify({ width: W, height: H, secsPerScene: SECS, budgetMs: BUDGET, scenes: results, overall }, null, 2));
console.log(`(written to ${out})`);
