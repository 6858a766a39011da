// The 3D backdrop engine in Chromium with software WebGL: every way it can fail falls back to the
// 2D backdrop with the console behaviour the game promises, switching scenes does not pile up
// graphics memory, the camera rig follows pointer, tilt, aim and hits, and the light-mode watch
// turns 3D off on a slow machine.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, libLoaded, startServer } from './lib/index.js';

const GL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const SPORT = ['archery', 'darts', 'football', 'snow', 'rocks', 'knives'];
const WARNING = '3D backdrop unavailable, using the 2D backdrop:';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

// Animation frames that the test hands out itself, each `ms` after the one before, so that every
// step is exactly one run of the frame loop at a chosen frame time; unless `still`, a pointer moves
// over the page before each frame, as a player's would (the resting card's tests need both).
function manualFrames() {
  const q = [];
  window.requestAnimationFrame = (cb) => q.push(cb);
  let now = 1000;
  window.stepFrames = (n, ms, still) => {
    for (let i = 0; i < n; i++) {
      now += ms;
      if (!still) window.dispatchEvent(new Event('pointermove'));
      for (const cb of q.splice(0, q.length)) cb(now);
    }
  };
}

/**
 * A browser on the game with the probe, the 3D setting at its default and hand-stepped frames:
 * `b.step(n, ms = 1000 / 60)`. `init` scripts run before any page script, `route` blocks or
 * rewrites requests; `b.warnings` collects console warnings as they come. `lowRes`: the page draws
 * at half resolution, for the tests that read only state (not the drawing buffer's size, how fast
 * the first renders are, or the resolution steps, which start from the device pixel ratio).
 */
async function open({ init = [], route, viewport, deviceScaleFactor, lowRes = false, waitLib = true } = {}) {
  const b = await launch({
    seed: 5,
    webgl: true, args: GL_ARGS,
    ...(viewport ? { viewport } : {}),
    ...(deviceScaleFactor ? { deviceScaleFactor } : { lowRes }),
  });
  b.warnings = [];
  b.context.on('console', (m) => {
    if (m.type() === 'warning') b.warnings.push(m.text());
  });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.context.addInitScript(manualFrames);
  for (const s of init) await (Array.isArray(s) ? b.context.addInitScript(s[0], s[1]) : b.context.addInitScript(s));
  if (route) await b.context.route(route.url, route.handler);
  await b.goto(server.url);
  b.step = (n, ms = 1000 / 60, still = false) => b.page.evaluate(([k, t, q]) => window.stepFrames(k, t, q), [n, ms, still]);
  await b.step(3);
  // The page asks for three.js after its first frames; the 3D backdrop starts once it has run.
  if (waitLib) await libLoaded(b.page);
  return b;
}

async function withGame(opts, fn) {
  const b = await open(opts);
  try {
    await fn(b, b.page);
  } finally {
    await b.close();
  }
}

const IDS = [...SPORT, 'holi', 'chappal', 'tomato', 'eggs'];

/** Presses the scene's button in the scene bar; resolves to the scene now current. */
const pickScene = (page, id) =>
  page.evaluate((i) => {
    document.querySelectorAll('#scenes .scene')[i].click();
    return window.MH_PROBE.S.sc.id;
  }, IDS.indexOf(id));

/**
 * Steps one frame (or runs `step`) and tells what showed in it: the
 * engine's state, the backdrop canvas's computed display, and how often the scene's 2D backdrop
 * hook ran in that frame (its drawing is swapped for a counter for this).
 */
async function look(b, step = () => b.step(1)) {
  await b.page.evaluate(() => {
    const sc = window.MH_PROBE.S.sc;
    if (!sc.bgSpy) {
      sc.bgSpy = true;
      sc.bg = () => {
        window.bgCalls += 1;
      };
    }
    window.bgCalls = 0;
  });
  await step();
  return b.page.evaluate(() => {
    const { GL, E } = window.MH_PROBE.GL;
    const e = GL.err();
    return {
      on: GL.on,
      err: e ? String(e.message || e) : null,
      display: getComputedStyle(E.glc).display,
      bg2D: window.bgCalls,
      use3D: window.MH_PROBE.S.use3D,
    };
  });
}

describe('three.js, loaded by the page after its first frames', () => {
  test('the 2D backdrop draws while it loads, 3D follows, and its start-up never draws on the game\'s generator', async () => {
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    const route = {
      url: '**/three.min.js',
      handler: async (r) => {
        await held;
        await r.continue();
      },
    };
    // The page's Math.random (seeded), counting the draws taken while the library's own script runs.
    const count = () => {
      const seeded = Math.random;
      window.libDraws = 0;
      window.pageRandom = function random() {
        const s = document.currentScript;
        if (s && /three\.min\.js$/.test(s.src)) window.libDraws += 1;
        return seeded();
      };
      Math.random = window.pageRandom;
    };
    await withGame({ lowRes: true, route, init: [count], waitLib: false }, async (b, page) => {
      assert.equal(await page.evaluate(() => window.MH_PROBE.GL.E.lib), 'loading');
      for (let k = 0; k < 3; k++) {
        assert.deepEqual(await look(b), { on: false, err: null, display: 'none', bg2D: 1, use3D: true }, `frame ${k} while it loads`);
      }
      // 3D switched off and on again meanwhile: the choice stands, and is kept.
      const toggle = () => page.evaluate(() => {
        document.getElementById('gl3d').click();
        return [document.getElementById('gl3d').textContent, localStorage.getItem('zt_3d')];
      });
      assert.deepEqual(await toggle(), ['3D backdrop: Off', '0']);
      assert.deepEqual(await toggle(), ['3D backdrop: On', '1']);
      release();
      await libLoaded(page);
      await b.step(2);
      assert.equal((await look(b)).on, true, '3D once it has run');
      assert.deepEqual(await page.evaluate(() => [typeof THREE, window.libDraws, Math.random === window.pageRandom]), ['object', 0, true]);
      assert.deepEqual(b.warnings, []);
    });
  });
});

describe('fallbacks to the 2D backdrop', () => {
  test('without three.js the game runs on 2D backdrops and says nothing', async () => {
    const route = { url: '**/three.min.js', handler: (r) => r.fulfill({ status: 404, body: '' }) };
    await withGame({ lowRes: true, route }, async (b, page) => {
      assert.equal(await page.evaluate(() => typeof window.THREE), 'undefined');
      for (const id of ['archery', 'holi', 'snow']) {
        await pickScene(page, id);
        await b.step(2);
        assert.deepEqual(await look(b), { on: false, err: null, display: 'none', bg2D: 1, use3D: true }, id);
      }
      assert.equal(await page.evaluate(() => window.MH_PROBE.GL.GL.set('snow')), false);
      // Asking for 3D again falls back to off and saves that.
      await page.evaluate(() => document.getElementById('gl3d').click());
      await page.evaluate(() => document.getElementById('gl3d').click());
      assert.deepEqual(
        await page.evaluate(() => [document.getElementById('gl3d').textContent, localStorage.getItem('zt_3d')]),
        ['3D backdrop: Off', '0'],
      );
      assert.deepEqual(b.warnings, []);
      assert.deepEqual(b.unexpectedErrors(['vo.js', 'three.min.js']), []);
    });
  });

  test('with WebGL refused, each change to a sport scene warns once and shows 2D', async () => {
    const refuse = () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/i.test(kind) ? null : get.call(this, kind, ...rest);
      };
    };
    await withGame({ lowRes: true, init: [refuse] }, async (b, page) => {
      assert.equal(b.warnings.length, 1, 'the first scene at start-up');
      assert.ok(b.warnings[0].startsWith(WARNING), b.warnings[0]);
      for (const [id, total] of [['darts', 2], ['holi', 2], ['tomato', 2], ['knives', 3]]) {
        await pickScene(page, id);
        await b.step(2);
        assert.equal(b.warnings.length, total, `after ${id}`);
        const seen = await look(b);
        assert.equal(seen.on, false);
        assert.equal(seen.display, 'none');
        assert.equal(seen.bg2D, 1, id);
        assert.match(seen.err, /WebGL/);
      }
      assert.deepEqual(b.unexpectedErrors(['vo.js']), [], 'no error from the 3D library itself');
    });
  });

  test('a builder that throws: warning, 2D backdrop, and the other scenes still build', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      await page.evaluate(() => {
        window.MH_PROBE.GL.B.darts = () => {
          throw new Error('darts fell over');
        };
      });
      await pickScene(page, 'darts');
      await b.step(2);
      assert.deepEqual(await look(b), { on: false, err: 'darts fell over', display: 'none', bg2D: 1, use3D: true });
      assert.equal(b.warnings.length, 1, b.warnings.join('\n'));
      assert.ok(b.warnings[0].startsWith(WARNING) && b.warnings[0].includes('darts fell over'), b.warnings[0]);
      await pickScene(page, 'rocks');
      await b.step(2);
      const seen = await look(b);
      assert.equal(seen.on, true);
      assert.equal(seen.display, 'block');
      assert.equal(seen.bg2D, 0, 'the game canvas is cleared over the 3D backdrop');
      assert.equal(b.warnings.length, 1, b.warnings.join('\n'));
      // No builder at all for a festive id.
      assert.deepEqual(
        await page.evaluate(() => {
          const { GL } = window.MH_PROBE.GL;
          return [GL.set('holi'), GL.err().message, GL.on];
        }),
        [false, 'no 3d scene for holi', false],
      );
    });
  });

  test('a frame that throws: 2D in that very frame, silent, and the scene builds again later', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      assert.equal((await look(b)).bg2D, 0);
      await page.evaluate(() => {
        const { E } = window.MH_PROBE.GL;
        E.cur.up = () => {
          throw new Error('frame broke');
        };
      });
      await b.step(1);
      assert.deepEqual(await look(b), { on: false, err: 'frame broke', display: 'none', bg2D: 1, use3D: true });
      await b.step(5);
      assert.equal((await look(b)).on, false, 'no retry until the next switch');
      await pickScene(page, 'snow');
      await pickScene(page, 'archery');
      await b.step(2);
      const seen = await look(b);
      assert.equal(seen.on, true);
      assert.equal(seen.bg2D, 0);
      assert.deepEqual(b.warnings, []);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('a hit reaction that throws is recorded and the scene keeps running', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      const got = await page.evaluate(() => {
        const { GL, E } = window.MH_PROBE.GL;
        E.cur.hit = () => {
          throw new Error('hit broke');
        };
        GL.hit(1);
        return [GL.on, GL.err().message];
      });
      assert.deepEqual(got, [true, 'hit broke']);
      await b.step(2);
      assert.equal((await look(b)).on, true);
    });
  });
});

describe('graphics memory over scene switches', () => {
  test('fifty switches after the first visits add no geometry, texture or program', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      const visit = async (id) => {
        await pickScene(page, id);
        await b.step(2);
        return page.evaluate(() => {
          const { E, GL } = window.MH_PROBE.GL;
          const i = E.R.info;
          return { on: GL.on, geometries: i.memory.geometries, textures: i.memory.textures, programs: i.programs.length };
        });
      };
      const first = {};
      for (const id of SPORT) first[id] = await visit(id);
      const texturesAll = first[SPORT[SPORT.length - 1]].textures;
      // Festive scenes between them switch 3D off, which disposes as well.
      const order = [...SPORT, 'holi', ...SPORT.slice().reverse(), 'eggs'];
      for (let k = 0; k < 50; k++) {
        const id = order[k % order.length];
        const now = await visit(id);
        if (!SPORT.includes(id)) {
          assert.equal(now.on, false);
          continue;
        }
        assert.equal(now.on, true, id);
        assert.equal(now.geometries, first[id].geometries, `${id} geometries at switch ${k}`);
        assert.equal(now.programs, first[id].programs, `${id} programs at switch ${k}`);
        assert.equal(now.textures, texturesAll, `${id} textures at switch ${k}`);
      }
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('a scene that comes back gets the very textures of its first visit', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      const maps = () =>
        page.evaluate(() => {
          const { E, B } = window.MH_PROBE.GL;
          const got = [];
          E.scene.traverse((o) => {
            const m = o.material;
            if (m && m.map) got.push(m.map.uuid);
          });
          return [...new Set(got)].sort();
        });
      await pickScene(page, 'knives');
      await b.step(1);
      const before = await maps();
      assert.ok(before.length >= 3, 'the cabin wears several textures');
      await pickScene(page, 'darts');
      await pickScene(page, 'knives');
      await b.step(1);
      assert.deepEqual(await maps(), before);
    });
  });
});

describe('texture cache', () => {
  test('all scenes together use every cached texture, and the board keeps its slogans apart', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      for (const id of SPORT) {
        await pickScene(page, id);
        await b.step(1);
      }
      const got = await page.evaluate(() => {
        const { TX } = window.MH_PROBE.GL;
        const c = TX.get('board').image;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        // Per segment: pixels away from the ground colour in the 18 px after its divider (where
        // the slogan before it would spill over) and in the slogan's own span.
        const inked = (x0, x1) => {
          let n = 0;
          for (let y = 0; y < c.height; y++) {
            for (let x = x0; x < x1; x++) {
              const i = 4 * (y * c.width + x);
              if (Math.abs(d[i] - 0x0a) + Math.abs(d[i + 1] - 0x10) + Math.abs(d[i + 2] - 0x20) > 24) n++;
            }
          }
          return n;
        };
        const segs = [0, 1, 2, 3].map((k) => ({ margin: inked(256 * k + 2, 256 * k + 18), text: inked(256 * k + 20, 256 * k + 236) }));
        return { keys: [...TX.keys()].sort(), size: [c.width, c.height], segs };
      });
      for (const key of ['glow', 'puff', 'ray', 'wood', 'parq', 'log', 'stone', 'rug', 'neon', 'board', 'aurora', 'pitch', 'night']) {
        assert.ok(got.keys.includes(key), `${key} in ${got.keys}`);
      }
      assert.deepEqual(got.size, [1024, 64]);
      for (const [k, s] of got.segs.entries()) {
        assert.equal(s.margin, 0, `segment ${k}: nothing printed over its start`);
        assert.ok(s.text > 500, `segment ${k} carries its slogan (${s.text} px)`);
      }
    });
  });
});

describe('camera rig', () => {
  /** Steps n frames and reads the camera against its rig base. */
  const cam = async (b, n = 1) => {
    await b.step(n);
    return b.page.evaluate(() => {
      const { E } = window.MH_PROBE.GL;
      const c = E.cam;
      return { dx: c.position.x - c._b.x, dy: c.position.y - c._b.y, fov: c.fov, base: E.baseFov, par: c._par };
    });
  };
  const near = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} vs ${b}`);

  test('pointer parallax and aim zoom glide as promised, scaled down on the football pitch', async () => {
    // A small window keeps software rendering quick; the rig does not depend on the size.
    await withGame({ lowRes: true, viewport: { width: 800, height: 500 } }, async (b, page) => {
      const dtf = 1000 / 60 / 16.67;
      const glide = (rate, n) => 1 - Math.pow(1 - rate * dtf, n); // share of a gap covered in n frames
      const ptr = (fx, fy) => page.evaluate(([x, y]) => {
        const S = window.MH_PROBE.S;
        window.MH_PROBE.GL.GL.ptr(x * S.W, y * S.H);
      }, [fx, fy]);
      for (const [id, par] of [['archery', 1], ['football', 0.2]]) {
        await pickScene(page, id);
        await page.evaluate(() => Object.assign(window.MH_PROBE.GL.E.tl, { x: 0, y: 0 }));
        // Pointer at the right edge, vertically centred: the camera heads 2.4 x par to the right.
        await ptr(1, 0.5);
        let c = await cam(b, 40);
        assert.equal(c.par, par);
        near(c.dx, 2.4 * par * glide(0.06, 40), 1e-4, `${id} right edge`);
        near(c.dy, 0, 1e-9, `${id} centre height`);
        c = await cam(b, 160);
        near(c.dx, 2.4 * par, 2e-4, `${id} right edge, settled`);
        // Bottom edge, centred across: 1 x par lower.
        await ptr(0.5, 1);
        c = await cam(b, 200);
        near(c.dx, 0, 2e-4, `${id} centred`);
        near(c.dy, -1 * par, 2e-4, `${id} bottom edge`);
        // Aiming narrows the view by 5 x par degrees, a tenth of the gap per frame unit.
        near(c.fov, c.base, 1e-3, `${id} fov at rest`);
        await page.evaluate(() => window.MH_PROBE.GL.GL.aiming(true));
        c = await cam(b, 1);
        near(c.fov, c.base - 5 * par * glide(0.1, 1), 1e-3, `${id} first aiming frame`);
        c = await cam(b, 9);
        near(c.fov, c.base - 5 * par * glide(0.1, 10), 1e-3, `${id} ten aiming frames`);
        c = await cam(b, 90);
        near(c.fov, c.base - 5 * par, 1e-3, `${id} aiming`);
        await page.evaluate(() => window.MH_PROBE.GL.GL.aiming(false));
        c = await cam(b, 100);
        near(c.fov, c.base, 1e-3, `${id} released`);
      }
    });
  });

  test('hits set the envelopes with the shake capped at 1.4, whether or not 3D is live', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      const ev = (s, scene) =>
        page.evaluate(
          ([str, sc]) => {
            const { GL, E } = window.MH_PROBE.GL;
            if (sc === 'off') GL.off();
            GL.hit(str);
            return [E.ev.hit, Math.round(E.ev.shake * 1000) / 1000, GL.err()];
          },
          [s, scene],
        );
      assert.deepEqual(await ev(1.6), [1, 0.96, null]);
      assert.deepEqual(await ev(0.8), [1, 0.48, null]);
      assert.deepEqual(await ev(3), [1, 1.4, null]);
      assert.deepEqual(await ev(1.2, 'off'), [1, 0.72, null]);
      assert.equal((await look(b)).bg2D, 1);
    });
  });

  test('device tilt: 45 degrees front to back is neutral, 30 degrees sideways is full parallax', async () => {
    await withGame({ lowRes: true }, async (b, page) => {
      const P = (gx, by) =>
        page.evaluate(([g, t]) => {
          const { GL, E } = window.MH_PROBE.GL;
          GL.tilt(g, t);
          return [E.P.x, E.P.y];
        }, [gx, by]);
      assert.deepEqual(await P(0, 45), [0, 0]);
      assert.deepEqual(await P(30, 45), [1, 0]);
      assert.deepEqual(await P(-50, 90), [-1, 1]);
      assert.deepEqual(await P(15, 30), [0.5, -0.5]);
    });
  });

  test('field of view by window shape, and the backdrop pixel ratio capped at 1.5', async () => {
    await withGame({ viewport: { width: 600, height: 800 }, deviceScaleFactor: 2 }, async (b, page) => {
      const read = () =>
        page.evaluate(() => {
          const { E } = window.MH_PROBE.GL;
          const S = window.MH_PROBE.S;
          return { base: E.baseFov, fov: E.cam.fov, ratio: E.R.getPixelRatio(), gl: E.glc.width, game: S.cv.width };
        });
      let r = await read();
      assert.equal(r.base, 70, '600 / 800 is below 0.8');
      assert.deepEqual([r.ratio, r.gl, r.game], [1.5, 900, 1200]);
      await page.setViewportSize({ width: 640, height: 800 });
      await page.waitForFunction(() => window.MH_PROBE.S.W === 640, null, { polling: 20 });
      r = await read();
      assert.equal(r.base, 55, 'exactly 0.8');
      assert.equal(r.fov, 55, 'snapped at the resize');
      await page.setViewportSize({ width: 500, height: 900 });
      await page.waitForFunction(() => window.MH_PROBE.S.W === 500, null, { polling: 20 });
      assert.equal((await read()).fov, 70);
    });
  });

  test('antialiasing and the start resolution follow the measured first renders, not the renderer\'s name', async () => {
    // SwiftShader here costs far more than a frame's budget at full resolution, whatever name the
    // page is shown: a graphics card's, or none (as WebKit hides it). So no multisampling, and the
    // backdrop starts below its top resolution.
    const naming = (n) => {
      for (const P of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
        const get = P.getParameter;
        P.getParameter = function (p) {
          return p === 0x9246 && n !== null ? n : get.call(this, p);
        };
        if (n === '') {
          const ext = P.getExtension;
          P.getExtension = function (x) {
            return x === 'WEBGL_debug_renderer_info' ? null : ext.call(this, x);
          };
        }
      }
    };
    for (const [what, name] of [
      ['SwiftShader as it is', null],
      ['a graphics card\'s name', 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)'],
      ['a hidden name', ''],
    ]) {
      await withGame({ init: [[naming, name]] }, async (b, page) => {
        await b.step(8);
        const got = await page.evaluate(() => {
          const { E, GL } = window.MH_PROBE.GL;
          return { done: E.probe.done, aa: E.R.getContext().getContextAttributes().antialias, ratio: GL.scale(), buf: E.glc.width };
        });
        // How far below the top it starts depends on the machine's speed; never at the top here.
        assert.deepEqual({ done: got.done, aa: got.aa, buf: got.buf }, { done: true, aa: false, buf: Math.round(1280 * got.ratio) }, what);
        assert.ok(got.ratio < 1, `${what}: starts at ${got.ratio}`);
      });
    }
  });
});

describe('dynamic resolution', () => {
  /** Puts the controller on its top step, past the start measurement. */
  const fromTop = (page) =>
    page.evaluate(() => {
      const { E, GL } = window.MH_PROBE.GL;
      E.probe.done = true;
      E.dyn.i = E.dyn.steps.length - 1;
      GL.resize();
    });
  const read = (page) =>
    page.evaluate(() => {
      const { E, GL } = window.MH_PROBE.GL;
      // The backdrop still draws: the last frame's draw calls.
      return { ratio: GL.scale(), floor: GL.atFloor(), on: GL.on, calls: E.R.info.render.calls, buf: E.glc.width };
    });

  test('40 ms frames step the resolution down to the floor while the backdrop keeps drawing', async () => {
    await withGame({}, async (b, page) => {
      await fromTop(page);
      const seen = [];
      for (let k = 0; k < 40; k++) {
        await b.step(10, 40);
        seen.push((await read(page)).ratio);
      }
      const steps = [...new Set(seen)];
      assert.ok(steps.length >= 4, `several steps on the way down: ${steps}`);
      assert.deepEqual(steps, [...steps].sort((x, y) => y - x), `only down: ${steps}`);
      const r = await read(page);
      assert.equal(r.floor, true, `at ${r.ratio}`);
      assert.equal(r.on, true);
      assert.equal(r.buf, Math.round(1280 * 0.35));
      assert.ok(r.calls > 0, 'the last frame drew the scene');
      const seen2D = await look(b, () => b.step(1, 40));
      assert.deepEqual([seen2D.on, seen2D.bg2D, seen2D.display], [true, 0, 'block']);
    });
  });

  test('still too slow at the lowest resolution, a scene with terrain is built again coarser, and so are the next', async () => {
    await withGame({}, async (b, page) => {
      await pickScene(page, 'archery');
      await page.evaluate(() => {
        const { E, GL } = window.MH_PROBE.GL;
        E.probe.done = true;
        E.dyn.i = 0;
        GL.resize();
      });
      const look3D = () =>
        page.evaluate(() => {
          const { E, GL } = window.MH_PROBE.GL;
          return { detail: E.detail, floor: GL.atFloor(), on: GL.on, tris: E.R.info.render.triangles };
        });
      await b.step(10, 40);
      const fine = await look3D();
      assert.deepEqual([fine.detail, fine.floor, fine.on], [1, false, true], 'not yet settled at the lowest step');
      await b.step(30, 40);
      const coarse = await look3D();
      assert.deepEqual([coarse.detail, coarse.floor, coarse.on], [0.5, true, true]);
      assert.ok(coarse.tris < 0.6 * fine.tris, `${fine.tris} triangles a frame, then ${coarse.tris}`);
      await pickScene(page, 'snow');
      await b.step(3);
      assert.equal((await look3D()).detail, 0.5);
    });
  });

  test('fast frames step it back up, one settled step at a time', async () => {
    await withGame({}, async (b, page) => {
      await page.evaluate(() => {
        const { E, GL } = window.MH_PROBE.GL;
        E.probe.done = true;
        E.dyn.i = 0;
        GL.resize();
      });
      assert.equal((await read(page)).ratio, 0.35);
      const seen = [];
      for (let k = 0; k < 12; k++) {
        await b.step(60);
        seen.push((await read(page)).ratio);
      }
      assert.ok(seen[seen.length - 1] >= 1, `up to ${seen[seen.length - 1]}`);
      assert.deepEqual(seen, [...seen].sort((x, y) => x - y), `only up: ${seen}`);
    });
  });
});

describe('randomness', () => {
  test('building and drawing 3D scenes leaves the game\'s seeded draws alone', async () => {
    // The same seeded session twice, 3D on and off: the winds drawn at each scene change (and
    // the wander of each throw's wind) come out the same.
    const seen = {};
    for (const on of [true, false]) {
      await withGame({ lowRes: true, init: on ? [] : [() => localStorage.setItem('zt_3d', '0')] }, async (b, page) => {
        assert.equal(await page.evaluate(() => window.MH_PROBE.GL.GL.on), on);
        const winds = [];
        for (const id of ['archery', 'rocks', 'snow', 'archery', 'football', 'archery']) {
          await pickScene(page, id);
          await b.step(30);
          await page.evaluate(() => window.MH_PROBE.GL.GL.hit(1.6));
          await b.step(30);
          winds.push(await page.evaluate(() => window.MH_PROBE.S.wind));
        }
        seen[on] = winds;
      });
    }
    assert.ok(seen.true.some((w) => w !== 0), 'the windy scenes drew winds');
    assert.deepEqual(seen.true, seen.false);
  });
});

describe('light-mode watch', () => {
  const state = (page) =>
    page.evaluate(() => {
      const S = window.MH_PROBE.S;
      return {
        use3D: S.use3D,
        on: window.MH_PROBE.GL.GL.on,
        saved: localStorage.getItem('zt_3d'),
        label: document.getElementById('gl3d').textContent,
        popup: S.pops.some((p) => p.text === 'Light mode on for smoother play'),
      };
    });

  /** Past the start measurement, with the resolution controller on step `i` (-1: the top). */
  const atStep = (page, i) =>
    page.evaluate((k) => {
      const { E, GL } = window.MH_PROBE.GL;
      E.probe.done = true;
      E.dyn.i = k < 0 ? E.dyn.steps.length - 1 : k;
      GL.resize();
    }, i);
  const startRound = (page) => page.evaluate(() => document.getElementById('ovBtn').click());
  const floor = (page) => page.evaluate(() => window.MH_PROBE.GL.GL.atFloor());

  test('in a round, 40 ms frames take the resolution down first; at its lowest, 120 more slow frames switch 3D off and save "0"', async () => {
    // This used to trip on the card after the warm-up and 120 slow frames; now the lowest
    // resolution is tried first, and the frames are counted only in a round.
    await withGame({}, async (b, page) => {
      await pickScene(page, 'archery'); // the warm-up starts over at a scene change
      await atStep(page, -1);
      await startRound(page);
      let k = 0;
      while (!(await floor(page))) {
        await b.step(1, 40);
        assert.ok(++k < 400, 'the lowest step reached');
        assert.equal((await state(page)).on, true, `3D still on at frame ${k}, above the lowest step`);
      }
      assert.ok(k > 90, `several settled steps down first (${k} frames)`);
      await b.step(119, 40);
      assert.deepEqual(await state(page), { use3D: true, on: true, saved: null, label: '3D backdrop: On', popup: false });
      await b.step(1, 40);
      assert.deepEqual(await state(page), { use3D: false, on: false, saved: '0', label: '3D backdrop: Off', popup: true });
      const seen = await look(b, () => b.step(1, 40));
      assert.deepEqual([seen.on, seen.bg2D, seen.display], [false, 1, 'none']);
    });
  });

  test('on the scene card, slow frames never trip it: the backdrop goes on at its lowest resolution', async () => {
    await withGame({}, async (b, page) => {
      await atStep(page, -1);
      await b.step(1500, 45);
      assert.equal(await floor(page), true);
      assert.deepEqual(await state(page), { use3D: true, on: true, saved: null, label: '3D backdrop: On', popup: false });
      assert.equal((await look(b, () => b.step(1, 45))).bg2D, 0);
    });
  });

  test('30 ms frames, and slow spells broken by a scene change, never trip it in a round', async () => {
    await withGame({}, async (b, page) => {
      await atStep(page, 0);
      await startRound(page);
      await b.step(600, 30);
      assert.equal((await state(page)).on, true);
      // Each spell is 90 warm-up frames plus 110 slow ones, under the 121 that trip the watch.
      for (let k = 0; k < 3; k++) {
        await pickScene(page, k % 2 ? 'archery' : 'rocks');
        await atStep(page, 0);
        await startRound(page);
        await b.step(200, 45);
      }
      assert.deepEqual(await state(page), { use3D: true, on: true, saved: null, label: '3D backdrop: On', popup: false });
    });
  });
});

describe('a lost WebGL context', () => {
  // Context events come as tasks of their own; frames stay in the test's hands meanwhile.
  const until = (page, fn) => page.waitForFunction(fn, null, { polling: 20, timeout: 10_000 });
  // The renderer's context and its WEBGL_lose_context handle, kept on the window for the steps.
  const lose = (page) =>
    page.evaluate(() => {
      const gl = window.MH_PROBE.GL.E.R.getContext();
      window.glLoss = gl.getExtension('WEBGL_lose_context');
      window.glLoss.loseContext();
    });
  // Resolves once the page's own handlers have seen the context come back.
  const restore = async (page) => {
    await page.evaluate(() => {
      window.glRestored = false;
      const done = () => (window.glRestored = true);
      window.MH_PROBE.GL.E.glc.addEventListener('webglcontextrestored', done, { once: true });
      window.glLoss.restoreContext();
    });
    await until(page, () => window.glRestored);
  };
  const lost = () => window.MH_PROBE.GL.E.R.getContext().isContextLost() && !window.MH_PROBE.GL.GL.on;
  const round = (page) => page.evaluate(() => ({ running: window.MH_PROBE.S.running, left: window.MH_PROBE.S.timeLeft }));
  const drawCalls = (page) => page.evaluate(() => window.MH_PROBE.GL.E.R.info.render.calls);

  test('lost mid-round: the 2D backdrop in the next frame with one warning; restored: the scene is back', async () => {
    await withGame({}, async (b, page) => {
      await page.click('#ovBtn');
      await b.step(3);
      assert.equal((await look(b)).on, true);
      assert.ok((await drawCalls(page)) > 0);

      await lose(page);
      await until(page, lost);
      assert.deepEqual(await look(b), { on: false, err: 'WebGL context lost', display: 'none', bg2D: 1, use3D: true });
      assert.equal(b.warnings.length, 1, b.warnings.join(' | '));
      assert.ok(b.warnings[0].startsWith(WARNING) && /context lost/.test(b.warnings[0]), b.warnings[0]);
      const mid = await round(page);
      await b.step(30);
      const later = await round(page);
      assert.ok(later.running && later.left < mid.left, 'the round goes on');
      assert.equal((await look(b)).bg2D, 1, 'still the 2D backdrop');

      await restore(page);
      await b.step(1);
      assert.deepEqual(await look(b), { on: true, err: 'WebGL context lost', display: 'block', bg2D: 0, use3D: true });
      assert.ok((await drawCalls(page)) > 0, 'the rebuilt scene draws');
      assert.equal((await round(page)).running, true, 'the same round');
      assert.equal(b.warnings.length, 1, b.warnings.slice(1, 4).join(' | '));
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('a scene change while the context is lost shows 2D; the restored context builds the scene now chosen', async () => {
    await withGame({}, async (b, page) => {
      await lose(page);
      await until(page, lost);
      await pickScene(page, 'snow');
      await b.step(1);
      assert.deepEqual(await look(b), { on: false, err: 'WebGL context lost', display: 'none', bg2D: 1, use3D: true });
      assert.equal(b.warnings.length, 2, 'the loss, then the scene change');
      await pickScene(page, 'holi');
      await pickScene(page, 'rocks');
      await restore(page);
      await b.step(1);
      const seen = await look(b);
      assert.deepEqual([seen.on, seen.display, seen.bg2D], [true, 'block', 0]);
      assert.equal(await page.evaluate(() => window.MH_PROBE.S.sc.id), 'rocks');
      assert.ok((await drawCalls(page)) > 0);

      // With the 3D setting off the restored context builds nothing.
      await lose(page);
      await until(page, lost);
      await page.evaluate(() => document.getElementById('gl3d').click());
      await restore(page);
      await b.step(2);
      assert.deepEqual(await look(b), { on: false, err: 'WebGL context lost', display: 'none', bg2D: 1, use3D: false });
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });
});

describe('the resting card', () => {
  // What the frame loop drew: three.js's count of rendered frames and the round clock.
  const drawn = (page) =>
    page.evaluate(() => ({ frames: window.MH_PROBE.GL.E.R.info.render.frame, left: window.MH_PROBE.S.timeLeft }));

  const restful = () => {
    delete window.MH_AWAKE;
  };

  test('with nobody at the card for four seconds the frame keeps its last picture; a pointer wakes it', async () => {
    await withGame({ init: [restful] }, async (b, page) => {
      await b.step(60, 1000 / 60, true);
      const a = await drawn(page);
      await b.step(200, 1000 / 60, true); // past four seconds without input
      const c = await drawn(page);
      assert.ok(c.frames > a.frames, 'still drawing before the rest begins');
      await b.step(120, 1000 / 60, true);
      const d = await drawn(page);
      assert.equal(d.frames, c.frames, 'no frame drawn while resting');
      await b.step(5); // the pointer moves
      const e = await drawn(page);
      assert.equal(e.frames, d.frames + 5, 'every frame drawn again');
      const seen = await look(b);
      assert.deepEqual([seen.on, seen.bg2D, seen.display], [true, 0, 'block']);
    });
  });

  test('a running round never rests, with or without input', async () => {
    await withGame({ init: [restful] }, async (b, page) => {
      await page.evaluate(() => document.getElementById('ovBtn').click());
      const a = await drawn(page);
      await b.step(400, 1000 / 60, true);
      const c = await drawn(page);
      assert.equal(c.frames, a.frames + 400);
      assert.ok(a.left - c.left > 6, `the round clock ran (${a.left} -> ${c.left})`);
    });
  });
});
