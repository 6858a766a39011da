// Script time per frame of the game loop during a busy scripted round in each of the ten scenes,
// with the sample portrait as the photo and the target at its peak load (ten marks, 24 stuck
// items, 12 pieces of debris, kept topped up), in headless Chromium at 1280 x 800 on the real clock. The page records, per frame, the time of its whole frame callback
// and of its updates (everything but drawing) when the global MH_METER exists before it loads.
//   node bench/frame.mjs [--secs N] [--scenes darts,holi,...] [--json out.json]
// Reports median and 95th percentile in ms and as a share of the 16.7 ms budget of a 60 Hz frame.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { buildDir, launch, libLoaded, startServer } from '../e2e/lib/index.js';

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 && args[i + 1] ? args[i + 1] : dflt;
};
const SECS = Number(opt('secs', 6));
const BUDGET = 1000 / 60;
const W = 1280;
const H = 800;

// Scene button labels; launch point and target home are read from the page once a scene is set.
const SCENES = {
  archery: { short: 'Archery' },
  darts: { short: 'Darts' },
  football: { short: 'Penalty' },
  snow: { short: 'Snow' },
  rocks: { short: 'Quarry' },
  knives: { short: 'Knives' },
  holi: { short: 'Holi' },
  chappal: { short: 'Chappal' },
  tomato: { short: 'Tamatar' },
  eggs: { short: 'Anda' },
};
const chosen = opt('scenes', Object.keys(SCENES).join(',')).split(',');

// The peak load kept on screen through each scene's run (topped up between throws): the photo,
// ten hit marks, 24 stuck items and 12 pieces of debris, on top of what the throws themselves add.
function topUp() {
  const S = window.MH_PROBE.S;
  const { sc, tg, W, H } = S;
  const MARK = { snow: 'splat', holi: 'holi', tomato: 'tomato', chappal: 'chappal', eggs: 'egg' };
  const half = tg.kind === 'circle' ? tg.r : Math.min(tg.w, tg.h) / 2;
  const spot = (i, n) => {
    const a = (i * 2.4) % (2 * Math.PI);
    const d = half * (0.2 + (0.6 * (i % n)) / n);
    return [d * Math.cos(a), d * Math.sin(a)];
  };
  for (let i = S.marks.length; i < 10; i++) {
    const [lx, ly] = spot(i, 10);
    S.marks.push({ type: MARK[sc.id] || 'bandage', col: sc.id === 'holi' ? '#2f7bff' : null, drip: 0, lx, ly, rot: 0.3 * (i - 5), s: 1, seed: i + 0.5 });
  }
  for (let i = S.stuck.length; i < 24; i++) {
    const [lx, ly] = spot(i + 3, 24);
    S.stuck.push({ kind: sc.kind, lx, ly, rot: -0.2 + 0.05 * i, wob: i % 3 ? 0 : 1 });
  }
  const ground = (sc.gy || sc.floor || 0.9) * H;
  const lying = sc.id === 'tomato' || sc.id === 'holi' ? 'puddle' : sc.id === 'eggs' ? 'eggpuddle' : sc.kind;
  for (let i = 0; S.grounded.length < 12; i++) {
    S.grounded.push({ kind: lying, col: sc.id === 'holi' ? '#18c964' : '#c8261f', brown: i % 2 === 1, x: ((i * 0.37 + 0.1) % 0.9) * W + 40, y: ground, rot: 0.4 + 0.1 * i, life: 1 - 0.08 * i });
  }
}

const pct = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  const mean = s.reduce((a, v) => a + v, 0) / s.length;
  return { mean, median: pct(s, 0.5), p95: pct(s, 0.95), max: s[s.length - 1] };
}
const fmt = (ms) => `${ms.toFixed(3).padStart(7)} ms (${((100 * ms) / BUDGET).toFixed(1).padStart(4)} %)`;

const server = await startServer();
const b = await launch({ webgl: true, seed: 11, viewport: { width: W, height: H } });
const { page } = b;
await b.context.addInitScript(() => {
  window.MH_METER = {};
  window.MH_PROBE = {}; // how busy the round is, and the peak load topped up between throws
});

const results = {};
const every = []; // [frame ms, update ms] of every recorded frame
try {
  await b.goto(server.url);
  await b.frames(30);
  // three.js arrives after the page's first frames.
  await libLoaded(page);

  // The sample portrait is the photo for the whole run.
  await page.click('#sample');
  await page.waitForFunction(() => !!window.MH_PROBE.S.photo);

  // A deterministic spread of release points around the target, some short, some long.
  let k = 0;
  const releasePoint = ({ ox, oy, tx, ty }) => {
    k += 1;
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
    const geo = await page.evaluate(() => {
      const S = window.MH_PROBE.S;
      return { ox: S.ORG.x, oy: S.ORG.y, tx: S.tg.bx, ty: S.tg.by };
    });
    await page.evaluate(topUp);
    await page.evaluate(() => {
      window.MH_METER.samples.length = 0;
    });

    const end = Date.now() + SECS * 1000;
    const inFlight = [];
    while (Date.now() < end) {
      await page.evaluate(topUp);
      inFlight.push(await page.evaluate(() => window.MH_PROBE.S.proj.length));
      const [x, y] = releasePoint(geo);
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
    if (!(await page.evaluate(() => !!window.MH_PROBE.S.photo))) throw new Error(`${id}: the photo was lost`);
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
