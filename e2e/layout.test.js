// Fitting the play field to the window in Chromium: the canvas's backing store and its pixel ratio,
// and a window resize in the middle of a round.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, startServer } from './lib/index.js';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

/** A browser on the served page with the game state readable as MH_PROBE.S. */
async function open(options) {
  const b = await launch({ seed: 3, clock: true, ...options });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.goto(server.url);
  await b.frames(3);
  return b;
}

const canvas = (page) =>
  page.evaluate(() => {
    const { S } = window.MH_PROBE;
    const t = S.g.getTransform();
    return {
      dpr: window.devicePixelRatio,
      W: S.W,
      H: S.H,
      width: S.cv.width,
      height: S.cv.height,
      css: [S.cv.style.width, S.cv.style.height],
      scale: [t.a, t.d],
    };
  });

/** Resizes the window and waits until the page has re-fitted itself to the new size. */
async function resizeTo(b, width, height, deviceScaleFactor) {
  if (deviceScaleFactor === undefined) await b.page.setViewportSize({ width, height });
  else {
    const cdp = await b.context.newCDPSession(b.page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
  }
  await b.page.waitForFunction((w) => window.MH_PROBE.S.W === w, width);
}

describe('the play-field canvas', () => {
  test('is backed at the pixel ratio, capped at 2 and kept from load on', async () => {
    const cases = [
      // [device pixel ratio, backing scale]
      [1, 1],
      [1.5, 1.5],
      [3, 2],
    ];
    for (const [dsf, scale] of cases) {
      const b = await open({ deviceScaleFactor: dsf });
      try {
        assert.deepEqual(await canvas(b.page), {
          dpr: dsf,
          W: 1280,
          H: 800,
          width: 1280 * scale,
          height: 800 * scale,
          css: ['1280px', '800px'],
          scale: [scale, scale],
        });
        if (dsf === 3) {
          // The ratio changes after load (the window moves to another screen): the scale stays.
          await resizeTo(b, 900, 700, 1);
          const c = await canvas(b.page);
          assert.equal(c.dpr, 1);
          assert.deepEqual([c.width, c.height, c.scale], [1800, 1400, [2, 2]]);
        }
        assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
      } finally {
        await b.close();
      }
    }
  });
});

describe('a resize during a round', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  test('re-lays the scene; flights keep their place and the decorations are new', async () => {
    const { page } = b;
    await page.locator('#scenes .scene', { hasText: 'Darts' }).click();
    await page.click('#ovBtn');
    await b.frames(3);
    // A throw far to the left, low: still in flight a few frames later.
    await page.mouse.move(300, 700);
    await page.mouse.down();
    await page.mouse.move(200, 720, { steps: 3 });
    await page.mouse.up();
    await b.frames(4);
    // No frame may run between the two readings: the fake clock stands still until resumed.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);
    const before = await page.evaluate(() => {
      const { S } = window.MH_PROBE;
      S.tg.mv = 30;
      S.tg.rot = 0.2;
      return { p: { ...S.proj[0], trail: null }, crowd: S.bgR.crowd[0], flake: S.bgR.flakes[0] };
    });
    assert.equal(before.p.alive, true);

    await resizeTo(b, 900, 700);
    const after = await page.evaluate(() => {
      const { S } = window.MH_PROBE;
      const { bx, by, x, y, r, mv, rot } = S.tg;
      const p = S.proj[0];
      return {
        running: S.running,
        tg: { bx, by, x, y, r, mv, rot },
        topRow: document.querySelector('#ui .top').getBoundingClientRect().bottom,
        ORG: S.ORG,
        p: { x: p.x, y: p.y, vx: p.vx, vy: p.vy },
        crowd: S.bgR.crowd[0],
        flake: S.bgR.flakes[0],
      };
    });
    assert.equal(after.running, true, 'the round goes on');
    assert.deepEqual(after.ORG, { x: 450, y: 0.92 * 700 });
    // The board sits at 0.36 of the height unless that would put its bubble (48 px above it)
    // under the top row; then it stands lower.
    const { by: home, ...rest } = after.tg;
    assert.deepEqual(rest, { bx: 450, x: 450, y: home, r: 0.24 * 700, mv: 0, rot: 0 });
    assert.ok(home >= 0.36 * 700 && home - 0.24 * 700 - 48 >= after.topRow, `board home ${home}`);
    const { x, y, vx, vy } = before.p;
    assert.deepEqual(after.p, { x, y, vx, vy }, 'the dart in flight keeps its screen position');
    assert.notDeepEqual(after.crowd, before.crowd);
    assert.notDeepEqual(after.flake, before.flake);
    assert.ok(after.flake.x < 900 && after.flake.y < 700, 'snowflakes scattered over the new size');
    await page.clock.resume();
  });
});
