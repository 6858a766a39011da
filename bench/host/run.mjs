// Host benchmarks: exec to the page's first frame in the real window under Xvfb and the peak
// memory of the processes, next to Chromium opening the same page from the same server; the
// executable's size, next to the web tree it carries; loopback throughput and latency of the
// asset server under 64 connections (wrk), next to nginx serving the same files from disk.
import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { get as httpGet } from 'node:http';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { commOf, peakRssKiB, processTree, startAssetServe, startXvfb, stop } from '../../e2e/robust/proc.mjs';
import { sleep } from '../lib/stats.mjs';

let shots = 0;
const HOLD_S = 3; // the window stays up this long after its first frame; memory is read at 2 s

// Runs `argv` under first-frame; resolves { firstFrameMs, mappedMs, memory } with memory read from
// the process tree while the window is up (by `classify(pid) -> label | null`).
function timedLaunch(firstFrameBin, argv, env, classify) {
  return new Promise((resolve, reject) => {
    // BENCH_SHOTS=dir keeps each launch's first-frame grab there, to look at.
    const shot = process.env.BENCH_SHOTS ? ['--shot', join(process.env.BENCH_SHOTS, `${++shots}.ppm`)] : [];
    const child = spawn(firstFrameBin, ['--timeout', '30', '--hold', String(HOLD_S), ...shot, '--', ...argv],
      { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    let result = null;
    const lines = createInterface({ input: child.stdout });
    lines.once('line', async (line) => {
      try {
        const r = JSON.parse(line);
        result = { firstFrameMs: r.first_frame_ms, firstPaintMs: r.first_paint_ms, mappedMs: r.mapped_ms,
          memory: {} };
        if (r.first_frame_ms < 0) return;
        await sleep(2000);
        for (const pid of processTree(r.pid)) {
          const label = classify(pid, r.pid);
          const kib = peakRssKiB(pid);
          if (!label || kib === null) continue;
          result.memory[label] = Math.max(result.memory[label] || 0, kib);
          result.memory.total = (result.memory.total || 0) + kib;
        }
      } catch (e) {
        reject(e);
      }
    });
    child.once('exit', async (code) => {
      await sleep(50);
      if (!result || result.firstFrameMs < 0) {
        reject(new Error(`${argv[0]}: no first frame (status ${code}) ${stderr.slice(-400)}`));
      } else resolve(result);
    });
  });
}

// Chromium rewrites its children's command lines into one space-separated string.
function processType(pid) {
  try {
    const m = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
    return m ? m[1] : null;
  } catch {
    return null;
  }
}

const classifyHost = (pid, root) => {
  if (pid === root) return 'host';
  const c = commOf(pid);
  if (c.startsWith('WebKitWebProces')) return 'web';
  if (c.startsWith('WebKitNetworkPr')) return 'network';
  return 'other';
};
const classifyChromium = (pid, root) => {
  if (pid === root) return 'browser';
  const type = processType(pid);
  if (type === 'renderer') return 'renderer';
  if (type === 'gpu-process') return 'gpu';
  return 'other';
};

// Chromium's flags for WebGL under Xvfb without a GPU: SwiftShader through ANGLE (without them
// Debian's Chromium blocklists WebGL there and the page draws its 2D backdrop only).
export const CHROMIUM_WEBGL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

// The WebGL renderer the page gets in a Chromium --app window with `argv` (untimed): the same
// launch with a DevTools port, asked over CDP. null: no WebGL.
async function chromiumWebGl(argv, env, profile) {
  const { chromium } = await import('playwright-core');
  const child = spawn(argv[0], [...argv.slice(1), '--remote-debugging-port=0'], { env, stdio: 'ignore' });
  const portFile = join(profile, 'DevToolsActivePort');
  try {
    for (let k = 0; k < 300 && !existsSync(portFile); k++) await sleep(50);
    const port = readFileSync(portFile, 'utf8').split('\n')[0];
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    try {
      let page = null;
      for (let k = 0; k < 200 && !page; k++) {
        page = browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith('http')) || null;
        if (!page) await sleep(50);
      }
      if (!page) throw new Error('chromium: the app window never showed the page');
      return await page.evaluate(() => {
        const gl = document.createElement('canvas').getContext('webgl');
        if (!gl) return null;
        const d = gl.getExtension('WEBGL_debug_renderer_info');
        return String(d ? gl.getParameter(d.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
      });
    } finally {
      await browser.close().catch(() => {});
    }
  } finally {
    await stop(child);
  }
}

export async function benchStartup({ buildDir, runs, log }) {
  const firstFrame = join(buildDir, 'bench', 'first-frame');
  const work = mkdtempSync(join(tmpdir(), 'mh-bench-start-'));
  const x = await startXvfb();
  const server = await startAssetServe(join(buildDir, 'asset-serve'), 0);
  const env = { ...process.env, DISPLAY: x.display, GDK_BACKEND: 'x11' };
  const hostEnv = { ...env, HOME: join(work, 'home'), XDG_CONFIG_HOME: join(work, 'config'),
    XDG_CACHE_HOME: join(work, 'cache') };
  // Two references, each with its own profile: Chromium as it starts under Xvfb (WebGL
  // blocklisted, the 2D backdrop only) and Chromium with WebGL through SwiftShader.
  const chromiumArgv = (profile, extra) => ['chromium', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    '--test-type', `--user-data-dir=${join(work, profile)}`, '--no-first-run',
    '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--password-store=basic', '--window-position=160,100',
    '--window-size=1280,800', ...extra, `--app=${server.url}`];
  const ref2D = chromiumArgv('chromium', []);
  const refGlArgv = chromiumArgv('chromium-gl', CHROMIUM_WEBGL);
  const host = [];
  const ref = [];
  const refGl = [];
  const failures = [];
  const webgl = {};
  // A launch that shows no page is recorded as missing, not as a figure.
  const attempt = (argv, e, classify) => timedLaunch(firstFrame, argv, e, classify).catch((err) => {
    failures.push(String(err.message || err).split('\n')[0]);
    return null;
  });
  const launches = [
    () => attempt([join(buildDir, 'moodhurl')], hostEnv, classifyHost).then((r) => host.push(r)),
    () => attempt(ref2D, env, classifyChromium).then((r) => ref.push(r)),
    () => attempt(refGlArgv, env, classifyChromium).then((r) => refGl.push(r)),
  ];
  try {
    // One launch each first: it creates the profiles and warms the file cache; not counted. Then
    // the WebGL each reference really has.
    for (const l of launches) await l();
    host.length = ref.length = refGl.length = 0;
    failures.length = 0;
    webgl.ref = await chromiumWebGl(ref2D, env, join(work, 'chromium'));
    webgl.refGl = await chromiumWebGl(refGlArgv, env, join(work, 'chromium-gl'));
    log(`  WebGL in the references: without flags ${webgl.ref ?? 'none'}; with SwiftShader ${webgl.refGl ?? 'none'}`);
    for (let i = 0; i < runs; i++) {
      // The order rotates, so no one comes always first after a pause.
      for (let k = 0; k < launches.length; k++) await launches[(i + k) % launches.length]();
      const t = (x) => (x ? `${x.firstFrameMs.toFixed(0)} ms` : 'no page');
      log(`  start-up ${i + 1}/${runs}: moodhurl ${t(host.at(-1))}, chromium ${t(ref.at(-1))}, chromium with WebGL ${t(refGl.at(-1))}`);
    }
  } finally {
    await stop(server.child);
    await stop(x.child);
    rmSync(work, { recursive: true, force: true });
  }
  return { host, ref, refGl, webgl, failures };
}

// The host with and without the voice pack in its tree (the same build otherwise), interleaved.
export async function benchVoiceStartup({ buildDir, voice, runs, log }) {
  const firstFrame = join(buildDir, 'bench', 'first-frame');
  const work = mkdtempSync(join(tmpdir(), 'mh-bench-vo-'));
  const x = await startXvfb();
  const env = { ...process.env, DISPLAY: x.display, GDK_BACKEND: 'x11', HOME: join(work, 'home'),
    XDG_CONFIG_HOME: join(work, 'config'), XDG_CACHE_HOME: join(work, 'cache') };
  const withVo = [];
  const withoutVo = [];
  const failures = [];
  const attempt = (bin) => timedLaunch(firstFrame, [bin], env, classifyHost).catch((err) => {
    failures.push(String(err.message || err).split('\n')[0]);
    return null;
  });
  try {
    await attempt(voice.moodhurl);
    await attempt(voice.without.moodhurl);
    failures.length = 0;
    for (let i = 0; i < runs; i++) {
      const a = () => attempt(voice.moodhurl).then((r) => withVo.push(r));
      const b = () => attempt(voice.without.moodhurl).then((r) => withoutVo.push(r));
      if (i % 2 === 0) { await a(); await b(); } else { await b(); await a(); }
      const t = (r) => (r ? `${r.firstFrameMs.toFixed(0)} ms` : 'no page');
      log(`  start-up with the voice pack ${i + 1}/${runs}: ${t(withVo.at(-1))}, without ${t(withoutVo.at(-1))}`);
    }
  } finally {
    await stop(x.child);
    rmSync(work, { recursive: true, force: true });
  }
  return { withVo, withoutVo, failures };
}

function treeBytes(dir) {
  let total = 0;
  for (const name of readdirSync(dir)) total += statSync(join(dir, name)).size;
  return total;
}

function strippedSize(strip, file) {
  const out = join(mkdtempSync(join(tmpdir(), 'mh-strip-')), 'stripped');
  try {
    execFileSync(strip, ['-o', out, file], { stdio: 'ignore' });
    return statSync(out).size;
  } catch {
    return null;
  } finally {
    rmSync(join(out, '..'), { recursive: true, force: true });
  }
}

export function benchSize({ buildDir, buildWin }) {
  const linux = join(buildDir, 'moodhurl');
  const windows = join(buildWin, 'moodhurl.exe');
  const haveWin = existsSync(windows);
  return {
    webTree: treeBytes(join(buildDir, 'web')),
    linux: statSync(linux).size,
    linuxStripped: strippedSize('strip', linux),
    windows: haveWin ? statSync(windows).size : null,
    windowsStripped: haveWin ? strippedSize('x86_64-w64-mingw32-strip', windows) : null,
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// nginx in the foreground on a private config, serving a copy of the web tree from disk.
async function startNginx(dir, webDir) {
  const root = join(dir, 'web');
  mkdirSync(root, { recursive: true });
  for (const name of readdirSync(webDir)) copyFileSync(join(webDir, name), join(root, name));
  const port = await freePort();
  // As root nginx would hand its workers to "nobody"; keep them with the current user.
  const user = process.getuid?.() === 0 ? `user ${userInfo().username};\n` : '';
  const conf = `${user}worker_processes auto;
daemon off;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  types { text/html html; text/javascript js; }
  charset utf-8;
  charset_types text/javascript;
  sendfile on;
  tcp_nopush on;
  server { listen 127.0.0.1:${port}; root ${root}; index index.html; }
}
`;
  writeFileSync(join(dir, 'nginx.conf'), conf);
  const child = spawn('nginx', ['-p', dir, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')],
    { stdio: 'ignore' });
  for (let i = 0; i < 100; i++) {
    const up = await new Promise((res) => {
      const s = createServer();
      s.once('error', () => res(true)); // the port is taken: nginx listens
      s.listen(port, '127.0.0.1', () => s.close(() => res(false)));
    });
    if (up) return { child, port, url: `http://127.0.0.1:${port}/` };
    if (child.exitCode !== null) break;
    await sleep(50);
  }
  await stop(child);
  throw new Error(`nginx did not start: ${readFileSync(join(dir, 'error.log'), 'utf8').slice(-500)}`);
}

const WRK_LUA = `done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format('WRKJSON {"requests":%d,"duration_us":%d,"bytes":%d,"errors":%d,"p50_us":%d,"p90_us":%d,"p99_us":%d,"mean_us":%.1f,"max_us":%d}\\n',
    summary.requests, summary.duration, summary.bytes, e.connect + e.read + e.write + e.status + e.timeout,
    latency:percentile(50), latency:percentile(90), latency:percentile(99), latency.mean, latency.max))
end
`;

function wrk(script, url, seconds, encoding) {
  const header = encoding ? ['-H', `Accept-Encoding: ${encoding}`] : [];
  const out = execFileSync('wrk', ['-t4', '-c64', `-d${seconds}s`, '--timeout', '10s', ...header, '-s', script, url],
    { encoding: 'utf8', timeout: (seconds + 30) * 1000 });
  const line = out.split('\n').find((l) => l.startsWith('WRKJSON '));
  if (!line) throw new Error(`wrk printed no summary: ${out}`);
  const r = JSON.parse(line.slice(8));
  return { ...r, rps: r.requests / (r.duration_us / 1e6), mbps: r.bytes / (r.duration_us / 1e6) / 1e6 };
}

const ENCODINGS = [null, 'gzip, deflate'];

// One request on a fresh connection: milliseconds to the first byte and to the last of the answer.
function timedGet(url, encoding) {
  return new Promise((resolvePromise, reject) => {
    const t0 = process.hrtime.bigint();
    const ms = () => Number(process.hrtime.bigint() - t0) / 1e6;
    const req = httpGet(url, { agent: false, headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (res) => {
      const first = ms();
      let bytes = 0;
      res.on('data', (d) => { bytes += d.length; });
      res.on('end', () => resolvePromise({ status: res.statusCode, first, total: ms(), bytes,
        encoding: res.headers['content-encoding'] || 'identity' }));
    });
    req.setTimeout(60_000, () => req.destroy(new Error('timed out')));
    req.on('error', reject);
  });
}

// The time one request takes, by what the client accepts: none, WebKitGTK's and Chromium's header.
export async function benchResponseTime({ buildDir, voice, reps, log }) {
  const plain = await startAssetServe(join(buildDir, 'asset-serve'), 0);
  const withVo = await startAssetServe(voice.assetServe, 0);
  const cases = [['index.html', plain.url], ['three.min.js', plain.url + 'three.min.js'],
    [voice.real ? 'vo.js' : 'vo.js (stand-in)', withVo.url + 'vo.js']];
  const encodings = [null, 'gzip, deflate', 'gzip, deflate, br, zstd'];
  const out = [];
  try {
    for (const [file, url] of cases) {
      const entry = { file, byEncoding: {} };
      for (const e of encodings) entry.byEncoding[e ?? 'none'] = [];
      for (let i = 0; i < reps; i++) {
        for (const e of encodings) {
          const r = await timedGet(url, e);
          if (r.status !== 200) throw new Error(`${url}: status ${r.status}`);
          entry.byEncoding[e ?? 'none'].push(r);
        }
      }
      const med = (k) => entry.byEncoding[k].map((r) => r.total).sort((a, b) => a - b)[Math.floor(reps / 2)];
      log(`  one request for ${file}: ${encodings.map((e) => `${e ?? 'none'} ${med(e ?? 'none').toFixed(1)} ms`).join(', ')}`);
      out.push(entry);
    }
  } finally {
    await stop(plain.child);
    await stop(withVo.child);
  }
  return out;
}
const key = (f, encoding) => (encoding ? `${f} ${encoding}` : f);

export async function benchHttp({ buildDir, rounds, seconds, log }) {
  const webDir = join(buildDir, 'web');
  const work = mkdtempSync(join(tmpdir(), 'mh-bench-http-'));
  const script = join(work, 'report.lua');
  writeFileSync(script, WRK_LUA);
  const voPresent = existsSync(join(webDir, 'vo.js'));
  const files = { 'index.html': '', 'vo.js': voPresent ? 'vo.js' : 'three.min.js' };
  const sizes = { 'index.html': statSync(join(webDir, 'index.html')).size,
    'vo.js': statSync(join(webDir, files['vo.js'])).size };
  const ours = await startAssetServe(join(buildDir, 'asset-serve'), 0);
  let nginx;
  const results = {};
  try {
    nginx = await startNginx(join(work, 'nginx'), webDir);
    // Plain requests, and requests as the web view sends them (WebKitGTK asks for gzip, deflate).
    const cases = [];
    for (const f of Object.keys(files)) for (const encoding of ENCODINGS) cases.push([f, encoding]);
    for (const [f, encoding] of cases) results[key(f, encoding)] = { file: f, encoding, ours: [], nginx: [] };
    for (let r = 0; r < rounds; r++) {
      for (const [f, encoding] of cases) {
        const entry = results[key(f, encoding)];
        const order = r % 2 === 0 ? ['ours', 'nginx'] : ['nginx', 'ours'];
        for (const who of order) {
          const base = who === 'ours' ? ours.url : nginx.url;
          entry[who].push(wrk(script, base + files[f], seconds, encoding));
        }
        const a = entry.ours.at(-1);
        const b = entry.nginx.at(-1);
        log(`  http ${r + 1}/${rounds} ${f}${encoding ? ` (${encoding})` : ''}: asset server ${a.rps.toFixed(0)} req/s, nginx ${b.rps.toFixed(0)} req/s`);
      }
    }
  } finally {
    await stop(ours.child);
    await stop(nginx?.child);
    rmSync(work, { recursive: true, force: true });
  }
  return { voPresent, served: files, sizes, results, seconds, rounds };
}

// Alone: node bench/host/run.mjs startup BUILD_DIR [RUNS] (one JSON line of the launches).
if (process.argv[1] === fileURLToPath(import.meta.url) && process.argv[2] === 'startup') {
  const res = await benchStartup({ buildDir: process.argv[3] || 'build', runs: Number(process.argv[4] || 5),
    log: (m) => console.error(m) });
  console.log(JSON.stringify(res));
}
