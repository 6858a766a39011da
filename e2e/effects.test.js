// Bonus balloons and the effects in Chromium, on a fake clock with seeded randomness: balloons
// popped by real pointer throws pay time and points on the HUD, a golden one puts up the banner,
// popups and the banner keep real time during slow motion, and reference frames of the effects
// and of both kinds of balloon.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, matchReference, startServer } from './lib/index.js';
import { S as sim } from '../web/src/core/state.js';
import { physics, velFrom } from '../web/src/core/flight.js';

let server;
let b;
let page;

before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

const START = new Date('2026-03-14T10:00:00Z').getTime();
// A seed whose Dart Room round brings a golden balloon up within a dart's reach.
const GOLD_SEED = 6;
// A seed whose Dart Room round brings both kinds of balloon up at once, clear of the panels.
const BOTH_SEED = 1;

/**
 * A fresh browser on the served page (read-only state as MH_PROBE.S), seeded, on a fake clock
 * that is paused from before the page loads: time moves only frame by frame, so every run sees
 * the same frames, and nothing runs while a throw is worked out.
 */
async function open(seed) {
  await b?.close();
  b = await launch({ seed, clock: { time: START, pauseAt: START + 1000 } });
  page = b.page;
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.goto(server.url);
  await frames(5);
}

// The fake clock runs animation frames on 16 ms ticks: a step of exactly 16 ms is exactly one frame,
// whatever the clock's phase, so every run sees the same number of frames.
const FRAME = 16;
const DT = FRAME / 16.67; // frame units of one such frame
// n such steps in one run of the clock fire the very same frames, with no round trip between.
async function frames(n) {
  if (n > 0) await page.clock.runFor(FRAME * n);
}

async function startIn(short) {
  await page.locator('#scenes .scene', { hasText: short }).click();
  await page.click('#ovBtn');
  await frames(3);
}

const state = () =>
  page.evaluate(() => {
    const S = window.MH_PROBE.S;
    const sc = S.sc;
    return {
      W: S.W,
      H: S.H,
      T: S.T,
      wind: S.wind,
      ORG: S.ORG,
      sc: { id: sc.id, grav: sc.grav, speed: sc.speed, drag: sc.drag, wind: sc.wind },
      tg: { x: S.tg.x, y: S.tg.y, r: S.tg.r },
      balloons: S.balloons.map((x) => ({ ...x })),
      banner: S.banner && { ...S.banner },
      pops: S.pops.map((p) => ({ ...p })),
      score: S.score,
      timeLeft: S.timeLeft,
    };
  });

const hud = () =>
  page.evaluate(() => ({
    score: document.getElementById('score').textContent,
    time: document.getElementById('time').textContent,
  }));

// Release points the solver may use: open play field, clear of the panels at the top and bottom.
const FIELD = { x0: 340, x1: 1240, y0: 120, y1: 590 };

/**
 * The release point whose throw, flown with the game's own physics from the state st, passes at a
 * closest distance nearest to `want` px from the moving point where(frame). Returns the point, that
 * closest distance and the frame it happens in.
 */
function solve(st, where, want = 0) {
  Object.assign(sim, { W: st.W, H: st.H, ORG: st.ORG, sc: st.sc, wind: st.wind, curl: 0 });
  let best = null;
  for (let x = FIELD.x0; x <= FIELD.x1; x += 6) {
    for (let y = FIELD.y0; y <= FIELD.y1; y += 6) {
      const v = velFrom(x, y);
      const p = { x: st.ORG.x, y: st.ORG.y, vx: v.vx, vy: v.vy, curl: 0 };
      let near = null;
      for (let f = 1; f <= 90; f++) {
        physics(p, DT);
        const q = where(f);
        const d = Math.hypot(p.x - q.x, p.y - q.y);
        if (!near || d < near.d) near = { x, y, d, f };
        if (p.y > st.H || p.x > st.W + 50) break;
      }
      if (!best || Math.abs(near.d - want) < Math.abs(best.d - want)) best = near;
    }
  }
  return best;
}

/** Where balloon bl is f frames from now (the game's rise and drift). */
const balloonAt = (st, bl) => (f) => {
  let { x, y } = bl;
  for (let i = 1; i <= f; i++) {
    y -= bl.vy * DT;
    x += (0.5 * Math.sin(0.03 * (st.T + i * DT) + bl.p) + 0.4 * st.wind) * DT;
  }
  return { x, y };
};

/** Runs frames until a balloon that `want` accepts is up in reach; returns it with the state. */
async function waitForBalloon(want, maxFrames = 60 * 40) {
  for (let f = 0; f < maxFrames; f += 10) {
    await frames(10);
    const st = await state();
    const bl = st.balloons.find((x) => want(x) && x.y < FIELD.y1 - 20 && x.y > 200);
    if (bl) return { st, bl };
  }
  throw new Error('no such balloon came up');
}

/** A real drag released at (x, y): pressed just below it, on the play field. */
async function release(x, y) {
  await page.mouse.move(x, y + 20);
  await page.mouse.down();
  await page.mouse.move(x, y, { steps: 3 });
  await page.mouse.up();
}

/** Throws at balloon bl and flies until it pops; returns the solver's answer. */
async function popIt(st, bl) {
  const aim = solve(st, balloonAt(st, bl));
  assert.ok(aim.d < bl.r, `a throw can reach the balloon (closest ${aim.d.toFixed(1)} px)`);
  await release(aim.x, aim.y);
  await frames(aim.f + 1);
  const after = await state();
  assert.ok(!after.balloons.some((x) => x.p === bl.p), 'the balloon is gone');
  return aim;
}

// The banner's text colour, #ffe9b8, in the band where the banner is drawn.
// Pixels of the banner's cream over the band it was drawn in (the drawing reports its box; the
// band is kept from the first reading, so a later one looks at the same place).
let bannerBand = null;
const bannerPixels = () =>
  page.evaluate((band) => {
    const { S, boxes } = window.MH_PROBE;
    const box = band || boxes.bannerBox();
    if (!box) return { n: 0, band: null };
    const k = S.DPR;
    const img = S.g.getImageData(Math.round(box.x * k), Math.round(box.y * k), Math.round(box.w * k), Math.round(box.h * k)).data;
    let n = 0;
    for (let i = 0; i < img.length; i += 4) {
      if (Math.abs(img[i] - 255) < 12 && Math.abs(img[i + 1] - 233) < 14 && Math.abs(img[i + 2] - 184) < 18) n += 1;
    }
    return { n, band: { ...box } };
  }, bannerBand).then(({ n, band }) => {
    bannerBand = band;
    return n;
  });

describe('bonus balloons in a Dart Room round', () => {
  after(async () => {
    await b?.close();
    b = null;
  });

  test('a thrown dart pops an ordinary balloon: +2 s and +10 points on the HUD, a popup, no banner', async () => {
    await open(7);
    await startIn('Darts');
    // The round's battle cry is up for its first 1.4 s; the first balloon comes later.
    const { st, bl } = await waitForBalloon((x) => !x.gold);
    const before = await hud();
    assert.equal(before.score, '0');
    const aim = await popIt(st, bl);
    const after = await state();
    const h = await hud();
    assert.equal(h.score, '10');
    assert.equal(after.score, 10);
    // Two seconds added, less the flight.
    const flew = ((aim.f + 1) * FRAME) / 1000;
    assert.ok(Math.abs(after.timeLeft - (st.timeLeft + 2 - flew - (3 * FRAME) / 1000)) < 0.2, `${after.timeLeft}`);
    assert.ok(Number(h.time) > Number(before.time), `clock rose: ${before.time} -> ${h.time}`);
    const pop = after.pops.find((p) => p.text === '+2s  +10');
    assert.ok(pop && !pop.big, 'an ordinary popup');
    assert.equal(after.banner, null);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('a golden balloon pays +5 s and +25 and shows "Golden balloon!" across the top', async () => {
    await open(GOLD_SEED);
    await startIn('Darts');
    const { st, bl } = await waitForBalloon((x) => x.gold);
    const before = await hud();
    await popIt(st, bl);
    await frames(12); // past the banner's grow-in
    const after = await state();
    const h = await hud();
    assert.equal(h.score, '25');
    assert.ok(Number(h.time) >= Number(before.time) + 4, `clock rose: ${before.time} -> ${h.time}`);
    assert.equal(after.banner?.text, 'Golden balloon!');
    assert.ok(after.pops.some((p) => p.text === '+5s  +25' && p.big), 'a big popup');
    bannerBand = null;
    assert.ok((await bannerPixels()) > 300, 'the banner is painted');

    await frames(90); // 1.5 s on: the banner is gone, and so is its paint
    assert.equal((await state()).banner, null);
    assert.equal(await bannerPixels(), 0);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('in slow motion popups and the banner age in real time, particles at the slowed rate', async () => {
    await open(7);
    await startIn('Darts');
    await frames(100); // the battle cry is gone
    const o = (await state()).ORG;
    await release(o.x, 400); // straight into the bullseye: a strong hit slows the game
    let st;
    for (let i = 0; i < 60; i++) {
      await frames(1);
      st = await page.evaluate(() => window.MH_PROBE.S.slowT);
      if (st > 0) break;
    }
    assert.ok(st > 0.5, `slow motion started (${st})`);
    const read = () =>
      page.evaluate(() => {
        const S = window.MH_PROBE.S;
        return { pop: S.pops[0].t, banner: S.banner.t, life: S.parts[0].life, n: S.parts.length };
      });
    const a = await read();
    await frames(12);
    const c = await read();
    const secs = (12 * FRAME) / 1000;
    assert.ok(Math.abs(c.pop - a.pop - 1.2 * secs) < 0.01, `popup aged ${c.pop - a.pop}`);
    assert.ok(Math.abs(c.banner - a.banner - secs) < 0.01, `banner aged ${c.banner - a.banner}`);
    // The first particle is a dot of the burst with the default decay of 0.025 per frame unit.
    assert.ok(Math.abs(a.life - c.life - 0.025 * 12 * (FRAME / 16.67) * 0.35) < 0.002, `particle aged ${a.life - c.life}`);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });
});

describe('reference frames', () => {
  after(async () => {
    await b?.close();
    b = null;
  });

  test('Holi: a hit throws colour and powder, then a golden balloon bursts into confetti under its banner', async () => {
    await open(1); // its golden balloon comes up where a dart can still reach it after the hit
    await startIn('Holi');
    const { st } = await waitForBalloon((x) => x.gold);
    // First the target, then the balloon, timed so that both land close together.
    // Off the centre, in the 20 ring: a centre hit would slow the game down under the second throw.
    const hit = solve(st, () => st.tg, 0.4 * st.tg.r);
    assert.ok(Math.abs(hit.d - 0.4 * st.tg.r) < 5, `a throw reaches the ring (closest ${hit.d.toFixed(1)} px)`);
    await release(hit.x, hit.y);
    await frames(25); // the next projectile is ready after 0.35 s
    const st2 = await state();
    await popIt(st2, st2.balloons.find((x) => x.gold));
    await frames(6);
    const now = await state();
    assert.equal(now.banner?.text, 'Golden balloon!');
    assert.ok(now.pops.length >= 2, 'popups of the hit and the balloon');
    const counts = await page.evaluate(() => {
      const n = {};
      for (const p of window.MH_PROBE.S.parts) n[p.shape] = (n[p.shape] || 0) + 1;
      return n;
    });
    assert.equal(counts.conf, 50);
    assert.equal(counts.puff, 14);
    matchReference(await page.screenshot({ animations: 'disabled' }), 'effects-holi-1280');
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('ordinary and golden balloons rising together', async () => {
    await open(BOTH_SEED);
    await startIn('Darts');
    // Wait for a frame with both kinds up and clear of the panels.
    let shot = null;
    for (let f = 0; f < 60 * 50 && !shot; f += 10) {
      await frames(10);
      const bs = (await state()).balloons;
      const up = bs.filter((x) => x.y < 530 && x.y > 130);
      if (up.some((x) => x.gold) && up.some((x) => !x.gold)) shot = up;
    }
    assert.ok(shot, 'both kinds came up together');
    // Just the balloons with their strings, as they are drawn over the scene.
    const x0 = Math.min(...shot.map((q) => q.x - 2 * q.r));
    const x1 = Math.max(...shot.map((q) => q.x + 2 * q.r));
    const y0 = Math.min(...shot.map((q) => q.y - 2 * q.r));
    const y1 = Math.max(...shot.map((q) => q.y + 3.5 * q.r));
    const clip = { x: Math.floor(x0), y: Math.floor(y0), width: Math.ceil(x1 - x0), height: Math.ceil(y1 - y0) };
    matchReference(await page.screenshot({ animations: 'disabled', clip }), 'balloons-1280');
  });
});
