// The target bodies with and without a photo, the photo's fit in each window, every projectile
// kind in flight, stuck items and debris, in Chromium at 1280 x 800 on a fake clock and seeded
// randomness. The backdrops, stage props and wind flag are replaced in the page by a flat grey
// ground (their hooks swapped) and the controls hidden, so each capture shows only what this drawing owns.
// Also: the photo comes out the same where the canvas has no `filter` (as in some WebKitGTK builds).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PNG } from 'pngjs';
import pixelmatch from 'pixelmatch';
import { launch, matchReference, startServer, waitUntil } from './lib/index.js';
import { filterPixels } from '../web/src/core/photoFit.js';

const SCENES = [
  ['archery', 'Archery'],
  ['darts', 'Darts'],
  ['football', 'Penalty'],
  ['snow', 'Snow'],
  ['rocks', 'Quarry'],
  ['knives', 'Knives'],
  ['holi', 'Holi'],
  ['chappal', 'Chappal'],
  ['tomato', 'Tamatar'],
  ['eggs', 'Anda'],
];
const SHORT = Object.fromEntries(SCENES);
const START = Date.UTC(2026, 0, 1, 12);

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

/** A browser on the fake clock with the state probe; noFilter: as a canvas without `filter`. */
async function open({ noFilter = false } = {}) {
  // The installed clock also runs on by itself; paused before the page loads, only b.frames moves
  // it, so every capture shows exactly the frame the test asked for.
  const b = await launch({ seed: 5, clock: { time: START, pauseAt: START + 1000 } });
  await b.context.addInitScript((nf) => {
    window.MH_PROBE = {};
    if (nf) delete CanvasRenderingContext2D.prototype.filter;
  }, noFilter);
  await b.goto(server.url);
  await b.page.addStyleTag({ content: '#ui,#comm,#overlay,#toggle{visibility:hidden !important}' });
  await frames(b, 3);
  return b;
}

/**
 * n animation frames. The fake requestAnimationFrame fires on a 16 ms grid whose phase depends on
 * how long the page took to load; steps of exactly 16 ms meet one grid point each, whatever the
 * phase, so every run sees the same clocks frame by frame.
 */
async function frames(b, n) {
  if (n > 0) await b.page.clock.runFor(16 * n); // n steps of 16 ms in one run: the same frames
}

const until = async (page, fn, arg, what) => {
  if (!(await waitUntil(() => page.evaluate(fn, arg)))) throw new Error(`timed out waiting for ${what}`);
};

/**
 * Scene `id` chosen with its button, its backdrop, props and wind flag off, everything on the
 * target cleared, and the photo: 'sample' (the sample portrait button), 'grid' (a generated
 * 240 × 360 grid, each row its own colour, so crop and bias show) or null (none).
 */
async function scene(b, id, photo) {
  const { page } = b;
  await page.evaluate((short) => {
    [...document.querySelectorAll('#scenes .scene')].find((el) => el.textContent.includes(short)).click();
  }, SHORT[id]);
  await page.evaluate(() => {
    const S = window.MH_PROBE.S;
    // The scene's card put away, as a round's start does: while it shows, the play field draws
    // its dim, which hiding the card's box alone would leave over the target.
    document.getElementById('overlay').classList.add('hide');
    // A flat grey ground in place of the backdrop, so shadows, trails and debris show.
    S.sc.bg = () => {
      S.g.fillStyle = '#7d8793';
      S.g.fillRect(0, 0, S.W, S.H);
    };
    S.sc.stage = null;
    S.sc.wind = 0;
    S.use3D = false;
  });
  if (photo === 'sample') {
    await page.evaluate(() => document.getElementById('sample').click());
    await until(page, () => !!window.MH_PROBE.S.photo, null, 'the sample portrait');
  } else if (photo === 'grid') {
    await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 240;
      c.height = 360;
      const g = c.getContext('2d');
      for (let row = 0; row < 9; row++)
        for (let col = 0; col < 6; col++) {
          g.fillStyle = `hsl(${row * 40}, 100%, ${col % 2 ? 45 : 62}%)`;
          g.fillRect(col * 40, row * 40, 40, 40);
        }
      g.strokeStyle = '#ffffff';
      g.lineWidth = 3;
      g.strokeRect(1.5, 1.5, 237, 357);
      g.beginPath();
      g.moveTo(0, 0);
      g.lineTo(240, 360);
      g.moveTo(240, 0);
      g.lineTo(0, 360);
      g.stroke();
      const img = new Image();
      img.onload = () => (window.MH_PROBE.S.photo = img);
      img.src = c.toDataURL('image/png');
    });
    await until(page, () => !!window.MH_PROBE.S.photo, null, 'the grid photo');
  } else {
    await page.evaluate(() => document.getElementById('clearPhoto').click());
  }
  await frames(b, 4);
}

/** The screen box around the target (arms, stand, gong beam and name plate included). */
const targetBox = (page) =>
  page.evaluate(() => {
    const { tg, W, H, sc } = window.MH_PROBE.S;
    let x0, y0, x1, y1;
    if (tg.kind === 'circle') {
      const ext = sc.id === 'football' ? 2.45 : 1.15;
      [x0, x1] = [tg.x - ext * tg.r, tg.x + ext * tg.r];
      y0 = tg.y - tg.r - (sc.id === 'rocks' ? 110 : 12);
      y1 = sc.id === 'archery' ? 0.7 * H + 10 : tg.y + (sc.id === 'football' ? 2.6 : 1.15) * tg.r;
    } else {
      [x0, x1] = [tg.x - 0.6 * tg.w - 6, tg.x + 0.6 * tg.w + 6];
      [y0, y1] = [tg.y - 0.5 * tg.h - 16, tg.y + 0.72 * tg.h + 12];
    }
    x0 = Math.max(0, Math.floor(x0));
    y0 = Math.max(0, Math.floor(y0));
    return { x: x0, y: y0, width: Math.min(W, Math.ceil(x1)) - x0, height: Math.min(H, Math.ceil(y1)) - y0 };
  });

const shot = (page, clip) => page.screenshot({ clip });

/** Several captures stacked top to bottom into one image (narrower ones padded on the right). */
function stack(pngs) {
  const imgs = pngs.map((p) => PNG.sync.read(p));
  const out = new PNG({ width: Math.max(...imgs.map((i) => i.width)), height: imgs.reduce((a, i) => a + i.height, 0) });
  let y = 0;
  for (const i of imgs) {
    PNG.bitblt(i, out, 0, 0, i.width, i.height, 0, y);
    y += i.height;
  }
  return PNG.sync.write(out);
}

describe('target bodies', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  for (const [id] of SCENES) {
    test(`${id}: at rest with the sample portrait and without a photo`, async () => {
      for (const photo of ['sample', null]) {
        await scene(b, id, photo);
        const st = await b.page.evaluate(() => ({ photo: !!window.MH_PROBE.S.photo, id: window.MH_PROBE.S.sc.id }));
        assert.deepEqual(st, { photo: photo !== null, id });
        matchReference(await shot(b.page, await targetBox(b.page)), `target-${id}-${photo ? 'photo' : 'none'}`);
      }
    });
  }

  // One scene per body shape (the two cut-out scenes share theirs).
  for (const id of ['archery', 'darts', 'football', 'snow', 'rocks', 'knives', 'holi', 'chappal', 'eggs']) {
    test(`${id}: a tall grid photo shows how the window crops it`, async () => {
      await scene(b, id, 'grid');
      matchReference(await shot(b.page, await targetBox(b.page)), `target-${id}-grid`);
    });
  }

  test('cut-out plate text follows the display language', async () => {
    await scene(b, 'tomato', null);
    const box = await targetBox(b.page);
    const desi = await shot(b.page, box);
    await b.page.evaluate(() => document.getElementById('langBtn').click());
    await frames(b, 1);
    const en = await shot(b.page, box);
    await b.page.evaluate(() => document.getElementById('langBtn').click());
    await frames(b, 1);
    assert.notDeepEqual(desi, en);
    matchReference(en, 'target-tomato-none-en');
    matchReference(await shot(b.page, box), 'target-tomato-none');
  });

  test('hit flash, squash and the post hidden when the boss sits low', async () => {
    await scene(b, 'archery', null);
    const box = await targetBox(b.page);
    const plain = await shot(b.page, box);
    await b.page.evaluate(() => {
      const { tg } = window.MH_PROBE.S;
      tg.flash = 1;
      tg.sq = 1;
    });
    await frames(b, 1);
    const flashed = await shot(b.page, box);
    assert.notDeepEqual(plain, flashed);
    matchReference(flashed, 'target-archery-flash');
  });
});

// Projectiles placed mid-air, then one frame: the capture shows them one step of physics on from
// the same start every time.
async function projectileFrame(b, id, list) {
  await scene(b, id, null);
  await b.page.evaluate((items) => {
    const S = window.MH_PROBE.S;
    S.proj.length = 0;
    for (const it of items) S.proj.push({ curl: 0, bounces: 0, best: null, spent: false, alive: true, col: null, brown: false, ...it });
  }, list);
  await frames(b, 1);
}

describe('projectiles', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  const KIND = { archery: 'arrow', darts: 'dart', football: 'ball', snow: 'snow', rocks: 'rock', knives: 'knife', holi: 'gubbara', chappal: 'chappal', tomato: 'tomato', eggs: 'egg' };
  for (const [id] of SCENES) {
    test(`${KIND[id]} in flight with its trail and shadow`, async () => {
      // Three of the kind at different heights, heading up and right, along an arc of trail points.
      const items = [0, 1, 2].map((i) => {
        const x = 200 + 150 * i;
        const y = 250 + 200 * i;
        const rot = -0.35 - 0.2 * i;
        // The path it came along: straight back from its heading, sagging a little with distance.
        const trail = Array.from({ length: 18 }, (_, k) => {
          const d = (17 - k) * 9;
          return { x: x - d * Math.cos(rot), y: y - d * Math.sin(rot) + 0.002 * d * d };
        });
        return { kind: KIND[id], x, y, rot, vx: 9 * Math.cos(rot), vy: 9 * Math.sin(rot), spin: 1.3 * i + 0.4, trail, col: id === 'holi' ? ['#18c964', '#2f7bff', '#ffd400'][i] : null, brown: id === 'eggs' && i === 1 };
      });
      await projectileFrame(b, id, items);
      const live = await b.page.evaluate(() => window.MH_PROBE.S.proj.filter((p) => p.alive).map((p) => [p.x, p.y]));
      assert.equal(live.length, 3);
      // Each projectile with the young end of its trail, then the strip of their three shadows.
      const parts = [];
      for (const [x, y] of live) parts.push(await shot(b.page, { x: Math.round(x) - 70, y: Math.round(y) - 40, width: 110, height: 80 }));
      const gy = await b.page.evaluate(() => (window.MH_PROBE.S.sc.gy || 0) * window.MH_PROBE.S.H);
      if (gy) parts.push(await shot(b.page, { x: 170, y: Math.round(gy) - 8, width: 380, height: 16 }));
      matchReference(stack(parts), `proj-${KIND[id]}`);
    });
  }

  test('the football rests on its spot while no kick is in flight', async () => {
    await scene(b, 'football', null);
    await b.page.evaluate(() => {
      window.MH_PROBE.S.proj.length = 0;
    });
    await frames(b, 2);
    const org = await b.page.evaluate(() => window.MH_PROBE.S.ORG);
    matchReference(await shot(b.page, { x: Math.round(org.x) - 30, y: Math.round(org.y) - 30, width: 60, height: 60 }), 'proj-ball-resting');
  });
});

describe('stuck items and debris', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  for (const [id, kind] of [
    ['darts', 'dart'],
    ['knives', 'knife'],
    ['archery', 'arrow'],
  ]) {
    test(`${kind}s stuck in the target, one still quivering`, async () => {
      await scene(b, id, 'sample');
      await b.page.evaluate((k) => {
        const { stuck, tg } = window.MH_PROBE.S;
        const r = tg.kind === 'circle' ? tg.r : 0.4 * tg.w;
        stuck.length = 0;
        stuck.push(
          { kind: k, lx: -0.4 * r, ly: -0.3 * r, rot: 0.3, wob: 0 },
          { kind: k, lx: 0.2 * r, ly: 0.1 * r, rot: -0.2, wob: 0 },
          { kind: k, lx: 0.1 * r, ly: 0.5 * r, rot: 0.1, wob: 1 },
        );
      }, kind);
      await frames(b, 5);
      matchReference(await shot(b.page, await targetBox(b.page)), `stuck-${kind}`);
      await b.page.evaluate(() => (window.MH_PROBE.S.stuck.length = 0));
    });
  }

  const DEBRIS = {
    tomato: [
      { kind: 'puddle', col: '#c8261f', x: 300, life: 1 },
      { kind: 'puddle', col: '#c8261f', x: 420, life: 0.2 },
    ],
    holi: [
      { kind: 'puddle', col: '#18c964', x: 300, life: 1 },
      { kind: 'puddle', col: '#2f7bff', x: 420, life: 0.6 },
    ],
    eggs: [
      { kind: 'eggpuddle', brown: false, x: 300, life: 1 },
      { kind: 'eggpuddle', brown: true, x: 420, life: 1 },
      { kind: 'eggpuddle', brown: false, x: 540, life: 0.15 },
    ],
    knives: [
      { kind: 'knife', x: 300, rot: 0.6, life: 1 },
      { kind: 'knife', x: 420, rot: 2.2, life: 0.2 },
    ],
    archery: [
      { kind: 'arrow', x: 300, rot: 0.5, life: 1 },
      { kind: 'arrow', x: 420, rot: 0.9, life: 1 },
    ],
  };
  for (const [id, items] of Object.entries(DEBRIS)) {
    test(`${id}: debris on the ground, fresh and fading`, async () => {
      await scene(b, id, null);
      const y = await b.page.evaluate(
        (list) => {
          const S = window.MH_PROBE.S;
          const gy = S.sc.gy ? S.sc.gy * S.H : S.sc.floor * S.H;
          S.grounded.length = 0;
          for (const d of list) S.grounded.push({ rot: 0, ...d, y: gy });
          return gy;
        },
        items,
      );
      await frames(b, 1);
      matchReference(await shot(b.page, { x: 240, y: Math.round(y) - 50, width: 360, height: 80 }), `debris-${id}`);
      await b.page.evaluate(() => (window.MH_PROBE.S.grounded.length = 0));
    });
  }

  test('debris ages with the animation clock and is gone after 286 frame units', async () => {
    await scene(b, 'tomato', null);
    const t0 = await b.page.evaluate(() => {
      const S = window.MH_PROBE.S;
      S.grounded.length = 0;
      S.grounded.push({ kind: 'puddle', col: '#c8261f', x: 300, y: S.sc.gy * S.H, rot: 0, life: 1 });
      return S.T;
    });
    await frames(b, 260);
    const { life, T } = await b.page.evaluate(() => ({ life: window.MH_PROBE.S.grounded[0]?.life, T: window.MH_PROBE.S.T }));
    assert.ok(Math.abs(life - (1 - 0.0035 * (T - t0))) < 0.01, `life ${life} after ${T - t0} frame units`);
    await frames(b, 50); // 310 frames of 16 ms: about 298 frame units in all
    assert.equal(await b.page.evaluate(() => window.MH_PROBE.S.grounded.length), 0);
  });
});

describe('photo colour treatment without a canvas filter', () => {
  // The dartboard with a flat-coloured photo: at (0.3·r, 0) on wedge 0 the photo shows under the
  // light wedge's 6 % veil, well inside the vignette's clear middle.
  const probe = async (b) => {
    await scene(b, 'darts', null);
    await b.page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = c.height = 64;
      const g = c.getContext('2d');
      g.fillStyle = 'rgb(200,100,60)';
      g.fillRect(0, 0, 64, 64);
      const img = new Image();
      img.onload = () => (window.MH_PROBE.S.photo = img);
      img.src = c.toDataURL('image/png');
    });
    await until(b.page, () => !!window.MH_PROBE.S.photo, null, 'the flat photo');
    await frames(b, 2);
    return b.page.evaluate(() => {
      const { g, tg, DPR } = window.MH_PROBE.S;
      return [...g.getImageData(Math.round((tg.x + 0.3 * tg.r) * DPR), Math.round(tg.y * DPR), 1, 1).data].slice(0, 3);
    });
  };
  const veil = (c) => c.map((v, i) => 0.94 * v + 0.06 * [236, 226, 200][i]);

  test('the hand-made treatment matches the canvas filter, and both differ from the untreated photo', async () => {
    const treated = [...filterPixels(new Uint8ClampedArray([200, 100, 60, 255])).slice(0, 3)];
    const want = veil(treated);
    const untreated = veil([200, 100, 60]);
    const withFilter = await open();
    const noFilter = await open({ noFilter: true });
    try {
      assert.equal(await noFilter.page.evaluate(() => 'filter' in CanvasRenderingContext2D.prototype), false);
      const a = await probe(withFilter);
      const c = await probe(noFilter);
      for (const [name, px] of [
        ['canvas filter', a],
        ['no canvas filter', c],
      ]) {
        px.forEach((v, i) => assert.ok(Math.abs(v - want[i]) <= 3, `${name}: ${px} vs treated ${want.map(Math.round)}`));
        assert.ok(Math.abs(px[0] - untreated[0]) > 12, `${name}: ${px} looks untreated (${untreated.map(Math.round)})`);
      }
      // The whole archery boss with the sample portrait, at the same frame, looks the same either way.
      const caps = [];
      for (const br of [withFilter, noFilter]) {
        await scene(br, 'archery', 'sample');
        caps.push(PNG.sync.read(await shot(br.page, await targetBox(br.page))));
      }
      const [p, q] = caps;
      assert.deepEqual([q.width, q.height], [p.width, p.height]);
      const differ = pixelmatch(p.data, q.data, null, p.width, p.height, { threshold: 0.05 });
      assert.ok(differ <= 0.002 * p.width * p.height, `${differ} pixels differ`);
    } finally {
      await withFilter.close();
      await noFilter.close();
    }
  });
});

describe('the keeper\'s figure', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  test('football: the keeper as drawn, arms, gloves and shorts, lies inside the box the banner keeps clear of', async () => {
    await scene(b, 'football', null);
    // Nothing but the keeper: no speech bubble, no dizzy stars over his head.
    await b.page.evaluate(() => {
      const { face } = window.MH_PROBE.S;
      face.bubble = null;
      face.dizzy = 0;
    });
    await frames(b, 1);
    const clip = await targetBox(b.page);
    const fig = await b.page.evaluate(() => window.MH_PROBE.boxes.figureBox());
    const png = PNG.sync.read(await shot(b.page, clip));
    // The extent of everything that is not the flat grey ground (125, 135, 147).
    let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
    for (let y = 0; y < png.height; y++) {
      for (let x = 0; x < png.width; x++) {
        const i = 4 * (y * png.width + x);
        const d = Math.abs(png.data[i] - 125) + Math.abs(png.data[i + 1] - 135) + Math.abs(png.data[i + 2] - 147);
        if (d <= 24) continue;
        [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x + 1), Math.max(y1, y + 1)];
      }
    }
    const drawn = { x: clip.x + x0, y: clip.y + y0, w: x1 - x0, h: y1 - y0 };
    // Inside the box to within the outlines' width, and the box no looser than a few pixels.
    const inside = drawn.x >= fig.x - 2 && drawn.y >= fig.y - 2 &&
      drawn.x + drawn.w <= fig.x + fig.w + 2 && drawn.y + drawn.h <= fig.y + fig.h + 2;
    const snug = drawn.w >= fig.w - 6 && drawn.h >= fig.h - 6;
    const px = (o) => JSON.stringify(o, (k, v) => (typeof v === 'number' ? Math.round(v) : v));
    assert.ok(inside && snug, `drawn ${px(drawn)}, box ${px(fig)}`);
  });
});
