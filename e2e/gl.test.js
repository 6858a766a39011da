// The 3D backdrop engine in Chromium with software WebGL: every way it can fail falls back to the
// 2D backdrop with the console behaviour the game promises, switching scenes does not pile up
// graphics memory, the camera rig follows pointer, tilt, aim and hits, building it leaves the
// game's random draws alone, and a lost context gives way to the 2D backdrop until it returns.
// Its frame budget (dynamic resolution, the light-mode watch, the resting card) is tested in
// gl-budget.test.js.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { libLoaded, limit } from './lib/index.js';
import { SPORT, WARNING, glGames, look, pickScene } from './lib/gl.js';

const { withGame } = glGames();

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

describe('a lost WebGL context', () => {
  // Context events come as tasks of their own; frames stay in the test's hands meanwhile.
  const until = (page, fn) => page.waitForFunction(fn, null, { polling: 20, timeout: limit(10_000) });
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
