// The six 3D backdrops in Chromium with software WebGL: each builds, draws and reacts to hits
// within the draw-call budget, each looks as its reference image at a fixed moment with seeded
// randomness, the scene reactions the player sees (snow flurry, swinging lamps, rock dust) behave,
// and the stadium's painted goal line lies under the 2D goal whatever the window's shape.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, libLoaded, matchReference, startServer } from './lib/index.js';
import { GL_ARGS, SPORT, pickScene } from './lib/gl.js';
// The moment the reference images show: frames of 1000/60 ms on the fake clock after the scene
// is chosen, then one more frame drawn at this timestamp.
const SETTLE_FRAMES = 90;
const SHOT_T = 10_000;

const BIG = { width: 1280, height: 800 };
const MID = { width: 800, height: 500 };
const SMALL = { width: 640, height: 400 };

// One browser for the whole file; every test starts from a fresh load of the page. The tests that
// read state (draw calls, positions, the camera) draw at half resolution (lowRes), a quarter of
// the software rendering; the reference images are taken in a context of their own at full
// resolution.
let server;
let b;
async function open(opts = {}) {
  const br = await launch({ seed: 11, clock: true, viewport: BIG, webgl: true, args: GL_ARGS, ...opts });
  await br.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  return br;
}
before(async () => {
  server = await startServer();
  b = await open({ lowRes: true });
});
after(async () => {
  await b?.close();
  await server?.close();
});

/**
 * The game freshly loaded in a window of `viewport`, three frames in. With `own3D` false the saved
 * 3D setting is off, so the page draws no 3D frame by itself: the backdrop's own random stream
 * then stands where start-up left it whenever a test builds a scene and steps it frame by frame,
 * and what that scene shows no longer hangs on how many frames the page drew while it loaded.
 */
async function fresh(viewport = BIG, own3D = true, br = b) {
  await br.page.setViewportSize(viewport);
  // The setting is written from the page the last test left (of the same origin), so only the
  // first test of a context loads the page twice.
  if (!br.page.url().startsWith(server.url)) await br.goto(server.url);
  await br.page.evaluate((v) => localStorage.setItem('zt_3d', v), own3D ? '1' : '0');
  await br.goto(server.url);
  await br.frames(3);
  // The page asks for three.js after its first frames; the 3D backdrop starts once it has run.
  await libLoaded(br.page);
  return br.page;
}

/** The engine's state and the last frame's renderer figures. */
const stats = (page) =>
  page.evaluate(() => {
    const { GL, E } = window.MH_PROBE.GL;
    const e = GL.err();
    return {
      on: GL.on,
      err: e ? String(e.stack || e) : null,
      calls: E.R.info.render.calls,
      triangles: E.R.info.render.triangles,
      display: E.glc.style.display,
    };
  });

/** Draw calls of each of n frames, the most taken. */
async function maxCalls(n) {
  let most = 0;
  for (let i = 0; i < n; i++) {
    await b.frames(1);
    most = Math.max(most, (await stats(b.page)).calls);
  }
  return most;
}

describe('every scene builds, draws and reacts to hits', () => {
  for (const id of SPORT) {
    test(id, async (t) => {
      const page = await fresh(MID);
      assert.equal(await pickScene(page, id), id);
      await b.frames(10);
      const s = await stats(page);
      assert.deepEqual({ on: s.on, err: s.err, display: s.display }, { on: true, err: null, display: 'block' });
      assert.ok(s.triangles > 0, 'the frame drew something');

      // Three strong hits in a row wake every reaction at once (all puffs, flashes, flurries).
      await page.evaluate(() => {
        const { GL } = window.MH_PROBE.GL;
        GL.hit(1.6);
        GL.hit(1.6);
        GL.hit(1.2);
      });
      const most = await maxCalls(20);
      t.diagnostic(`${id}: at most ${most} draw calls, ${s.triangles} triangles`);
      assert.ok(most <= 40, `${id}: ${most} draw calls in a frame, at most 40 wanted`);
      const after = await stats(page);
      assert.equal(after.err, null);
      assert.equal(after.on, true);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  }
});

describe('reference images of the backdrops', () => {
  // With the page's own 3D drawing off, the scene is built and stepped through fixed timestamps in
  // one task, then the backdrop canvas alone is read back in the task that drew it: nothing else
  // the page does (its frames while loading, the 2D play field, the controls) plays a part. The
  // drawing buffer is held at one pixel ratio (a controller with that single step, its start
  // measurement taken as done): at 1 for the scenes' look, and at the lowest step, where a
  // machine without a graphics card draws them, for how the soft fog and glows hold up there.
  let full;
  before(async () => {
    full = await open();
  });
  after(async () => {
    await full?.close();
  });
  // The third kind: at the lowest step with the coarser terrain of a machine too slow even there
  // (only the scenes with terrain have it).
  for (const [ratio, suffix, detail, ids] of [
    [1, '', 1, SPORT],
    [0.35, '-floor', 1, SPORT],
    [0.35, '-coarse', 0.5, ['archery', 'snow', 'rocks']],
  ]) {
    for (const id of ids) {
      test(`${id} at pixel ratio ${ratio}${detail < 1 ? ', coarser terrain' : ''}`, async () => {
        const page = await fresh(MID, false, full);
        await pickScene(page, id);
        await full.frames(3);
        const url = await page.evaluate(
          ([n, t0, r, d]) => {
            const { GL, E, seedFx } = window.MH_PROBE.GL;
            Object.assign(E.dyn, { steps: [r], i: 0, bar: [0] });
            E.probe.done = true;
            GL.resize();
            window.MH_PROBE.S.wind = 0.6;
            seedFx(0x5eed); // the backdrops' stream from a known place, whatever the page drew so far
            E.detail = d;
            GL.set(window.MH_PROBE.S.sc.id);
            for (let k = 0; k < n; k++) GL.render(1000 / 60, t0 + (k * 1000) / 60);
            return E.glc.toDataURL('image/png');
          },
          [SETTLE_FRAMES, SHOT_T, ratio, detail],
        );
        assert.equal((await stats(page)).err, null);
        const png = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
        matchReference(png, `gl-${id}${suffix}`, { maxDiffRatio: 0.01 });
      });
    }
  }
});

/**
 * Builds scene `id` and runs `steps` in the page, synchronously: each step is
 * [frames, hit strength or 0, what to record after each frame, optional { wind, aim } set first];
 * resolves to the records.
 */
const drive = (page, id, steps) =>
  page.evaluate(
    ([id, steps]) => {
      const { GL, E } = window.MH_PROBE.GL;
      GL.set(id);
      let t = 10_000;
      const look = {
        flakes: () => Array.from(E.scene.getObjectByName('flakes').geometry.attributes.position.array),
        puffs: () => {
          let n = 0;
          E.scene.traverse((o) => o.name === 'puff' && o.visible && n++);
          return n;
        },
        flies: () => {
          const a = E.scene.getObjectByName('fireflies').geometry.attributes.position.array;
          let x = 0;
          for (let i = 0; i < a.length; i += 3) x += a[i];
          return x / (a.length / 3);
        },
        bar: () => {
          const lamps = [];
          E.scene.traverse((o) => o.name === 'lamp' && lamps.push(o.rotation.z));
          return { lamps, dim: E.scene.getObjectByName('sign').material.opacity < 0.5 };
        },
      };
      return steps.map(([frames, hit, what, set]) => {
        if (set && 'wind' in set) window.MH_PROBE.S.wind = set.wind;
        if (set && 'aim' in set) GL.aiming(set.aim);
        if (hit) GL.hit(hit);
        const rec = [];
        for (let k = 0; k < frames; k++) {
          t += 1000 / 60;
          GL.render(1000 / 60, t);
          if (what) rec.push(look[what]());
        }
        return rec;
      });
    },
    [id, steps],
  );

/** Mean drop of the flakes between two records, leaving out those that wrapped to the top. */
function meanDrop(a, b) {
  let sum = 0;
  let n = 0;
  for (let i = 1; i < a.length; i += 3) {
    const d = a[i] - b[i];
    if (d > 0) {
      sum += d;
      n++;
    }
  }
  return sum / n;
}

describe('scene reactions', () => {
  test('a hit in the snow makes the flakes fall four times as fast, settling within about a second', async () => {
    const page = await fresh(SMALL, false);
    await pickScene(page, 'snow');
    const [rest, gust, , later, puffs] = await drive(page, 'snow', [
      [2, 0, 'flakes'],
      [2, 1, 'flakes'],
      [86, 0, null],
      [2, 0, 'flakes'],
      [1, 0, 'puffs'],
    ]);
    const r = meanDrop(rest[0], rest[1]);
    const fast = meanDrop(gust[0], gust[1]) / r;
    const slow = meanDrop(later[0], later[1]) / r;
    assert.ok(fast > 3.6 && fast < 4, `fall speed x${fast.toFixed(2)} right after a hit`);
    assert.ok(slow < 1.3, `fall speed x${slow.toFixed(2)} 1.5 s after the hit`);
    assert.deepEqual(puffs, [0], 'the three puffs have faded');
  });

  test('the fireflies drift with the wind, and gather four times as strongly while the player aims', async () => {
    const page = await fresh(SMALL, false);
    await pickScene(page, 'archery');
    const mean = (r) => r.reduce((x, y) => x + y, 0) / r.length;
    // The swarm settles where the wind's push meets the pull toward the pointer's side (x = 0
    // with the pointer centred): 10 units off with the wind at full strength, 2.5 while aiming.
    const settled = async (wind, aim) => {
      const [, r] = await drive(page, 'archery', [
        [300, 0, null, { wind, aim }],
        [60, 0, 'flies'],
      ]);
      return mean(r);
    };
    const right = await settled(1, false);
    const left = await settled(-1, false);
    const aiming = await settled(1, true);
    assert.ok(right > 7 && right < 13, `wind to the right: the swarm's middle at x ${right.toFixed(1)}`);
    assert.ok(left < -7 && left > -13, `wind to the left: at x ${left.toFixed(1)}`);
    assert.ok(aiming > 1 && aiming < 4, `aiming with wind to the right: at x ${aiming.toFixed(1)}`);
  });

  test('quick hits in the quarry show at most ten dust puffs', async () => {
    const page = await fresh(SMALL, false);
    await pickScene(page, 'rocks');
    const shown = await drive(page, 'rocks', [
      [1, 1, 'puffs'],
      [1, 1, 'puffs'],
      [1, 1, 'puffs'],
      [1, 1, 'puffs'],
      [70, 0, null],
      [1, 0, 'puffs'],
    ]);
    assert.deepEqual(shown.flat(), [4, 8, 10, 10, 0]);
  });

  test('a hit in the bar swings both lamps their own ways and the neon sign stutters, then steadies', async () => {
    const page = await fresh(SMALL, false);
    await pickScene(page, 'darts');
    // Six hits two frames apart: the change of each lamp's roll speed at a hit is its kick. Then
    // three hits 50 frames apart for the sign, which stutters for about 50 frames after each.
    const kicksAt = [];
    for (let i = 0; i < 6; i++) kicksAt.push([2, 1.6, 'bar']);
    const stutter = [];
    for (let i = 0; i < 3; i++) stutter.push([50, 1.6, 'bar']);
    const runs = await drive(page, 'darts', [
      [150, 0, 'bar'],
      [1, 0, 'bar'],
      ...kicksAt,
      [60, 0, null],
      ...stutter,
      [60, 0, null],
      [150, 0, 'bar'],
    ]);
    const quiet = runs[0];
    const rolls = [quiet[quiet.length - 1], ...runs.slice(1, 8).flat()].map((r) => r.lamps);
    const after = runs.slice(9, 12).flat();
    const calm = runs[13];
    const kicks = [];
    for (let i = 1; i + 1 < rolls.length; i += 2) {
      kicks.push([0, 1].map((k) => rolls[i + 1][k] - 2 * rolls[i][k] + rolls[i - 1][k]));
    }
    const swing = (recs) => Math.max(...recs.map((r) => Math.max(...r.lamps.map(Math.abs))));
    const dims = (recs) => recs.filter((r) => r.dim).length;

    assert.ok(swing(quiet) < 0.013, 'the lamps only sway a little at rest');
    for (const [a, c] of kicks) {
      assert.ok(Math.abs(Math.abs(a) - 0.0192) < 0.003 && Math.abs(Math.abs(c) - 0.0192) < 0.003, `kicks ${a}, ${c}`);
    }
    const same = kicks.filter(([a, c]) => Math.sign(a) === Math.sign(c)).length;
    assert.ok(same > 0 && same < kicks.length, `the lamps are kicked each their own way (${same} of ${kicks.length} alike)`);
    // 3 % of frames dim at rest; after a hit 33 % at first, falling back over 50 frames.
    assert.ok(dims(quiet) <= 12, `the sign dims in ${dims(quiet)} of 150 frames at rest`);
    assert.ok(dims(after) >= 15, `the sign dims in ${dims(after)} of the 150 frames after three hits`);
    assert.ok(dims(calm) <= 12, `the sign steadies again (${dims(calm)} dim frames of 150)`);
  });
});

describe('the stadium fits its goal line under the 2D goal', () => {
  const SIZES = [
    { width: 1280, height: 800 },
    { width: 600, height: 900 }, // narrow and tall: the 70 degree view, the phone-sized goal
    { width: 1700, height: 560 }, // wide and short: the towers shrink to keep their lamps in view
  ];
  for (const size of SIZES) {
    test(`${size.width} x ${size.height}`, async () => {
      const page = await fresh(size);
      await pickScene(page, 'football');
      await b.frames(60);
      const r = await page.evaluate(() => {
        const { E } = window.MH_PROBE.GL;
        const S = window.MH_PROBE.S;
        const cam = E.cam;
        const V = cam.position.constructor;
        const screen = (x, y, z) => {
          const p = new V(x, y, z).project(cam);
          return { x: ((p.x + 1) / 2) * S.W, y: ((1 - p.y) / 2) * S.H };
        };
        const heads = [];
        E.scene.traverse((o) => {
          if (o.name !== 'lampHead') return;
          const w = o.getWorldPosition(new V());
          heads.push({ ...screen(w.x, w.y, w.z), scale: o.parent.scale.x });
        });
        return {
          G: S.G,
          W: S.W,
          H: S.H,
          fov: cam.fov,
          left: screen(-9, 0, -100),
          mid: screen(0, 0, -100),
          right: screen(9, 0, -100),
          heads,
        };
      });
      const lineY = r.G.y + r.G.h;
      for (const [name, p, x] of [
        ['left post', r.left, r.G.x],
        ['centre', r.mid, r.G.x + r.G.w / 2],
        ['right post', r.right, r.G.x + r.G.w],
      ]) {
        // The camera's small parallax and the eased field of view leave well under a pixel.
        assert.ok(Math.abs(p.y - lineY) < 1.5, `${name}: goal line at y ${p.y.toFixed(1)}, 2D goal line at ${lineY.toFixed(1)}`);
        assert.ok(Math.abs(p.x - x) < 1.5, `${name}: x ${p.x.toFixed(1)}, 2D goal at ${x.toFixed(1)}`);
      }
      assert.equal(r.heads.length, 2);
      for (const h of r.heads) {
        assert.ok(h.x > 0 && h.x < r.W && h.y > 0 && h.y < 0.5 * r.H, `floodlight at (${h.x.toFixed(0)}, ${h.y.toFixed(0)}) in view`);
        assert.ok(h.scale >= 0.3 && h.scale <= 1);
      }
      if (size.width / size.height > 2.5) assert.ok(r.heads[0].scale < 1, 'the towers shrink on a wide, short window');
    });
  }

  test('a window resized while the stadium shows keeps the line under the goal', async () => {
    const page = await fresh();
    await pickScene(page, 'football');
    await b.frames(10);
    await page.setViewportSize({ width: 900, height: 700 });
    await b.frames(30);
    const d = await page.evaluate(() => {
      const { E } = window.MH_PROBE.GL;
      const S = window.MH_PROBE.S;
      const p = new E.cam.position.constructor(0, 0, -100).project(E.cam);
      return { y: ((1 - p.y) / 2) * S.H, want: S.G.y + S.G.h, H: S.H };
    });
    assert.equal(d.H, 700);
    assert.ok(Math.abs(d.y - d.want) < 1.5, `goal line at ${d.y.toFixed(1)}, 2D goal line at ${d.want.toFixed(1)}`);
  });
});
