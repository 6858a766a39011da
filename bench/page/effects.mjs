// Script time per frame under the heaviest effects: a Holi round in headless Chromium at
// 1280 x 800 on the real clock, thrown at twice a second (each hit bursts 30 dots and a cloud of
// 14 powder puffs), with at least 120 confetti pieces, a second powder cloud and four balloons kept
// on screen throughout. The page records its frame and update times when MH_METER exists.
//   node bench/page/effects.mjs [--secs N] [--json out.json]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { buildDir, launch, startServer } from '../../e2e/lib/index.js';
import { S as sim } from '../../web/src/core/state.js';
import { physics, velFrom } from '../../web/src/core/flight.js';

const W = 1280;
const H = 800;

/** A release point (on open play field) whose throw, flown with the game's physics, meets the target. */
function aimAt(st) {
  Object.assign(sim, { W: st.W, H: st.H, ORG: st.ORG, sc: st.sc, wind: st.wind, curl: 0 });
  let best = { x: 640, y: 400, d: Infinity };
  for (let x = 340; x <= 1240; x += 8) {
    for (let y = 120; y <= 590; y += 8) {
      const v = velFrom(x, y);
      const p = { x: st.ORG.x, y: st.ORG.y, vx: v.vx, vy: v.vy, curl: 0 };
      for (let f = 0; f < 90 && p.y < st.H; f++) {
        physics(p, 1);
        const d = Math.hypot(p.x - st.tg.x, p.y - st.tg.y);
        if (d < best.d) best = { x, y, d };
      }
    }
  }
  return best;
}

const pct = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  const mean = s.reduce((a, v) => a + v, 0) / s.length;
  return { mean, median: pct(s, 0.5), p95: pct(s, 0.95), max: s[s.length - 1] };
}

// Runs in the page: tops the load up before every frame (in an animation-frame callback of its
// own, outside the frame meter). The records have the fields and the
// value ranges the emitters give them; the game then moves, ages, draws and removes them as usual.
function keepLoad() {
  const S = window.MH_PROBE.S;
  const pal = ['#ffd36e', '#ff5d73', '#4fb3ff', '#7be08a', '#c38bff', '#ffffff'];
  const r = (a, b) => a + Math.random() * (b - a);
  const TAU = Math.PI * 2;
  const top = () => {
    if (!S.running) return;
    let conf = 0;
    let puff = 0;
    for (const p of S.parts) {
      if (p.shape === 'conf') conf++;
      else if (p.shape === 'puff') puff++;
    }
    for (; conf < 120; conf++) {
      const a = r(0, TAU);
      const s = r(2, 8);
      S.parts.push({ x: r(0.3, 0.7) * S.W, y: r(0.2, 0.5) * S.H, vx: Math.cos(a) * s, vy: Math.sin(a) * s - 3, life: 1,
        col: pal[Math.floor(Math.random() * 6)], shape: 'conf', r: r(3, 6), rot: r(0, TAU), vr: r(-0.4, 0.4), gr: 0.12, dec: 0.012 });
    }
    for (; puff < 14; puff++) {
      const a = r(0, TAU);
      const s = r(0.4, 2.2);
      S.parts.push({ x: 0.55 * S.W, y: 0.45 * S.H, vx: Math.cos(a) * s, vy: Math.sin(a) * s - 0.6, life: 1, col: '#ff2e88',
        shape: 'puff', r: r(10, 22), rot: 0, vr: 0, gr: -0.01, dec: 0.012 });
    }
    while (S.balloons.length < 4) {
      const gold = S.balloons.length === 0;
      S.balloons.push({ x: r(0.3, 0.92) * S.W, y: r(0.6, 1) * S.H, vy: r(0.9, 1.5), r: Math.max(18, 0.03 * Math.min(S.W, S.H)) * (gold ? 0.85 : 1),
        col: gold ? '#f5c242' : pal[1 + Math.floor(Math.random() * 4)], gold, p: r(0, 9), pop: false });
    }
  };
  const each = () => {
    top();
    requestAnimationFrame(each);
  };
  each();
}

/** Runs the case; returns { frames, frame, update, draw, load } (times in ms). */
export async function benchEffects({ secs = 6, build = buildDir() } = {}) {
  const was = process.env.BUILD;
  process.env.BUILD = build; // the server and the browser harness take the build tree from here
  const server = await startServer();
  if (was === undefined) delete process.env.BUILD;
  else process.env.BUILD = was;
  const b = await launch({ seed: 13, viewport: { width: W, height: H } });
  const { page } = b;
  try {
    await b.context.addInitScript(() => {
      window.MH_METER = {};
      window.MH_PROBE = {};
    });
    await b.goto(server.url);
    await b.frames(30);
    await page.locator('#scenes .scene', { hasText: 'Holi' }).click();
    await page.click('#ovBtn');
    await page.evaluate(keepLoad);
    await b.frames(60);
    await page.evaluate(() => {
      window.MH_METER.samples.length = 0;
    });

    const load = [];
    const end = Date.now() + secs * 1000;
    let k = 0;
    while (Date.now() < end) {
      k += 1;
      if (k % 5 === 0) {
        const st = await page.evaluate(() => {
          const { W, H, ORG, sc, wind, tg } = window.MH_PROBE.S;
          return { W, H, ORG, wind, tg: { x: tg.x, y: tg.y }, sc: { id: sc.id, grav: sc.grav, speed: sc.speed, drag: sc.drag, wind: sc.wind } };
        });
        const aim = aimAt(st);
        await page.mouse.move(aim.x, aim.y + 20);
        await page.mouse.down();
        await page.mouse.move(aim.x, aim.y, { steps: 2 });
        await page.mouse.up();
      }
      load.push(await page.evaluate(() => {
        const S = window.MH_PROBE.S;
        const n = { conf: 0, puff: 0, dot: 0, shard: 0 };
        for (const p of S.parts) n[p.shape]++;
        return { ...n, balloons: S.balloons.length, pops: S.pops.length, running: S.running };
      }));
      await page.waitForTimeout(100);
    }
    const samples = await page.evaluate(() => window.MH_METER.samples.splice(0));
    if (samples.length < 10) throw new Error(`only ${samples.length} frames recorded`);
    const unexpected = b.unexpectedErrors(['vo.js']);
    if (unexpected.length) throw new Error(`page errors: ${JSON.stringify(unexpected)}`);
    const avg = (key) => load.reduce((a, v) => a + v[key], 0) / load.length;
    const min = (key) => Math.min(...load.map((v) => v[key]));
    return {
      frames: samples.length,
      hits: await page.evaluate(() => window.MH_PROBE.S.hits),
      frame: summary(samples.map((s) => s[0])),
      update: summary(samples.map((s) => s[1])),
      draw: summary(samples.map((s) => s[0] - s[1])),
      load: Object.fromEntries(['conf', 'puff', 'dot', 'balloons', 'pops'].map((key) => [key, { mean: avg(key), min: min(key) }])),
    };
  } finally {
    await b.close();
    await server.close();
  }
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const opt = (name, dflt) => {
    const i = args.indexOf(`--${name}`);
    return i >= 0 && args[i + 1] ? args[i + 1] : dflt;
  };
  const r = await benchEffects({ secs: Number(opt('secs', 6)) });
  const f = (s) => `median ${s.median.toFixed(2)} ms, p95 ${s.p95.toFixed(2)} ms, mean ${s.mean.toFixed(3)} ms, max ${s.max.toFixed(2)} ms`;
  console.log(`Frame script time under the heaviest effects at ${W} x ${H} (${r.frames} frames, ${r.hits} hits)`);
  console.log(`  whole frame: ${f(r.frame)}`);
  console.log(`  updates:     ${f(r.update)}`);
  console.log(`  drawing:     ${f(r.draw)}`);
  console.log(`  on screen (mean / least): ${Object.entries(r.load).map(([k, v]) => `${k} ${v.mean.toFixed(0)} / ${v.min}`).join(', ')}`);
  const out = opt('json', join(buildDir(), 'bench', 'effects.json'));
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(out, JSON.stringify(r, null, 2));
  console.log(`(written to ${out})`);
}
