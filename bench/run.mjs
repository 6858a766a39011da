// make bench: every figure of the host and the page, each as median and spread over repeated
// runs and as a ratio against its reference measured in the same run; printed, and written with
// the way to reproduce them into BENCHMARKS.md.
//   node bench/run.mjs [build dir] [windows build dir]
// BENCH_QUICK=1 runs fewer repetitions (for trying the benchmark itself, not for figures).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, release, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM_WEBGL, benchHttp, benchResponseTime, benchSize, benchStartup, benchVoiceStartup } from './host/run.mjs';
import { benchWindow } from './host/window.mjs';
import { buildVoiceTree } from './lib/voice_tree.mjs';
import { ratio, summary } from './lib/stats.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const buildDir = resolve(root, process.argv[2] || process.env.BUILD || 'build');
const buildWin = resolve(root, process.argv[3] || 'build-win');
const quick = process.env.BENCH_QUICK === '1';
const plan = {
  startRuns: quick ? 2 : 7,
  voiceRuns: quick ? 2 : 5,
  httpRounds: quick ? 1 : 5,
  httpSeconds: quick ? 1 : 2,
  windowRuns: quick ? 1 : 3,
  windowSecs: quick ? 5 : 10,
  longSecs: quick ? 60 : 300,
  busySecs: quick ? 20 : 60,
};
const log = (s) => console.log(s);
const started = Date.now();

// --- formatting --------------------------------------------------------------------------------
const fixed = (v, d) => (v === null || v === undefined ? 'n/a' : v.toFixed(d));
const spread = (s, f) => (s ? `${f(s.median)} [${f(s.min)}–${f(s.max)}]` : 'n/a');
// Two decimals, or two significant digits for small ratios.
const num = (v) => (Math.abs(v) >= 0.1 ? v.toFixed(2) : v.toPrecision(2));
const ratioText = (r) => (r ? `${num(r.ofMedians)}×` +
  (r.paired && r.paired.n > 1 ? ` [${num(r.paired.min)}–${num(r.paired.max)}]` : '') : 'n/a');
const ms = (v) => `${v.toFixed(0)} ms`;
const ms1 = (v) => `${v.toFixed(1)} ms`;
const us = (v) => (v >= 1000 ? `${(v / 1000).toFixed(2)} ms` : `${v.toFixed(0)} µs`);
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const bytes = (b) => (b === null ? 'n/a' : b >= 1e6 ? `${(b / 1e6).toFixed(2)} MB` : `${(b / 1e3).toFixed(1)} kB`);
const rps = (v) => `${v.toFixed(0)}/s`;

const rows = []; // [section, figure, ours, reference name, reference, ratio]
function row(section, figure, ours, refName, ref, r) {
  rows.push([section, figure, ours, refName, ref, r]);
  log(`${figure}: ${ours}   | ${refName}: ${ref}   | ratio ${r}`);
}
const notes = [];

// --- host ----------------------------------------------------------------------------------------
// The first line a tool prints about its version (some print it on stderr, some exit non-zero).
function version(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  return `${r.stdout || ''}${r.stderr || ''}`.trim().split('\n')[0] || `${cmd}: unknown version`;
}

log(`# host: exec to first frame and peak memory (${plan.startRuns} runs each, interleaved)`);
const start = await benchStartup({ buildDir, runs: plan.startRuns, log });
{
  const figure = (list, f) => list.map((r) => (r ? f(r) : NaN));
  const h = figure(start.host, (r) => r.firstFrameMs);
  const c = figure(start.ref, (r) => r.firstFrameMs);
  const g = figure(start.refGl, (r) => r.firstFrameMs);
  row('Host', 'Exec to first page frame, real window under Xvfb', spread(summary(h), ms),
    'Chromium --app with WebGL (SwiftShader), same page and server', spread(summary(g), ms), ratioText(ratio(h, g)));
  row('Host', 'Exec to first page frame, real window under Xvfb', spread(summary(h), ms),
    'Chromium --app as it starts under Xvfb (WebGL blocklisted: 2D only)', spread(summary(c), ms), ratioText(ratio(h, c)));
  notes.push(`First-frame references: the page's WebGL renderer in Chromium --app as it starts under Xvfb: ${start.webgl.ref ?? 'none (blocklisted)'}; ` +
    `with ${CHROMIUM_WEBGL.join(' ')}: ${start.webgl.refGl ?? 'none'}.`);
  const hp = figure(start.host, (r) => r.firstPaintMs);
  const cp = figure(start.ref, (r) => r.firstPaintMs);
  row('Host', 'Exec to first paint of the page (its markup, with the first frame where the script ran before anything was shown)', spread(summary(hp), ms),
    'Chromium --app', spread(summary(cp), ms), ratioText(ratio(hp, cp)));
  const mem = (list, key) => figure(list, (r) => r.memory[key] ?? NaN);
  row('Host', 'Peak RSS (VmHWM), host process', spread(summary(mem(start.host, 'host')), mib),
    'Chromium browser process', spread(summary(mem(start.ref, 'browser')), mib),
    ratioText(ratio(mem(start.host, 'host'), mem(start.ref, 'browser'))));
  row('Host', 'Peak RSS (VmHWM), WebKit web process', spread(summary(mem(start.host, 'web')), mib),
    'Chromium renderer of the page', spread(summary(mem(start.ref, 'renderer')), mib),
    ratioText(ratio(mem(start.host, 'web'), mem(start.ref, 'renderer'))));
  row('Host', 'Peak RSS, sum over the process tree', spread(summary(mem(start.host, 'total')), mib),
    'Chromium, sum over its process tree', spread(summary(mem(start.ref, 'total')), mib),
    ratioText(ratio(mem(start.host, 'total'), mem(start.ref, 'total'))));
  if (start.failures.length) {
    notes.push(`${start.failures.length} launch(es) showed no page within 30 s and count as missing: ${[...new Set(start.failures)].join('; ')}`);
  }
}

const size = benchSize({ buildDir, buildWin });
row('Host', 'Executable size, Linux (as built / stripped)', `${bytes(size.linux)} / ${bytes(size.linuxStripped)}`,
  'embedded web tree', bytes(size.webTree), `${(size.linux / size.webTree).toFixed(2)}×`);
row('Host', 'Executable size, Windows (as built / stripped)',
  size.windows === null ? 'n/a' : `${bytes(size.windows)} / ${bytes(size.windowsStripped)}`,
  'embedded web tree', bytes(size.webTree),
  size.windows === null ? 'n/a' : `${(size.windows / size.webTree).toFixed(2)}×`);
if (size.windows === null) notes.push(`No Windows executable at ${buildWin}/moodhurl.exe (make windows did not produce one): its size is n/a.`);

log('# host: building the game over a copy of its tree with or without the voice pack');
const voiceWork = mkdtempSync(join(tmpdir(), 'mh-bench-voice-'));
process.on('exit', () => rmSync(voiceWork, { recursive: true, force: true }));
const voice = await buildVoiceTree(buildDir, voiceWork);
notes.push(voice.real
  ? `"With vo.js" figures use the build itself, with the real voice pack (${(voice.packBytes / 1e6).toFixed(2)} MB); "without" is asset-serve and moodhurl built from the same sources over a temporary copy of the tree less vo.js.`
  : `"With vo.js" figures use a stand-in voice pack (${(voice.packBytes / 1e6).toFixed(2)} MB: the shipped size and key layout, MP3 frame headers over incompressible payload) written only into the benchmark's temporary copy of the tree, with asset-serve and moodhurl built over that copy from the same sources; "without" is the build itself.`);
log(`# host: exec to first frame with and without the voice pack (${plan.voiceRuns} runs each, interleaved)`);
const voStart = await benchVoiceStartup({ buildDir, voice, runs: plan.voiceRuns, log });
{
  const f = (list) => list.map((r) => (r ? r.firstFrameMs : NaN));
  row('Host', 'Exec to first page frame, with vo.js', spread(summary(f(voStart.withVo)), ms), 'without vo.js',
    spread(summary(f(voStart.withoutVo)), ms), ratioText(ratio(f(voStart.withVo), f(voStart.withoutVo))));
  const m = (list) => list.map((r) => (r ? r.memory.web ?? NaN : NaN));
  row('Host', 'Peak RSS, WebKit web process, with vo.js', spread(summary(m(voStart.withVo)), mib), 'without vo.js',
    spread(summary(m(voStart.withoutVo)), mib), ratioText(ratio(m(voStart.withVo), m(voStart.withoutVo))));
  if (voStart.failures.length) notes.push(`${voStart.failures.length} voice-pack launch(es) showed no page: ${[...new Set(voStart.failures)].join('; ')}`);
}

log('# host: one request at a time, by the Accept-Encoding the client sends');
const single = await benchResponseTime({ buildDir, voice, reps: quick ? 1 : 5, log });
for (const { file, byEncoding } of single) {
  const total = (k) => byEncoding[k].map((r) => r.total);
  const sent = (k) => byEncoding[k][0].encoding;
  for (const [k, who] of [['gzip, deflate', 'WebKitGTK'], ['gzip, deflate, br, zstd', 'Chromium']]) {
    row('Host', `One request, ${file}, Accept-Encoding as ${who} sends it (answered ${sent(k)})`,
      spread(summary(total(k)), ms1), 'no Accept-Encoding', spread(summary(total('none')), ms1),
      ratioText(ratio(total(k), total('none'))));
  }
}

log(`# host: loopback HTTP, 64 connections, ${plan.httpRounds} rounds of ${plan.httpSeconds} s per server and file`);
const http = await benchHttp({ buildDir, rounds: plan.httpRounds, seconds: plan.httpSeconds, log });
for (const { file: f, encoding, ours, nginx } of Object.values(http.results)) {
  const name = f === 'vo.js' && !http.voPresent ? `vo.js (three.min.js stands in, ${bytes(http.sizes[f])})` : `${f} (${bytes(http.sizes[f])})`;
  const label = encoding ? `${name}, Accept-Encoding: ${encoding}` : name;
  const pick = (list, k) => list.map((x) => x[k]);
  row('Host', `Throughput, ${label}`, spread(summary(pick(ours, 'rps')), rps), 'nginx, same files from disk',
    spread(summary(pick(nginx, 'rps')), rps), ratioText(ratio(pick(ours, 'rps'), pick(nginx, 'rps'))));
  row('Host', `Latency p50, ${label}`, spread(summary(pick(ours, 'p50_us')), us), 'nginx',
    spread(summary(pick(nginx, 'p50_us')), us), ratioText(ratio(pick(ours, 'p50_us'), pick(nginx, 'p50_us'))));
  row('Host', `Latency p99, ${label}`, spread(summary(pick(ours, 'p99_us')), us), 'nginx',
    spread(summary(pick(nginx, 'p99_us')), us), ratioText(ratio(pick(ours, 'p99_us'), pick(nginx, 'p99_us'))));
  const errs = ours.reduce((a, x) => a + x.errors, 0) + nginx.reduce((a, x) => a + x.errors, 0);
  if (errs) notes.push(`wrk counted ${errs} socket or status errors for ${label}.`);
}
if (!http.voPresent) notes.push('vo.js is not in the built tree yet: the throughput and latency rows for vo.js serve three.min.js (a large script file like it) in its place.');

// --- the real window's own frames -----------------------------------------------------------------
log(`# host: the real window's frames through the page's probe (${plan.windowRuns} sessions of each kind)`);
const win = (await benchWindow({ builds: [buildDir], runs: plan.windowRuns + 1, secs: plan.windowSecs,
  firstFrameBin: join(buildDir, 'bench/first-frame'), scenes: true, longSecs: plan.longSecs, busySecs: plan.busySecs }))[buildDir];
{
  const sum = (list, f) => summary(list.map(f).filter(Number.isFinite));
  for (const [kind, list] of [['2D', win.d2], ['3D', win.d3]]) {
    for (const where of ['card', 'round']) {
      const frames = list.map((s) => s[where]);
      const target = kind === '2D' ? 1000 / 60 : 25;
      const g = sum(frames, (s) => s.gap);
      const mean = sum(frames, (s) => s.gapMean);
      row('Host', `Real window, ${kind} ${where === 'card' ? 'scene card' : 'round'}: frame interval, median (mean ${mean ? ms1(mean.median) : 'n/a'}; p95 ${spread(sum(frames, (s) => s.gapP95), ms1)})` +
        (kind === '3D' ? `, at pixel ratio ${frames.map((s) => s.scale).join(' / ')}` : ''),
      spread(g, ms1), 'target', ms1(target), g ? `${num(g.median / target)}×` : 'n/a');
      const sc = sum(frames, (s) => s.script);
      row('Host', `Real window, ${kind} ${where === 'card' ? 'scene card' : 'round'}: frame script time, median (p95 ${spread(sum(frames, (s) => s.scriptP95), ms1)})`,
        spread(sc, ms1), 'target', ms1(4), sc ? `${num(sc.median / 4)}×` : 'n/a');
    }
    const idle = sum(list, (s) => 100 * s.idleCores);
    row('Host', `Real window, ${kind} scene card untouched: CPU share of the whole process tree`,
      spread(idle, (v) => `${v.toFixed(1)} %`), 'target', '10 % of one core', idle ? `${num(idle.median / 10)}×` : 'n/a');
  }
  // Every scene, from the first session of each kind (one visit each, so no range).
  for (const [kind, list] of [['3D', win.d3], ['2D', win.d2]]) {
    const target = kind === '2D' ? 1000 / 60 : 25;
    for (const o of (list[0] && list[0].scenes) || []) {
      for (const where of ['card', 'round']) {
        const m = o[where];
        row('Host', `Real window, ${kind} ${o.scene} ${where === 'card' ? 'scene card' : 'round'}: frame interval, median (mean ${Number.isFinite(m.gapMean) ? ms1(m.gapMean) : 'n/a'}; p95 ${ms1(m.gapP95)}; script ${ms1(m.script)})` +
          (kind === '3D' ? `, at pixel ratio ${m.scale}${where === 'round' && m.lightModeTripped ? ', light mode tripped' : ''}` : ''),
        ms1(m.gap), 'target', ms1(target), Number.isFinite(m.gap) ? `${num(m.gap / target)}×` : 'n/a');
      }
    }
  }
  const tripped = win.d3.filter((s) => s.round.lightModeTripped || (s.scenes || []).some((o) => o.round.lightModeTripped)).length;
  row('Host', 'Real window, 3D rounds: light mode tripped', `${tripped} of ${win.d3.length} sessions`, 'target', 'never', tripped ? 'missed' : 'met');
  for (const l of win.busy2d) {
    row('Host', `Real window, ${l.secs} s of 2D rounds with a throw every 0.7 s (hits, shakes, commentary): frame interval, median of the per-second medians (of their p95 ${ms1(l.gapP95)}; frame script time p95 ${ms1(l.scriptP95)})`,
      ms1(l.gap), 'target', ms1(1000 / 60), Number.isFinite(l.gap) ? `${num(l.gap / (1000 / 60))}×` : 'n/a');
  }
  for (const l of win.long) {
    row('Host', `Real window, ${l.secs / 60}-minute session of rounds with 3D on (${l.rounds} round${l.rounds === 1 ? "" : "s"}, a throw every 0.7 s): when light mode trips (frame interval in rounds ${ms1(l.gap)} at pixel ratio ${l.scale}; the light-mode watch's smoothed frame time at most ${ms1(l.emaMax)}, against its 34 ms line)`,
      l.tripped ? `after ${l.tripAt} s` : 'never', 'target', 'never', l.tripped ? 'missed' : 'met');
  }
}

// --- page ----------------------------------------------------------------------------------------
let page = null;
if (existsSync(join(root, 'e2e/lib/index.js')) && existsSync(join(root, 'bench/page/run.mjs'))) {
  const { benchPage } = await import('./page/run.mjs');
  page = await benchPage({ buildDir, voice, quick, log, row, notes, helpers: { spread, ratioText, ms, ms1, mib, summary, ratio } });
} else {
  notes.push('The page benchmarks need the browser-test harness (e2e/lib) and bench/page: not in this tree, so not measured.');
}
if (page && existsSync(join(root, 'bench/page/gl.mjs'))) {
  const { benchGl } = await import('./page/gl.mjs');
  page.gl = await benchGl({ buildDir, quick, log, row, notes });
}

// --- report ----------------------------------------------------------------------------------------
const seconds = (Date.now() - started) / 1000;
log(`(benchmarks took ${seconds.toFixed(0)} s)`);
for (const n of notes) log(`note: ${n}`);

const machine = [
  `${cpus()[0]?.model?.trim() || 'unknown CPU'}, ${cpus().length} logical CPUs, Linux ${release()}`,
  `${version('chromium', ['--version'])}; WebKitGTK ${version('pkg-config', ['--modversion', 'webkit2gtk-4.1'])}; ` +
    `cpp-httplib ${version('pkg-config', ['--modversion', 'cpp-httplib'])}; ${version('nginx', ['-v'])}; ` +
    `${version('wrk', ['-v'])}`,
];

const table = (section) => {
  const lines = ['| Figure | Moodhurl: median [min–max] | Reference | Reference: median [min–max] | Ratio: of medians [per-round range] |',
    '|---|---|---|---|---|'];
  for (const r of rows.filter((x) => x[0] === section)) lines.push(`| ${r.slice(1).join(' | ')} |`);
  return lines.join('\n');
};

const method = readFileSync(join(root, 'bench/method.md'), 'utf8');
const md = `# Benchmarks

Figures from \`make bench\` on ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC
(${seconds.toFixed(0)} s). Each figure is the median over repeated runs with the smallest and largest
run in brackets, and its ratio to a reference measured in the same run (for paired runs, the range of
the per-round ratios in brackets). Lower is better for times, latencies, memory and size; higher for
throughput.

Machine: ${machine.join('. ')}.

## Host

${table('Host')}

## Page

${page ? table('Page') : 'Not measured in this run (see the notes).'}

${notes.length ? '## Notes on this run\n\n' + notes.map((n) => `- ${n}`).join('\n') + '\n' : ''}
${method}`;
writeFileSync(join(root, 'BENCHMARKS.md'), md);
mkdirSync(join(buildDir, 'bench'), { recursive: true });
writeFileSync(join(buildDir, 'bench', 'results.json'), JSON.stringify({ plan, start, voStart, size, single, http, win, page, notes }, null, 2));
log('written: BENCHMARKS.md and ' + join(buildDir, 'bench', 'results.json'));
