// The real window's own figures, through the page's probe (probe.js, asked for by MOODHURL_PROBE):
// frame interval and frame script time on the scene card and in a round, with the 3D backdrop
// and without, the CPU share of the whole process tree on an untouched card, and exec to the first
// page frame. Each build runs in a private Xvfb with a fresh data folder; a pointer moves over the
// window while frames are measured, as a player's would (an untouched card rests).
//   node bench/host/window.mjs [--secs N] [--runs N] [--scenes] [--only 2d|3d] [--busy2d secs] [--long secs] [--json out.json] build-dir...
// (--scenes: every scene's card and round too, after the first scene's, in the first session of
// each kind; --busy2d: a session of rounds with throws, the 3D backdrop switched off; --long: one
// more session of rounds played back to back with the 3D backdrop on)
// (several build directories: measured interleaved, for a before and after on the same machine)
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { processTree, startXvfb, stop } from '../../e2e/robust/proc.mjs';
import { sleep } from '../lib/stats.mjs';

const CARD_BTN = [640, 463];
const SET_BTN = [783, 727];
const GL3D_BTN = [1022, 664];
const START_BTN = [901, 722]; // the control bar's "Start round"
// The scene bar's buttons at 1280 x 800, in the scene table's order; the first six have 3D backdrops.
const SCENES = ['archery', 'darts', 'football', 'snow', 'rocks', 'knives', 'holi', 'chappal', 'tamatar', 'anda'];
const SCENE_BTN = (i) => [235 + 90 * i, 650];

const x = (display, ...a) => execFileSync('xdotool', a, { env: { ...process.env, DISPLAY: display } }).toString().trim();

function findWindow(display) {
  for (let k = 0; k < 150; k++) {
    try {
      const ids = x(display, 'search', '--onlyvisible', '--name', '^Moodhurl$').split('\n').filter(Boolean);
      if (ids.length) return ids[0];
    } catch {
      /* not yet */
    }
    execFileSync('sleep', ['0.2']);
  }
  throw new Error('no game window');
}

/** The page's last summary from WebKit's local storage file, or null. */
function probe(cfg) {
  const find = (d) => readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? find(join(d, e.name)) : /^http_127\.0\.0\.1_.*\.localstorage$/.test(e.name) ? [join(d, e.name)] : []);
  let files = [];
  try {
    files = find(join(cfg, 'Moodhurl'));
  } catch {
    return null;
  }
  for (const f of files) {
    try {
      const hex = execFileSync('sqlite3', [`file:${f}?mode=ro`, "SELECT hex(value) FROM ItemTable WHERE key = 'mh_probe'"]).toString().trim();
      if (!hex) continue;
      return JSON.parse(Buffer.from(hex, 'hex').toString('utf16le'));
    } catch {
      /* being written */
    }
  }
  return null;
}

/** CPU seconds used so far by the tree under pid. */
function cpuSecs(pid) {
  let ticks = 0;
  for (const p of processTree(pid)) {
    try {
      const f = readFileSync(`/proc/${p}/stat`, 'utf8');
      const rest = f.slice(f.lastIndexOf(')') + 2).split(' ');
      ticks += Number(rest[11]) + Number(rest[12]);
    } catch {
      /* gone */
    }
  }
  return ticks / 100;
}

/**
 * One summary of the page's probe as a row of a session's trace: [time, running, 3D drawing,
 * resolution, frame interval p50, p95, the light-mode watch's smoothed frame time, its slow run].
 */
const traceRow = (time, p) => [time, p.running ? 1 : 0, p.gl ? 1 : 0, p.scale, p.gapP50, p.gapP95, p.ema, p.slowRun];

/** Moves the pointer to and fro over the upper field for `secs` s; the medians of the page's summaries meanwhile. */
async function measure(display, win, cfg, secs) {
  const t0 = Date.now();
  let k = 0;
  let seen = probe(cfg);
  const base = seen ? seen.t : 0;
  const all = [];
  const trace = []; // every summary, by the page's time (traceRow)
  while (Date.now() - t0 < secs * 1000) {
    x(display, 'mousemove', '--window', win, String(300 + (k % 2) * 600), String(220 + (k % 3) * 20));
    k += 1;
    await sleep(250);
    const p = probe(cfg);
    if (p && p.t > (seen ? seen.t : 0)) trace.push(traceRow(p.t, p));
    if (p && p.t > (seen ? seen.t : 0) && p.t > base + 2500) all.push(p);
    seen = p || seen;
  }
  const med = (f) => {
    const v = all.map(f).sort((a, b) => a - b);
    return v.length ? v[v.length >> 1] : NaN;
  };
  // Each part of the frame: the median over the summaries of its mean time a frame.
  const parts = {};
  for (const k of new Set(all.flatMap((p) => Object.keys(p.parts || {})))) parts[k] = med((p) => (p.parts || {})[k] || 0);
  return { parts, gap: med((p) => p.gapP50), gapMean: med((p) => p.gapMean), gapP95: med((p) => p.gapP95), script: med((p) => p.scriptP50), scriptP95: med((p) => p.scriptP95), scale: med((p) => p.scale), gl: all.length ? all[all.length - 1].gl : null, lean: all.length ? all[all.length - 1].lean : null, samples: all.length, trace };
}

/**
 * Runs body({ display, win, cfg, game }) with the game started in a private Xvfb, a fresh data
 * folder and the page's probe, 5 s after its window showed; stops both afterwards.
 */
async function withGame(build, body) {
  const xv = await startXvfb(1600, 1000);
  const cfg = mkdtempSync(join(tmpdir(), 'mh-window-'));
  const env = { ...process.env, DISPLAY: xv.display, XDG_CONFIG_HOME: cfg, MOODHURL_PROBE: '1' };
  const game = spawn(join(build, 'moodhurl'), [], { env, stdio: 'ignore' });
  try {
    const win = findWindow(xv.display);
    await sleep(5000);
    return await body({ display: xv.display, win, cfg, game });
  } finally {
    await stop(game);
    await stop(xv.child);
    rmSync(cfg, { recursive: true, force: true });
  }
}

/** Clicks the window's client point p and gives the page 0.6 s to answer. */
async function clickAt(display, win, p) {
  x(display, 'mousemove', '--window', win, '--sync', String(p[0]), String(p[1]), 'click', '1');
  await sleep(600);
}

/** Flips the 3D backdrop's switch: the settings panel opened, the switch, the panel closed. */
async function flip3D(display, win) {
  for (const p of [SET_BTN, GL3D_BTN, SET_BTN]) await clickAt(display, win, p);
}

async function session(build, threeD, secs, scenes = false) {
  return withGame(build, async ({ display, win, cfg, game }) => {
    const out = {};
    const click = (p) => clickAt(display, win, p);
    if (!threeD) await flip3D(display, win);
    out.card = await measure(display, win, cfg, secs);
    // Untouched: the pointer off the field, nothing pressed.
    x(display, 'mousemove', '--window', win, '640', '120');
    await sleep(6000);
    const c0 = cpuSecs(game.pid);
    const t0 = Date.now();
    await sleep(secs * 1000);
    out.idleCores = (cpuSecs(game.pid) - c0) / ((Date.now() - t0) / 1000);
    await click(CARD_BTN);
    out.round = await measure(display, win, cfg, secs);
    out.round.lightModeTripped = out.round.gl === false && threeD;
    if (scenes) {
      // Every other scene (with the 3D backdrop: every other 3D scene): its card, then its round.
      out.scenes = [];
      for (let i = 1; i < (threeD ? 6 : SCENES.length); i++) {
        await click(SCENE_BTN(i));
        const card = await measure(display, win, cfg, secs);
        await click(CARD_BTN);
        const round = await measure(display, win, cfg, secs);
        round.lightModeTripped = round.gl === false && threeD;
        out.scenes.push({ scene: SCENES[i], card, round });
        if (round.lightModeTripped) {
          // Back on for the next scene, as a player would switch it back. Once the three clicks
          // were seen to leave 3D off (cause not found), so they are tried again, after a pause,
          // until the probe sees 3D drawing.
          for (let tries = 0; tries < 3; tries++) {
            await sleep(1500);
            await flip3D(display, win);
            const t1 = Date.now();
            let p = null;
            while (Date.now() - t1 < 4000 && !(p && p.gl)) {
              await sleep(500);
              p = probe(cfg);
            }
            if (p && p.gl) break;
          }
        }
      }
    }
    return out;
  });
}

/**
 * A player's session of `secs` seconds, with the 3D backdrop on (or switched off first in the
 * settings when threeD is false): rounds back to back on the first scene, a throw about every
 * 0.7 s (a click on the field throws toward it; between rounds a click on "Start round" starts the
 * next). Reports whether light mode tripped and when, how many rounds ran, the medians of the
 * frame interval (of its per-second median and 95th percentile), of the frame script time's 95th
 * percentile and of the resolution in rounds, the highest smoothed frame time of the light-mode
 * watch there, and the whole trace.
 */
async function longSession(build, secs, threeD = true) {
  return withGame(build, async ({ display, win, cfg }) => {
    const out = { secs, threeD, tripAt: null, rounds: 0, samples: 0, trace: [] }; // trace: by seconds since the start (traceRow)
    const aims = [[900, 330], [640, 464], [1000, 380], [640, 520], [820, 300], [640, 560]];
    if (!threeD) await flip3D(display, win);
    const t0 = Date.now();
    let k = 0;
    let seen = 0;
    let wasRunning = false;
    const gaps = [];
    const gapP95s = [];
    const scriptP95s = [];
    const scales = [];
    while (Date.now() - t0 < secs * 1000) {
      const [ax, ay] = aims[k++ % aims.length];
      x(display, 'mousemove', '--window', win, String(ax), String(ay), 'click', '1');
      await sleep(700);
      const p = probe(cfg);
      if (!p || p.t <= seen) continue;
      seen = p.t;
      // Between rounds the next one starts from the control bar (the result card's own button
      // moves with the length of its text).
      if (!p.running) x(display, 'mousemove', '--window', win, String(START_BTN[0]), String(START_BTN[1]), 'click', '1');
      if (p.running && !wasRunning) out.rounds += 1;
      wasRunning = p.running;
      out.trace.push(traceRow(Math.round((Date.now() - t0) / 100) / 10, p));
      if (p.running && p.frames > 0) {
        gaps.push(p.gapP50);
        gapP95s.push(p.gapP95);
        scriptP95s.push(p.scriptP95);
        scales.push(p.scale);
        out.samples += 1;
      }
      if (threeD && !p.gl && out.tripAt == null) out.tripAt = Math.round((Date.now() - t0) / 1000);
    }
    const med = (v) => (v.length ? v.slice().sort((a, b) => a - b)[v.length >> 1] : NaN);
    out.gap = med(gaps);
    out.gapP95 = med(gapP95s);
    out.scriptP95 = med(scriptP95s);
    // The light-mode watch's smoothed frame time at its highest in a round with 3D drawing (it
    // trips above 34 ms).
    out.emaMax = Math.max(0, ...out.trace.filter(([, running, gl]) => running && gl).map((t) => t[6]).filter(Number.isFinite));
    out.scale = med(scales);
    out.tripped = out.tripAt != null;
    return out;
  });
}

async function firstFrame(build, ff) {
  const xv = await startXvfb(1600, 1000);
  const cfg = mkdtempSync(join(tmpdir(), 'mh-ff-'));
  try {
    const line = execFileSync(ff, ['--timeout', '30', '--hold', '1', '--', join(build, 'moodhurl')],
      { env: { ...process.env, DISPLAY: xv.display, XDG_CONFIG_HOME: cfg } }).toString().split('\n')[0];
    return JSON.parse(line).first_frame_ms;
  } finally {
    await stop(xv.child);
    rmSync(cfg, { recursive: true, force: true });
  }
}

/**
 * Measures each build in `builds` (directories holding `moodhurl`), interleaved: `runs` launches
 * for exec to first frame, `runs - 1` (at least one) sessions each with the 3D backdrop and without.
 * Resolves to { [build]: { first: [ms], d3: [session], d2: [session] } }.
 */
export async function benchWindow({ builds, runs = 3, secs = 8, firstFrameBin, scenes = false, kinds = ['3d', '2d'], longSecs = 0, busySecs = 0 }) {
  const results = {};
  for (const b of builds) results[b] = { first: [], d3: [], d2: [], long: [], busy2d: [] };
  for (let r = 0; r < runs; r++) {
    for (const b of builds) results[b].first.push(await firstFrame(b, firstFrameBin));
  }
  for (let r = 0; r < Math.max(1, runs - 1); r++) {
    for (const b of builds) {
      // Every scene is visited in the first session of each kind.
      if (kinds.includes('3d')) results[b].d3.push(await session(b, true, secs, scenes && r === 0));
      if (kinds.includes('2d')) results[b].d2.push(await session(b, false, secs, scenes && r === 0));
    }
  }
  if (busySecs > 0) for (const b of builds) results[b].busy2d.push(await longSession(b, busySecs, false));
  if (longSecs > 0) for (const b of builds) results[b].long.push(await longSession(b, longSecs));
  return results;
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const args = process.argv.slice(2);
  const opt = (name, dflt) => {
    const i = args.indexOf(`--${name}`);
    if (i < 0) return dflt;
    const v = args[i + 1];
    args.splice(i, 2);
    return v;
  };
  const secs = Number(opt('secs', 8));
  const runs = Number(opt('runs', 3));
  const jsonOut = opt('json', null);
  const kinds = opt('only', '3d,2d').split(',');
  const longSecs = Number(opt('long', 0));
  const busySecs = Number(opt('busy2d', 0));
  const scenes = args.includes('--scenes');
  if (scenes) args.splice(args.indexOf('--scenes'), 1);
  const builds = args.map((a) => resolve(a));
  const firstFrameBin = resolve(builds[builds.length - 1], 'bench/first-frame');
  const results = await benchWindow({ builds, runs, secs, firstFrameBin, scenes, kinds, longSecs, busySecs });
  const f = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
  for (const b of builds) {
    const R = results[b];
    console.log(`\n${b}`);
    console.log(`  exec to first frame: ${R.first.map((v) => v.toFixed(0)).join(', ')} ms`);
    for (const [k, list] of [['3D', R.d3], ['2D', R.d2]]) {
      for (const s of list) {
        console.log(`  ${k} card: interval ${f(s.card.gap)} / p95 ${f(s.card.gapP95)} ms, script ${f(s.card.script)} / ${f(s.card.scriptP95)} ms, scale ${s.card.scale}, lean ${s.card.lean}; ` +
          `idle card ${(s.idleCores * 100).toFixed(1)} % of a core; round: interval ${f(s.round.gap)} / p95 ${f(s.round.gapP95)} ms, script ${f(s.round.script)} / ${f(s.round.scriptP95)} ms, scale ${s.round.scale}, 3D ${s.round.gl}`);
        const parts = (p) => Object.entries(p).map(([n, v]) => `${n} ${v.toFixed(2)}`).join(', ');
        console.log(`    card parts (ms a frame): ${parts(s.card.parts)}\n    round parts: ${parts(s.round.parts)}`);
        for (const o of s.scenes || []) {
          console.log(`    ${o.scene}: card ${f(o.card.gap)} / p95 ${f(o.card.gapP95)} ms, script ${f(o.card.script)}, scale ${o.card.scale}; round ${f(o.round.gap)} / p95 ${f(o.round.gapP95)} ms, script ${f(o.round.script)}, scale ${o.round.scale}, 3D ${o.round.gl}`);
          console.log(`      card parts: ${parts(o.card.parts)}\n      round parts: ${parts(o.round.parts)}`);
        }
      }
    }
  }
  for (const b of builds) {
    for (const l of results[b].busy2d) {
      console.log(`${b}: ${l.secs} s of 2D rounds with throws: interval ${f(l.gap)} / p95 ${f(l.gapP95)} ms, script p95 ${f(l.scriptP95)} ms`);
    }
    for (const l of results[b].long) {
      console.log(`${b}: ${l.secs} s session, ${l.rounds} rounds: light mode ${l.tripped ? `tripped after ${l.tripAt} s` : 'never tripped'}; in rounds interval ${f(l.gap)} ms at scale ${l.scale}, smoothed at most ${f(l.emaMax)} ms`);
    }
  }
  if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 1));
}
