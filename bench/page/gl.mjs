// The 3D backdrops in headless Chromium at 1280 x 800 with software compositing and software WebGL
// (SwiftShader), as on a machine without a usable graphics card; each sport scene first on its
// scene card, then in a round, with the backdrop live:
// - draw calls and triangles of one frame (renderer.info),
// - the frame callback's script time with 3D on, and the part of it spent in GL.render,
// - the GPU-side cost as far as software WebGL shows it: one render of the scene followed by a
//   1-pixel readback, which waits until SwiftShader has drawn the frame, less the render call alone,
// - the frame interval the light-mode watch smooths, its smoothed value and whether it tripped,
//   on the card and in the round,
// - geometries, textures and shader programs after 50 more scene switches against the first visits.
//   node bench/page/gl.mjs [--secs N] [--args "chromium switches"]   (make bench runs it through bench/run.mjs)
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { launch, libLoaded, startServer } from '../../e2e/lib/index.js';
import { startAssetServe, stop } from '../../e2e/robust/proc.mjs';

const SPORT = [
  ['archery', 'Archery'],
  ['darts', 'Darts'],
  ['football', 'Penalty'],
  ['snow', 'Snow'],
  ['rocks', 'Quarry'],
  ['knives', 'Knives'],
];
// Software compositing, as Chromium runs without a usable graphics card, and SwiftShader for WebGL.
const GL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-compositing'];
const BUDGET = 1000 / 60;
const DRAW_CALL_TARGET = 40;
const SLOW_EMA = 34;
// The frame interval a card or a round with 3D on keeps to here, with the compositing on the CPU.
const INTERVAL_TARGET = 20;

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
export async function measureGl({ url, secs = 4, log = console.log, args = GL_ARGS }) {
  const b = await launch({ seed: 7, viewport: { width: 1280, height: 800 }, webgl: true, args });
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
    // three.js arrives after the page's first frames.
    await libLoaded(page);
    renderer = await page.evaluate(() => {
      const gl = window.MH_PROBE.GL.E.R.getContext();
      const d = gl.getExtension('WEBGL_debug_renderer_info');
      return d ? gl.getParameter(d.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });

    // Clears the samples, lets the loop run for `secs` and reads what it did.
    const phase = async () => {
      await page.evaluate(() => {
        window.MH_METER.samples.length = 0;
        window.MH_GLT.render.length = 0;
        window.MH_GLT.raw.length = 0;
        window.MH_GLT.last = null;
      });
      // The pointer moves to and fro over the upper field meanwhile: an untouched card rests
      // and draws nothing, which is not the frame rate a player watching it sees.
      const end = Date.now() + secs * 1000;
      for (let k = 0; Date.now() < end; k++) {
        await page.mouse.move(300 + (k % 2) * 600, 220 + (k % 3) * 20, { steps: 4 });
        await page.waitForTimeout(100);
      }
      return page.evaluate(() => {
        const { GL } = window.MH_PROBE.GL;
        const S = window.MH_PROBE.S;
        return {
          on: GL.on,
          use3D: S.use3D,
          scale: GL.scale(),
          lean: document.documentElement.classList.contains('no-blur'),
          frameEMA: S.frameEMA,
          slowFrames: S.slowFrames,
          frames: window.MH_METER.samples.splice(0).map((s) => s[0]),
          glRender: window.MH_GLT.render.splice(0),
          raw: window.MH_GLT.raw.splice(0),
        };
      });
    };
    // A phase's interval figures; a tripped watch is noted and 3D switched back on for the next.
    const intervals = async (id, what, r) => {
      const tripped = !r.use3D;
      if (!tripped && !r.on) throw new Error(`${id}: the 3D backdrop failed while measured ${what}`);
      if (tripped) {
        log(`  ${id}: the light-mode watch switched 3D off ${what}; switching it back on`);
        await page.evaluate(() => document.getElementById('gl3d').click());
        await b.frames(5);
      }
      return { median: pct(r.raw, 0.5), p95: pct(r.raw, 0.95), frameEMA: r.frameEMA, slowFrames: r.slowFrames, tripped,
        scale: r.scale, lean: r.lean };
    };

    for (const [id, short] of SPORT) {
      await pickScene(page, short);
      await b.frames(10);
      const live = await page.evaluate(() => window.MH_PROBE.GL.GL.on);
      if (!live) throw new Error(`${id}: the 3D backdrop did not come on (${await page.evaluate(() => String(window.MH_PROBE.GL.GL.err()))})`);
      // On the scene card (the full-window overlay with its backdrop blur over the live backdrop).
      const r = await phase();
      const info = await page.evaluate(() => {
        const { E } = window.MH_PROBE.GL;
        const i = E.R.info;
        const out = { calls: i.render.calls, triangles: i.render.triangles, points: i.render.points };
        // The GPU side: the render call alone, then the same render waited for with a readback.
        const gl = E.R.getContext();
        const px = new Uint8Array(4);
        const submit = [];
        const drawn = [];
        for (let k = 0; k < 25; k++) {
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
        out.antialias = gl.getContextAttributes().antialias;
        return out;
      });
      const card = await intervals(id, 'on the scene card', r);
      // In a round: the card gone, the play field and its HUD over the backdrop.
      await page.evaluate(() => document.getElementById('ovBtn').click());
      await b.frames(10);
      const inRound = await page.evaluate(() => window.MH_PROBE.S.running);
      if (!inRound) throw new Error(`${id}: the round did not start`);
      const round = await intervals(id, 'in a round', await phase());
      scenes[id] = {
        calls: info.calls,
        triangles: info.triangles,
        points: info.points,
        antialias: info.antialias,
        frames: r.frames.length,
        frame: { median: pct(r.frames, 0.5), p95: pct(r.frames, 0.95) },
        glRender: { median: pct(r.glRender, 0.5), p95: pct(r.glRender, 0.95) },
        interval: card,
        round,
        gpu: {
          submit: pct(info.submit, 0.5),
          drawn: pct(info.drawn, 0.5),
          wait: Math.max(0, pct(info.drawn, 0.5) - pct(info.submit, 0.5)),
        },
      };
      const s = scenes[id];
      log(`  ${id.padEnd(9)} ${String(s.calls).padStart(3)} calls ${String(s.triangles).padStart(6)} triangles  ` +
        `frame ${s.frame.median.toFixed(2)} / p95 ${s.frame.p95.toFixed(2)} ms (GL.render ${s.glRender.median.toFixed(2)})  ` +
        `render+readback ${s.gpu.drawn.toFixed(2)} ms (submit ${s.gpu.submit.toFixed(2)})  ` +
        `interval card ${card.median.toFixed(1)} ms at scale ${card.scale}${card.lean ? " no-blur" : ""}, smoothed ${card.frameEMA.toFixed(1)}; ` +
        `round ${round.median.toFixed(1)} ms at scale ${round.scale}, smoothed ${round.frameEMA.toFixed(1)}`);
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
    // Reference: the frame interval of the first scene with 3D switched off, on its card and in a round.
    const rafIntervals = () =>
      page.evaluate(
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
    await pickScene(page, SPORT[0][1]);
    await page.evaluate(() => document.getElementById('gl3d').click());
    const offCard = await rafIntervals();
    await page.evaluate(() => document.getElementById('ovBtn').click());
    const offRound = await rafIntervals();
    off2D = {
      card: { median: pct(offCard, 0.5), p95: pct(offCard, 0.95) },
      round: { median: pct(offRound, 0.5), p95: pct(offRound, 0.95) },
    };
    log(`  3D off (archery, 2D backdrop): interval on the card ${off2D.card.median.toFixed(1)} ms (p95 ${off2D.card.p95.toFixed(1)}), ` +
      `in a round ${off2D.round.median.toFixed(1)} ms (p95 ${off2D.round.p95.toFixed(1)})`);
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
  const ivl = (p) => `${p.median.toFixed(1)} / ${p.p95.toFixed(1)} ms (${p.scale}${p.lean ? ', no-blur look' : ''}; ${p.frameEMA.toFixed(1)} ms${p.tripped ? ', tripped' : ''})`;
  for (const [id, s] of Object.entries(res.scenes)) {
    row('Page', `3D ${id}: draw calls / triangles per frame`, `${s.calls} / ${s.triangles}`,
      'target draw calls', `≤ ${DRAW_CALL_TARGET}`, `${(s.calls / DRAW_CALL_TARGET).toFixed(2)}×`);
    row('Page', `3D ${id}: frame script time with 3D on, median / p95`, `${f2(s.frame.median)} / ${f2(s.frame.p95)}`,
      '60 Hz frame budget', f2(BUDGET), `${(s.frame.median / BUDGET).toFixed(2)}×`);
    row('Page', `3D ${id}: render waited for with a 1-px readback (software GPU side${s.antialias ? ', antialiased' : ''})`, f2(s.gpu.drawn),
      'render call alone', f2(s.gpu.submit), `${(s.gpu.drawn / Math.max(0.01, s.gpu.submit)).toFixed(2)}×`);
    for (const [p, what] of [[s.interval, 'on the scene card'], [s.round, 'in a round']]) {
      row('Page', `3D ${id}: frame interval ${what}, 3D on, median / p95 (resolution scale; light-mode smoothed value at the end)`,
        ivl(p), 'target with CPU compositing', `${INTERVAL_TARGET} ms`, `${(p.median / INTERVAL_TARGET).toFixed(2)}×`);
    }
  }
  const g = res.growth;
  row('Page', `3D: growth over ${g.switches} scene switches (geometries / textures / programs)`,
    `${g.geometries} / ${g.textures} / ${g.programs}`, 'target', '0 / 0 / 0', g.geometries + g.textures + g.programs === 0 ? 'met' : 'missed');
  for (const [k, what] of [['round', 'in a round'], ['card', 'on the scene card']]) {
    const o = res.off2D[k];
    row('Page', `3D off: frame interval of the archery scene with its 2D backdrop ${what}, median / p95`,
      `${o.median.toFixed(1)} / ${o.p95.toFixed(1)} ms`, 'light-mode threshold', `${SLOW_EMA} ms`,
      `${(o.median / SLOW_EMA).toFixed(2)}×`);
  }
  const slow = (k) => Object.entries(res.scenes).filter(([, s]) => s[k].tripped || s[k].frameEMA > SLOW_EMA).map(([id]) => id);
  const said = (ids, what) =>
    ids.length
      ? `${what} the smoothed frame time was above ${SLOW_EMA} ms in ${ids.join(', ')}: a session that stays there past the warm-up would switch to light mode.`
      : `${what} the smoothed frame time stayed under ${SLOW_EMA} ms in every scene.`;
  notes.push(`3D backdrop figures: Chromium with software compositing, as on a machine without a usable graphics card, and WebGL through "${res.renderer}"; ` +
    'the frame interval is the time between two frames of the loop as the browser schedules them, which is what the light-mode watch smooths (the loop caps each at 50 ms). ' +
    `${said(slow('round'), 'In a round')} ${said(slow('interval'), 'On the scene card (the pointer moving over the field, so it does not rest)')}`);
  return res;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--secs');
  const secs = i > 0 ? Number(process.argv[i + 1]) : 4;
  const a = process.argv.indexOf('--args');
  const args = a > 0 ? process.argv[a + 1].split(' ').filter(Boolean) : GL_ARGS;
  const server = await startServer();
  try {
    const res = await measureGl({ url: server.url, secs, args });
    console.log(JSON.stringify({ renderer: res.renderer, growth: res.growth, off2D: res.off2D }, null, 2));
  } finally {
    await server.close();
  }
}
