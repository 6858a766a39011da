// The 3D backdrops in headless Chromium with software WebGL (SwiftShader) at 1280 x 800, each
// sport scene on its scene card with the backdrop live:
// - draw calls and triangles of one frame (renderer.info),
// - the frame callback's script time with 3D on, and the part of it spent in GL.render,
// - the GPU-side cost as far as software WebGL shows it: one render of the scene followed by a
//   1-pixel readback, which waits until SwiftShader has drawn the frame, less the render call alone,
// - the frame interval the light-mode watch smooths, its smoothed value and whether it tripped,
// - geometries, textures and shader programs after 50 more scene switches against the first visits.
//   node bench/page/gl.mjs [--secs N]        (standalone; make bench runs it through bench/run.mjs)
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { launch, startServer } from '../../e2e/lib/index.js';
import { startAssetServe, stop } from '../../e2e/robust/proc.mjs';

const SPORT = [
  ['archery', 'Archery'],
  ['darts', 'Darts'],
  ['football', 'Penalty'],
  ['snow', 'Snow'],
  ['rocks', 'Quarry'],
  ['knives', 'Knives'],
];
const GL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const BUDGET = 1000 / 60;
const DRAW_CALL_TARGET = 40;
const SLOW_EMA = 34;

const pct = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

// Times GL.render inside the frame loop and keeps the interval between its frames (uncapped, from
// the animation-frame timestamps; the loop itself caps it at 50 ms).
const TIME_GL = () => {
  const hook = () => {
    const probe = window.MH_PROBE && window.MH_PROBE.GL;
    if (!probe) return setTimeout(hook, 0);
    const GL = probe.GL;
    const render = GL.render;
    window.MH_GLT = { render: [], raw: [], last: null };
    GL.render = (raw, t) => {
      const t0 = performance.now();
      render(raw, t);
      const g = window.MH_GLT;
      g.render.push(performance.now() - t0);
      if (g.last !== null) g.raw.push(t - g.last);
      g.last = t;
    };
  };
  hook();
};

async function pickScene(page, short) {
  const button = page.locator('#scenes .scene', { hasText: short });
  await button.evaluate((el) => el.click());
}

/** Measures every 3D scene; resolves to { scenes: { id: {...} }, growth: {...}, renderer }. */
export async function measureGl({ url, secs = 4, log = console.log }) {
  const b = await launch({ seed: 7, viewport: { width: 1280, height: 800 }, webgl: true, args: GL_ARGS });
  const { page } = b;
  const scenes = {};
  let growth = null;
  let renderer = null;
  let off2D = null;
  try {
    await b.context.addInitScript(() => {
      window.MH_PROBE = {};
      window.MH_METER = {};
    });
    await b.context.addInitScript(TIME_GL);
    await b.goto(url);
    await b.frames(20);
    renderer = await page.evaluate(() => {
      const gl = window.MH_PROBE.GL.E.R.getContext();
      const d = gl.getExtension('WEBGL_debug_renderer_info');
      return d ? gl.getParameter(d.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });

    for (const [id, short] of SPORT) {
      await pickScene(page, short);
      await b.frames(10);
      const live = await page.evaluate(() => window.MH_PROBE.GL.GL.on);
      if (!live) throw new Error(`${id}: the 3D backdrop did not come on (${await page.evaluate(() => String(window.MH_PROBE.GL.GL.err()))})`);
      await page.evaluate(() => {
        window.MH_METER.samples.length = 0;
        window.MH_GLT.render.length = 0;
        window.MH_GLT.raw.length = 0;
        window.MH_GLT.last = null;
      });
      await page.waitForTimeout(secs * 1000);
      const r = await page.evaluate(() => {
        const { E, GL } = window.MH_PROBE.GL;
        const S = window.MH_PROBE.S;
        const info = E.R.info;
        const out = {
          on: GL.on,
          use3D: S.use3D,
          frameEMA: S.frameEMA,
          slowFrames: S.slowFrames,
          calls: info.render.calls,
          triangles: info.render.triangles,
          points: info.render.points,
          frames: window.MH_METER.samples.splice(0).map((s) => s[0]),
          glRender: window.MH_GLT.render.splice(0),
          raw: window.MH_GLT.raw.splice(0),
        };
        // The GPU side: the render call alone, then the same render waited for with a readback.
        const gl = E.R.getContext();
        const px = new Uint8Array(4);
        const submit = [];
        const drawn = [];
        for (let i = 0; i < 25; i++) {
          let t0 = performance.now();
          E.R.render(E.scene, E.cam);
          submit.push(performance.now() - t0);
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
          t0 = performance.now();
          E.R.render(E.scene, E.cam);
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
          drawn.push(performance.now() - t0);
        }
        out.submit = submit;
        out.drawn = drawn;
        return out;
      });
      const tripped = !r.use3D;
      if (!tripped && !r.on) throw new Error(`${id}: the 3D backdrop failed while measured`);
      if (tripped) {
        log(`  ${id}: the light-mode watch switched 3D off; switching it back on`);
        await page.evaluate(() => document.getElementById('gl3d').click());
        await b.frames(5);
      }
      scenes[id] = {
        calls: r.calls,
        triangles: r.triangles,
        points: r.points,
        frames: r.frames.length,
        frame: { median: pct(r.frames, 0.5), p95: pct(r.frames, 0.95) },
        glRender: { median: pct(r.glRender, 0.5), p95: pct(r.glRender, 0.95) },
        interval: { median: pct(r.raw, 0.5), p95: pct(r.raw, 0.95) },
        frameEMA: r.frameEMA,
        slowFrames: r.slowFrames,
        tripped,
        gpu: {
          submit: pct(r.submit, 0.5),
          drawn: pct(r.drawn, 0.5),
          wait: Math.max(0, pct(r.drawn, 0.5) - pct(r.submit, 0.5)),
        },
      };
      const s = scenes[id];
      log(`  ${id.padEnd(9)} ${String(s.calls).padStart(3)} calls ${String(s.triangles).padStart(6)} triangles  ` +
        `frame ${s.frame.median.toFixed(2)} / p95 ${s.frame.p95.toFixed(2)} ms (GL.render ${s.glRender.median.toFixed(2)})  ` +
        `interval ${s.interval.median.toFixed(1)} ms, smoothed ${s.frameEMA.toFixed(1)} ms  ` +
        `render+readback ${s.gpu.drawn.toFixed(2)} ms (submit ${s.gpu.submit.toFixed(2)})`);
    }

    // Graphics memory: the first visits above, then 50 switches through the scene bar.
    const mem = () =>
      page.evaluate(() => {
        const i = window.MH_PROBE.GL.E.R.info;
        return { geometries: i.memory.geometries, textures: i.memory.textures, programs: i.programs.length };
      });
    const first = {};
    for (const [id, short] of SPORT) {
      await pickScene(page, short);
      await b.frames(2);
      first[id] = await mem();
    }
    growth = { geometries: 0, textures: 0, programs: 0, switches: 50 };
    for (let k = 0; k < 50; k++) {
      const [id, short] = SPORT[k % SPORT.length];
      await pickScene(page, short);
      await b.frames(2);
      const now = await mem();
      for (const key of ['geometries', 'textures', 'programs']) {
        growth[key] = Math.max(growth[key], now[key] - first[id][key]);
      }
    }
    // Reference: the frame interval of the first scene with 3D switched off.
    await pickScene(page, SPORT[0][1]);
    await page.evaluate(() => document.getElementById('gl3d').click());
    off2D = await page.evaluate(
      (ms) =>
        new Promise((res) => {
          const ts = [];
          const end = performance.now() + ms;
          const f = (t) => {
            ts.push(t);
            if (performance.now() < end) requestAnimationFrame(f);
            else res(ts.slice(1).map((v, i) => v - ts[i]));
          };
          requestAnimationFrame(f);
        }),
      secs * 1000,
    );
    off2D = { median: pct(off2D, 0.5), p95: pct(off2D, 0.95) };
    log(`  3D off (archery, 2D backdrop): interval ${off2D.median.toFixed(1)} ms, p95 ${off2D.p95.toFixed(1)} ms`);
    const unexpected = b.unexpectedErrors(['vo.js']);
    if (unexpected.length) throw new Error(`page errors: ${JSON.stringify(unexpected)}`);
  } finally {
    await b.close();
  }
  return { scenes, growth, renderer, off2D };
}

/** The rows of make bench (section "Page"). */
export async function benchGl({ buildDir, quick, log, row, notes }) {
  const server = await startAssetServe(join(buildDir, 'asset-serve'), 0);
  let res;
  try {
    log(`# page: 3D backdrops, Chromium software WebGL at 1280 x 800 (${quick ? 2 : 6} s per scene)`);
    res = await measureGl({ url: server.url, secs: quick ? 2 : 6, log });
  } finally {
    await stop(server.child);
  }
  const f2 = (v) => `${v.toFixed(2)} ms`;
  for (const [id, s] of Object.entries(res.scenes)) {
    row('Page', `3D ${id}: draw calls / triangles per frame`, `${s.calls} / ${s.triangles}`,
      'target draw calls', `≤ ${DRAW_CALL_TARGET}`, `${(s.calls / DRAW_CALL_TARGET).toFixed(2)}×`);
    row('Page', `3D ${id}: frame script time with 3D on, median / p95`, `${f2(s.frame.median)} / ${f2(s.frame.p95)}`,
      '60 Hz frame budget', f2(BUDGET), `${(s.frame.median / BUDGET).toFixed(2)}×`);
    row('Page', `3D ${id}: render waited for with a 1-px readback (software GPU side)`, f2(s.gpu.drawn),
      'render call alone', f2(s.gpu.submit), `${(s.gpu.drawn / Math.max(0.01, s.gpu.submit)).toFixed(2)}×`);
    row('Page', `3D ${id}: frame interval, median / p95 (light-mode smoothed value at the end)`,
      `${s.interval.median.toFixed(1)} / ${s.interval.p95.toFixed(1)} ms (${s.frameEMA.toFixed(1)} ms${s.tripped ? ', tripped' : ''})`,
      'light-mode threshold', `${SLOW_EMA} ms`, `${(s.frameEMA / SLOW_EMA).toFixed(2)}×`);
  }
  const g = res.growth;
  row('Page', `3D: growth over ${g.switches} scene switches (geometries / textures / programs)`,
    `${g.geometries} / ${g.textures} / ${g.programs}`, 'target', '0 / 0 / 0', g.geometries + g.textures + g.programs === 0 ? 'met' : 'missed');
  row('Page', '3D off: frame interval of the archery scene with its 2D backdrop, median / p95',
    `${res.off2D.median.toFixed(1)} / ${res.off2D.p95.toFixed(1)} ms`, 'light-mode threshold', `${SLOW_EMA} ms`,
    `${(res.off2D.median / SLOW_EMA).toFixed(2)}×`);
  const slow = Object.entries(res.scenes).filter(([, s]) => s.tripped || s.frameEMA > SLOW_EMA).map(([id]) => id);
  notes.push(`3D backdrop figures: WebGL renderer "${res.renderer}"; the frame interval is the time between two frames of the loop as the browser schedules them, which is what the light-mode watch smooths (the loop caps each at 50 ms). ` +
    (slow.length ? `The smoothed frame time was above ${SLOW_EMA} ms in ${slow.join(', ')}: a session that stays there past the warm-up would switch to light mode.` : `The smoothed frame time stayed under ${SLOW_EMA} ms in every scene.`));
  return res;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--secs');
  const secs = i > 0 ? Number(process.argv[i + 1]) : 4;
  const server = await startServer();
  try {
    const res = await measureGl({ url: server.url, secs });
    console.log(JSON.stringify({ renderer: res.renderer, growth: res.growth, off2D: res.off2D }, null, 2));
  } finally {
    await server.close();
  }
}
