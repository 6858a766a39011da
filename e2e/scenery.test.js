// The painted scenery of all ten scenes in Chromium, compared with reference pictures: every
// backdrop with its props, a round running, at 1280 x 800 and in a narrow window, on a fake clock
// with seeded randomness. The page's controls are hidden for the pictures, so they show the play
// field alone. The living room's wall clock reads 12:30 local time on the 14th.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, matchReference, startServer } from './lib/index.js';
import { SC_LIST } from '../web/src/core/scenes.js';

// 12:30:00 on 14 March 2026 in India (UTC+5:30, no daylight saving): the time the clock shows.
const ZONE = 'Asia/Kolkata';
const CLOCK_AT = new Date('2026-03-14T07:00:00Z');
// Each scene's page loads on a paused clock an hour earlier; the clock is set to CLOCK_AT just
// before the picture.
const START = new Date(CLOCK_AT.getTime() - 3600 * 1000);
const SIZES = [
  { width: 1280, height: 800 },
  { width: 600, height: 800 },
];
const HIDE_CONTROLS = '#ui,#overlay,#toggle,#comm{visibility:hidden!important}';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

// The fake clock fires animation frames on a 16 ms beat whose phase depends on the real time
// that passed while it was installed; stepping it 16 ms at a time runs exactly one frame per step
// whatever that phase.
async function frames(page, n) {
  if (n > 0) await page.clock.runFor(16 * n); // n steps of 16 ms in one run: the same frames
}

/** Loads the page afresh, picks scene i, starts a round and runs it for about a second. */
async function roundIn(b, i) {
  const { page } = b;
  await b.context.clock.setSystemTime(START);
  await b.goto(server.url);
  await frames(page, 3);
  // Buttons are pressed through the page: narrow windows start with the controls hidden.
  await page.evaluate((k) => document.querySelectorAll('#scenes .scene')[k].click(), i);
  await page.evaluate(() => document.getElementById('ovBtn').click());
  await frames(page, 57);
  await page.clock.setSystemTime(CLOCK_AT);
  await frames(page, 3);
  await page.addStyleTag({ content: HIDE_CONTROLS });
}

// The play-field canvas as last drawn, read from the canvas itself (a page screenshot may show the
// frame before it, as the compositor has it).
async function playField(page) {
  const url = await page.evaluate(() => document.getElementById('c').toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

for (const vp of SIZES) {
  describe(`scenery at ${vp.width} x ${vp.height}`, () => {
    let b;
    before(async () => {
      // Paused: time moves only with the test's frames, never with the real clock.
      b = await launch({ viewport: vp, seed: 4, clock: { time: START, pauseAt: START.getTime() + 1000 }, timezoneId: ZONE });
      await b.context.addInitScript(() => {
        window.MH_PROBE = {};
        // The 2D backdrops are the subject here: the 3D backdrop stays off in the sport scenes.
        localStorage.setItem('zt_3d', '0');
      });
    });
    after(async () => {
      await b?.close();
    });

    test('the page sees the faked local time', async () => {
      await b.goto(server.url);
      await b.page.clock.setSystemTime(CLOCK_AT);
      const local = await b.page.evaluate(() => {
        const d = new Date();
        return [d.getDate(), d.getHours(), d.getMinutes()];
      });
      assert.deepEqual(local, [14, 12, 30]);
    });

    SC_LIST.forEach((sc, i) => {
      test(`${sc.id}: backdrop and props`, async () => {
        await roundIn(b, i);
        const state = await b.page.evaluate(() => {
          const { S } = window.MH_PROBE;
          return { id: S.sc.id, running: S.running, W: S.W };
        });
        assert.deepEqual(state, { id: sc.id, running: true, W: vp.width });
        matchReference(await playField(b.page), `scenery-${sc.id}-${vp.width}`);
        assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
      });
    });
  });
}

describe('the theatre audience', () => {
  test('bobs three times as high while the villain is just hit', async () => {
    const b = await launch({ seed: 4, clock: { time: START, pauseAt: START.getTime() + 1000 } });
    try {
      await b.context.addInitScript(() => {
        window.MH_PROBE = {};
      });
      const { page } = b;
      await b.goto(server.url);
      await frames(page, 3);
      const i = SC_LIST.findIndex((s) => s.id === 'tomato');
      await page.evaluate((k) => document.querySelectorAll('#scenes .scene')[k].click(), i);
      await page.evaluate(() => document.getElementById('ovBtn').click());

      // Over 60 frames, how far the top of the middle head moves: the top is the first row from
      // above, in the head's centre column, dark as the silhouettes.
      const bob = async (mood) => {
        await page.evaluate((m) => {
          const f = window.MH_PROBE.S.face;
          f.mood = m;
          f.moodT = 5;
        }, mood);
        const tops = [];
        for (let n = 0; n < 60; n++) {
          await frames(page, 1);
          tops.push(
            await page.evaluate(() => {
              const { S } = window.MH_PROBE;
              const x = Math.round((11.5 * S.W) / 22);
              const y0 = Math.round(0.97 * S.H - 0.022 * S.W - 12);
              const px = S.g.getImageData(x * S.DPR, y0 * S.DPR, 1, 24 * S.DPR).data;
              for (let k = 0; k < px.length / 4; k++) if (px[4 * k] < 25) return y0 + k / S.DPR;
              return null;
            }),
          );
        }
        assert.ok(tops.every((t) => t !== null), 'the head is found in every frame');
        return Math.max(...tops) - Math.min(...tops);
      };
      const calm = await bob('idle');
      const hit = await bob('ouch');
      assert.ok(calm >= 1 && calm <= 3, `calm audience bobs about 2 px, got ${calm}`);
      assert.ok(hit >= 5 && hit <= 7, `the audience bobs about 6 px after a hit, got ${hit}`);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    } finally {
      await b.close();
    }
  });
});

// Painted ridges, aurora bands and bunting strings are paths stepped across the window; the last
// step must end on the right edge, not one step before it, at any width.
describe('backdrops reach the right edge', () => {
  // [scene, band of rows as fractions of H, how far a row's brightness must move from the sky
  // behind it, how many rows of the rightmost column must show the drawing (fractions of H)]
  const CASES = [
    ['archery', [0.44, 0.66], 40, 0.03], // the three mountain ranges, dark over the sunset
    ['snow', [0.05, 0.38], 10, 0.05], // the aurora's three bands, added onto the night sky
    ['holi', [0.06, 0.17], 50, 2 / 800], // the two bunting strings, dark over the blue sky
  ];
  const WIDTHS = [600, 800, 1024, 1280, 2560];

  test('the rightmost column shows the drawing, not the sky behind it', async () => {
    const b = await launch({ seed: 4, clock: true, viewport: { width: 1280, height: 800 } });
    try {
      await b.context.addInitScript(() => {
        window.MH_PROBE = {};
        localStorage.setItem('zt_3d', '0');
        // The first still layer copied in a frame (onto the play field, or into the layer of a
        // backdrop's slowly drifting parts) is the scene's sky.
        const C = CanvasRenderingContext2D.prototype;
        const { drawImage, createRadialGradient, fill, fillRect } = C;
        C.drawImage = function (img, ...rest) {
          if (img instanceof HTMLCanvasElement && window.__sky === null) window.__sky = img;
          return drawImage.call(this, img, ...rest);
        };
        // Soft glows and the vignette are radial fades, on the play field and in the layers alike;
        // left out everywhere, the sky column behind the drawings is the still layer's own.
        const radial = new WeakSet();
        C.createRadialGradient = function (...a) {
          const gr = createRadialGradient.apply(this, a);
          radial.add(gr);
          return gr;
        };
        const glow = (g) => radial.has(g.fillStyle);
        C.fill = function (...a) {
          if (!glow(this)) fill.apply(this, a);
        };
        C.fillRect = function (...a) {
          if (!glow(this)) fillRect.apply(this, a);
        };
      });
      const { page } = b;
      await b.goto(server.url);
      await frames(page, 3);
      const misses = [];
      for (const width of WIDTHS) {
        await page.setViewportSize({ width, height: 800 });
        await page.waitForFunction((w) => window.MH_PROBE.S.W === w, width);
        for (const [id, [top, bottom], step, need] of CASES) {
          const i = SC_LIST.findIndex((s) => s.id === id);
          await page.evaluate((k) => {
            document.querySelectorAll('#scenes .scene')[k].click();
            window.__sky = null;
          }, i);
          await frames(page, 2);
          const rows = await page.evaluate(
            ([top, bottom, step]) => {
              const { S } = window.MH_PROBE;
              const col = (cv) => cv.getContext('2d').getImageData(cv.width - 1, 0, 1, cv.height).data;
              const field = col(S.cv);
              const sky = col(window.__sky);
              const luma = (d, k) => 0.3 * d[4 * k] + 0.59 * d[4 * k + 1] + 0.11 * d[4 * k + 2];
              let n = 0;
              for (let y = Math.round(top * S.H); y < bottom * S.H; y++) {
                if (Math.abs(luma(field, y) - luma(sky, y)) > step) n++;
              }
              return n;
            },
            [top, bottom, step],
          );
          if (rows < need * 800) misses.push(`${id} at ${width}: ${rows} rows`);
        }
      }
      assert.deepEqual(misses, []);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    } finally {
      await b.close();
    }
  });
});

/**
 * Runs body(page) on a fresh page at 1280 x 800 on the fake clock, with the 2D backdrops and the
 * card kept awake, three frames after it loaded; init runs in the page before its scripts.
 */
async function on2DField(body, init = () => {}) {
  const b = await launch({ seed: 4, clock: true, viewport: { width: 1280, height: 800 } });
  try {
    await b.context.addInitScript(() => {
      window.MH_PROBE = {};
      window.MH_AWAKE = true;
      localStorage.setItem('zt_3d', '0');
    });
    await b.context.addInitScript(init);
    await b.goto(server.url);
    await frames(b.page, 3);
    await body(b.page);
  } finally {
    await b.close();
  }
}

// With the 3D backdrop off the play field is not cleared between frames: each 2D backdrop must
// paint every pixel itself, or the last frame (or nothing) shows through where it leaves a gap.
describe('the 2D backdrops', () => {
  test('paint every pixel of the play field in every scene', async () => {
    await on2DField(async (page) => {
      const gaps = [];
      for (const [i, sc] of SC_LIST.entries()) {
        await page.evaluate((k) => document.querySelectorAll('#scenes .scene')[k].click(), i);
        await frames(page, 2);
        // Wipe the field to transparent, let one frame paint it, count what stayed open.
        await page.evaluate(() => {
          const { cv } = window.MH_PROBE.S;
          const g = cv.getContext('2d');
          g.save();
          g.setTransform(1, 0, 0, 1, 0, 0);
          g.clearRect(0, 0, cv.width, cv.height);
          g.restore();
        });
        await frames(page, 1);
        const open = await page.evaluate(() => {
          const { cv } = window.MH_PROBE.S;
          const d = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
          let n = 0;
          for (let k = 3; k < d.length; k += 4) if (d[k] < 255) n++;
          return n;
        });
        if (open) gaps.push(`${sc.id}: ${open} pixels not opaque`);
      }
      assert.deepEqual(gaps, []);
    });
  });
});

// The slowly drifting parts of a backdrop move in steps of a few frames; the next step is painted
// ahead a band at a time, so at a steady frame rate no frame repaints a whole layer.
describe('slow layers', () => {
  test('are painted a quarter at a time, never whole in one frame', async () => {
    // Rows cleared on canvases other than the play field: each repaint starts with one.
    const countRows = () => {
      window.__rows = 0;
      const C = CanvasRenderingContext2D.prototype;
      const { clearRect } = C;
      C.clearRect = function (x, y, w, h) {
        if (this.canvas.id !== 'c' && this.getTransform().isIdentity) window.__rows += h;
        return clearRect.call(this, x, y, w, h);
      };
    };
    await on2DField(async (page) => {
      const report = [];
      for (const id of ['archery', 'football', 'snow']) {
        const i = SC_LIST.findIndex((s) => s.id === id);
        await page.evaluate((k) => document.querySelectorAll('#scenes .scene')[k].click(), i);
        await frames(page, 8);
        const rows = [];
        for (let f = 0; f < 24; f++) {
          await page.evaluate(() => (window.__rows = 0));
          await frames(page, 1);
          rows.push(await page.evaluate(() => window.__rows));
        }
        report.push({ id, most: Math.max(...rows), all: rows.reduce((a, x) => a + x, 0) });
      }
      for (const { id, most, all } of report) {
        // 24 frames of about one animation unit each cross more than five steps of four: over
        // four whole layers' worth of rows in all (each slow layer here is at most the window's
        // 800 rows, the stadium's 440), none in one frame above a quarter of 800.
        assert.ok(most <= 201, `${id}: ${most} rows repainted in one frame`);
        assert.ok(all >= 4 * 440, `${id}: only ${all} rows repainted in 24 frames`);
      }
    }, countRows);
  });
});
