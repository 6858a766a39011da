// Page benchmarks in headless Chromium at 1280 x 800: the frame loop's script time during a busy
// round (bench/frame.mjs, repeated), the time to the page's first frame with and without a voice
// pack, and the JavaScript heap after a 5-minute fast-forwarded session against 30 s.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../../e2e/lib/index.js';
import { startAssetServe, stop } from '../../e2e/robust/proc.mjs';
import { benchEffects } from './effects.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const BUDGET = 1000 / 60;
const THROW_EVERY_MS = 400;

// --- frame script time: bench/frame.mjs, run several times ----------------------------------------
function runFrameBench(buildDir, secs, out) {
  return new Promise((res, rej) => {
    const child = spawn(process.execPath, [join(root, 'bench/frame.mjs'), '--secs', String(secs), '--json', out],
      { cwd: root, env: { ...process.env, BUILD: buildDir }, stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.once('exit', (code) => (code === 0 ? res(JSON.parse(readFileSync(out, 'utf8'))) :
      rej(new Error(`bench/frame.mjs exited with ${code}\n${text}`))));
  });
}

// Time from navigation start to the page's first animation-frame callback, and to its first
// contentful paint, on a fresh profile.
const FIRST_FRAME_PROBE = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (window.__mhFirstFrame === undefined) window.__mhFirstFrame = performance.now();
    return cb(t);
  });
};

export async function firstFrame(url) {
  const b = await launch({ webgl: true, viewport: { width: 1280, height: 800 } });
  try {
    await b.context.addInitScript(FIRST_FRAME_PROBE);
    await b.page.goto(url, { waitUntil: 'load' });
    await b.page.waitForFunction(() => window.__mhFirstFrame !== undefined, null, { timeout: 20_000 });
    // The paint entry arrives a frame later.
    await b.frames(3);
    return await b.page.evaluate(() => ({
      firstFrame: window.__mhFirstFrame,
      fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
      voLoaded: typeof window.MH_VO === 'object',
      voBytes: performance.getEntriesByType('resource').find((e) => e.name.endsWith('/vo.js'))?.decodedBodySize ?? 0,
    }));
  } finally {
    await b.close();
  }
}

// --- heap over a long fast-forwarded session -----------------------------------------------------
// Plays rounds back to back on the fake clock, a throw every 400 ms of game time at the first
// scene's target, starting a new round whenever one ends; the heap is read after a forced
// collection at each checkpoint (seconds of game time).
async function heapSession(url, checkpoints) {
  const W = 1280;
  const H = 800;
  const b = await launch({ seed: 5, clock: true, viewport: { width: W, height: H } });
  const out = [];
  try {
    await b.context.addInitScript(() => { window.MH_PROBE = {}; });
    await b.goto(url);
    await b.frames(30);
    const cdp = await b.context.newCDPSession(b.page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    const lists = () => b.page.evaluate(() => {
      const S = window.MH_PROBE.S || {};
      const n = (k) => (Array.isArray(S[k]) ? S[k].length : null);
      return { proj: n('proj'), parts: n('parts'), pops: n('pops'), stuck: n('stuck'), marks: n('marks'),
        grounded: n('grounded'), balloons: n('balloons'), shots: S.shots ?? null };
    });
    // The first scene: launch point and target home as fractions of the window.
    const [ox, oy] = [0.1 * W, 0.8 * H];
    const [tx, ty] = [0.72 * W, 0.45 * H];
    let k = 0;
    let t = 0;
    let rounds = 0;
    for (const until of checkpoints) {
      while (t < until * 1000) {
        const running = await b.page.evaluate(() => Boolean(window.MH_PROBE.S?.running));
        if (!running) {
          await b.page.click('#ovBtn');
          rounds++;
        }
        k++;
        const f = 0.55 + 0.1 * (k % 5);
        const j = ((k * 37) % 11) - 5;
        const [x, y] = [ox + (tx - ox) * f + 6 * j, oy + (ty - oy) * f - 4 * j];
        await b.page.mouse.move(x - 20, y + 20);
        await b.page.mouse.down();
        await b.page.mouse.move(x, y, { steps: 2 });
        await b.page.mouse.up();
        await b.page.clock.runFor(THROW_EVERY_MS);
        t += THROW_EVERY_MS;
      }
      out.push({ seconds: until, heap: await heap(), lists: await lists(), rounds });
    }
  } finally {
    await b.close();
  }
  return out;
}

export async function benchPage({ buildDir, voice, quick, log, row, notes, helpers }) {
  const { spread, ratioText, ms, ms1, mib, summary, ratio } = helpers;
  const results = {};
  const work = mkdtempSync(join(tmpdir(), 'mh-bench-page-'));
  try {
    // Frame script time.
    const frameRuns = quick ? 1 : 3;
    const secs = quick ? 2 : 3;
    log(`# page: frame script time during a busy round (bench/frame.mjs, ${frameRuns} runs of ${secs} s per scene)`);
    const frames = [];
    for (let i = 0; i < frameRuns; i++) {
      const r = await runFrameBench(buildDir, secs, join(work, `frame-${i}.json`));
      frames.push(r);
      const worst = Object.entries(r.scenes).sort((a, b) => b[1].frame.median - a[1].frame.median)[0];
      log(`  frame ${i + 1}/${frameRuns}: median ${r.overall.frame.median.toFixed(2)} ms, p95 ${r.overall.frame.p95.toFixed(2)} ms, heaviest ${worst[0]}`);
    }
    results.frames = frames;
    const budget = frames.map(() => BUDGET);
    const ms2 = (v) => `${v.toFixed(2)} ms`;
    const share = (vals) => {
      const r = ratio(vals, budget);
      return r ? `${(100 * r.ofMedians).toFixed(1)} % of the budget` + (r.paired.n > 1 ?
        ` [${(100 * r.paired.min).toFixed(1)}–${(100 * r.paired.max).toFixed(1)} %]` : '') : 'n/a';
    };
    const med = frames.map((r) => r.overall.frame.median);
    const p95 = frames.map((r) => r.overall.frame.p95);
    row('Page', 'Frame script time, median, all scenes of the busy round', spread(summary(med), ms2),
      '60 Hz frame budget', ms2(BUDGET), share(med));
    row('Page', 'Frame script time, p95, all scenes', spread(summary(p95), ms2), '60 Hz frame budget', ms2(BUDGET), share(p95));
    const heaviest = Object.keys(frames[0].scenes).map((id) => [id, frames.map((r) => r.scenes[id].frame.p95)])
      .sort((a, b) => summary(b[1]).median - summary(a[1]).median)[0];
    row('Page', `Frame script time, p95, heaviest scene (${heaviest[0]})`, spread(summary(heaviest[1]), ms2),
      '60 Hz frame budget', ms2(BUDGET), share(heaviest[1]));

    // Frame script time under the heaviest effects (bench/page/effects.mjs).
    log(`# page: frame script time under the heaviest effects (${frameRuns} runs of ${2 * secs} s)`);
    const fx = [];
    for (let i = 0; i < frameRuns; i++) fx.push(await benchEffects({ secs: 2 * secs, build: buildDir }));
    results.effects = fx;
    const fxP95 = fx.map((r) => r.frame.p95);
    row('Page', 'Frame script time, p95, 120 confetti pieces, powder clouds and balloons', spread(summary(fxP95), ms2),
      '60 Hz frame budget', ms2(BUDGET), share(fxP95));

    // First frame with and without the voice pack.
    log('# page: first frame with and without vo.js');
    const withServer = await startAssetServe(voice.assetServe, 0);
    const withoutServer = await startAssetServe(voice.without.assetServe, 0);
    const withVo = [];
    const withoutVo = [];
    try {
      await firstFrame(withoutServer.url); // warms the browser binary; not counted
      const runs = quick ? 2 : 9;
      for (let i = 0; i < runs; i++) {
        const order = i % 2 ? [[withVo, withServer], [withoutVo, withoutServer]] : [[withoutVo, withoutServer], [withVo, withServer]];
        for (const [list, server] of order) list.push(await firstFrame(server.url));
      }
    } finally {
      await stop(withServer.child);
      await stop(withoutServer.child);
    }
    if (withVo.some((r) => !r.voLoaded) || withoutVo.some((r) => r.voLoaded)) throw new Error('the voice pack was (not) loaded where expected');
    results.firstFrame = { withVo, withoutVo };
    const ff = (l) => l.map((r) => r.firstFrame);
    row('Page', 'Navigation to first frame, with vo.js', spread(summary(ff(withVo)), ms), 'without vo.js',
      spread(summary(ff(withoutVo)), ms), ratioText(ratio(ff(withVo), ff(withoutVo))));
    const fcp = (l) => l.map((r) => r.fcp ?? NaN);
    row('Page', 'Navigation to first contentful paint, with vo.js', spread(summary(fcp(withVo)), ms), 'without vo.js',
      spread(summary(fcp(withoutVo)), ms), ratioText(ratio(fcp(withVo), fcp(withoutVo))));

    // Decoding one clip: the first play of a line waits for this. Timed in the page on the real
    // clock, over clips spread through the pack, each decoded once on a fresh context.
    log('# page: decoding one voice clip');
    if (voice.real) {
      const server = await startAssetServe(voice.assetServe, 0);
      const b = await launch({ viewport: { width: 1280, height: 800 }, args: ['--autoplay-policy=no-user-gesture-required'] });
      try {
        await b.page.goto(server.url, { waitUntil: 'load' });
        const clips = await b.page.evaluate(async (n) => {
          const ac = new AudioContext();
          const urls = [...Object.values(window.MH_VO), ...Object.values(window.MH_TVO)];
          const out = [];
          for (let i = 0; i < n; i++) {
            const url = urls[Math.floor((i * urls.length) / n)];
            const t0 = performance.now();
            const bin = atob(url.slice(url.indexOf(',') + 1));
            const bytes = new Uint8Array(bin.length);
            for (let k = 0; k < bin.length; k++) bytes[k] = bin.charCodeAt(k);
            const buf = await ac.decodeAudioData(bytes.buffer);
            out.push({ ms: performance.now() - t0, secs: buf.duration });
          }
          return out;
        }, quick ? 8 : 40);
        results.decode = clips;
        const decodeMs = clips.map((c) => c.ms);
        const clipMs = clips.map((c) => c.secs * 1000);
        row('Page', 'Decoding one voice clip (base64 to audio buffer)', spread(summary(decodeMs), ms1), 'the clip\'s length',
          spread(summary(clipMs), ms), ratioText(ratio(decodeMs, clipMs)));
      } finally {
        await b.close();
        await stop(server.child);
      }
    } else {
      notes.push('No voice pack in the build: clip decoding not measured (the stand-in pack is not playable).');
    }

    // Heap after 5 minutes against 30 s.
    const heapRuns = quick ? 1 : 2;
    const long = quick ? 60 : 300;
    log(`# page: heap after ${long} s of fast-forwarded play against 30 s (${heapRuns} sessions)`);
    const server = await startAssetServe(join(buildDir, 'asset-serve'), 0);
    const sessions = [];
    try {
      for (let i = 0; i < heapRuns; i++) {
        const s = await heapSession(server.url, [30, long]);
        sessions.push(s);
        log(`  heap ${i + 1}/${heapRuns}: ${(s[0].heap / 1048576).toFixed(2)} MiB at 30 s, ${(s[1].heap / 1048576).toFixed(2)} MiB at ${long} s, ${s[1].rounds} rounds, lists ${JSON.stringify(s[1].lists)}`);
      }
    } finally {
      await stop(server.child);
    }
    results.heap = sessions;
    const h30 = sessions.map((s) => s[0].heap / 1024);
    const hLong = sessions.map((s) => s[1].heap / 1024);
    row('Page', `JS heap after ${long / 60} min of fast-forwarded play (after GC)`, spread(summary(hLong), mib),
      'after 30 s, same session', spread(summary(h30), mib), ratioText(ratio(hLong, h30)));
    const last = sessions.at(-1)[1].lists;
    notes.push(`Lists at the end of the last ${long / 60}-minute session (${sessions.at(-1)[1].rounds} rounds, ${last.shots ?? '?'} shots in its last round): ` +
      Object.entries(last).filter(([k]) => k !== 'shots').map(([k, v]) => `${k} ${v}`).join(', ') + '.');
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  return results;
}
