// The 3D backdrop within its frame budget, in Chromium with software WebGL and frames of chosen
// lengths: the resolution steps down under slow frames and back up under fast ones, the light-mode
// watch turns 3D off in a round on a machine still too slow at the lowest resolution (never on the
// card), and the card rests while nobody is at it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { glGames, look, pickScene } from './lib/gl.js';

const { withGame } = glGames();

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
