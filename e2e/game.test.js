// The game as a whole in Chromium, on a fake clock: throws made with a real pointer drag, the HUD,
// the round running out, the result card, scene switches and best scores across reloads.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runRoundFor, startServer } from './lib/index.js';

// At 1280 x 800 the Dart Room launches from (640, 736) and its board's centre sits at x = 640,
// 192 px in radius: a release straight above the launch point sends the dart through the centre.
const DART_ORIGIN = { x: 640, y: 736 };

let server;
let b;
let page;

before(async () => {
  server = await startServer();
  b = await launch({ seed: 7, clock: true, lowRes: true });
  page = b.page;
  // Read-only view of the game state (MH_PROBE.S), for timing a throw to the clock.
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
});
after(async () => {
  await b?.close();
  await server?.close();
});

/** The served page, freshly loaded on empty storage (or on the storage given). */
async function freshPage(stored = {}) {
  await b.goto(server.url);
  await page.evaluate((kv) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(kv)) localStorage.setItem(k, v);
  }, stored);
  await b.goto(server.url);
  await b.frames(5);
}

// A scene is chosen with a click on its button, from the card as well as during a round.
const chooseScene = (short) => page.locator('#scenes .scene', { hasText: short }).click();

async function hud() {
  return page.evaluate(() => {
    const t = (id) => document.getElementById(id).textContent;
    return {
      score: t('score'),
      hits: t('hits'),
      acc: t('acc'),
      combo: t('combo'),
      time: t('time'),
      best: t('best'),
      low: document.getElementById('time').classList.contains('low'),
      relief: document.getElementById('relief').style.width,
    };
  });
}

async function card() {
  return page.evaluate(() => {
    const el = (id) => document.getElementById(id);
    return {
      shown: !el('overlay').classList.contains('hide'),
      eyebrow: el('ovEyebrow').textContent,
      title: el('ovTitle').textContent,
      text: el('ovText').textContent,
      score: el('ovScore').hidden ? null : el('ovScore').textContent,
      btn: el('ovBtn').textContent,
      stars: el('ovStars').hidden
        ? null
        : [...el('ovStars').children].map((s) => [s.textContent, s.classList.contains('on'), s.style.animationDelay]),
    };
  });
}

/** A real drag on the play field, released at (x, y), then `frames` frames of flight. */
async function throwTo(x, y, frames = 60) {
  await page.mouse.move(x, y + 40);
  await page.mouse.down();
  await page.mouse.move(x, y, { steps: 4 });
  await page.mouse.up();
  await b.frames(frames);
}

const bullseye = () => throwTo(DART_ORIGIN.x, 400);
// A flat throw to the far left, well below the board: it leaves the screen without touching it.
const wide = () => throwTo(60, DART_ORIGIN.y, 60);

describe('playing a round in the Dart Room', () => {
  beforeEach(async () => {
    await freshPage();
    await chooseScene('Darts');
    await page.click('#ovBtn');
    await b.frames(3);
  });

  test('a drag released straight above the launch point hits the bullseye for 50', async () => {
    assert.equal((await card()).shown, false, 'the card is hidden during a round');
    await bullseye();
    const h = await hud();
    assert.equal(h.score, '50');
    assert.equal(h.hits, '1');
    assert.equal(h.acc, '100%');
    assert.equal(h.combo, '–', 'a single hit is no combo yet');
    assert.equal(h.relief, '4%');
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('hits build the combo and a miss breaks it', async () => {
    await bullseye();
    await bullseye(); // the board has jumped, but by less than its radius: still a hit
    let h = await hud();
    assert.equal(h.hits, '2');
    assert.equal(h.combo, '×1.1');
    const scored = Number(h.score);
    assert.ok(scored > 50 && scored <= 105, h.score);

    await wide();
    h = await hud();
    assert.equal(h.combo, '–');
    assert.equal(h.hits, '2');
    assert.equal(h.score, String(scored), 'a miss costs no points');
    assert.equal(h.acc, '67%');
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  // The one round of the browser tests played for its whole minute; the others play their last
  // seconds (runRoundFor).
  test('the round runs out at 60 s and shows the result card', async () => {
    await bullseye(); // about 1 s into the round
    await page.clock.runFor(51_000); // about 8 s left
    let h = await hud();
    assert.ok(Number(h.time) >= 6 && Number(h.time) <= 9, h.time);
    assert.equal(h.low, true, 'the clock warns below 10 s');
    assert.equal((await card()).shown, false);

    await page.clock.runFor(9_000);
    h = await hud();
    assert.equal(h.time, '0');
    assert.equal(h.low, false, 'no warning once the round is over');
    assert.equal(h.best, '50');
    assert.deepEqual(await card(), {
      shown: true,
      eyebrow: 'Time khatam!',
      title: 'Naya record! Balle balle!',
      text: 'Thoda sukoon mila. 1 hit, 1 shot · 100% nishana',
      score: '50',
      btn: 'Ik hor round!',
      stars: [
        ['★', true, '0.15s'],
        ['★', false, '0.33s'],
        ['★', false, '0.51s'],
      ],
    });
    assert.equal(await page.evaluate(() => localStorage.getItem('zt_best')), '{"darts":50}');

    // Throwing is refused on the result card; its button starts a fresh round.
    await throwTo(DART_ORIGIN.x, 400, 10);
    assert.equal((await hud()).score, '50');
    await page.click('#ovBtn');
    await b.frames(2);
    h = await hud();
    assert.equal((await card()).shown, false);
    assert.deepEqual([h.score, h.hits, h.acc, h.time, h.best], ['0', '0', '–', '60', '50']);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('a round without a hit gets the last tier line, no stars and no best', async () => {
    await wide();
    await runRoundFor(page, 60_000);
    const c = await card();
    assert.equal(c.title, 'Vadiya session!');
    assert.equal(c.text, 'Koi gal nahi, phir try kar! 0 hit, 1 shot · 0% nishana');
    assert.equal(c.score, '0');
    assert.deepEqual(
      c.stars.map((s) => s[1]),
      [false, false, false],
    );
    assert.equal(await page.evaluate(() => localStorage.getItem('zt_best')), null);
  });

  test('a dart still flying at time-up scores on the HUD, but neither on the card nor as a best', async () => {
    // Pause the fake clock so the throw can be placed 0.2 s before time-up; the dart needs about
    // 0.35 s to reach the board.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);
    try {
      const left = await page.evaluate(() => window.MH_PROBE.S.timeLeft);
      await runRoundFor(page, Math.round(left * 1000) - 200);
      await throwTo(DART_ORIGIN.x, 400, 0);
      assert.equal((await hud()).hits, '0');
      await b.frames(60);
      const c = await card();
      assert.equal(c.title, 'Vadiya session!');
      assert.equal(c.text, 'Koi gal nahi, phir try kar! 0 hit, 1 shot · 0% nishana');
      assert.equal(c.score, '0');
      const h = await hud();
      assert.deepEqual([h.score, h.hits, h.time, h.best], ['50', '1', '0', '0']);
      assert.equal(await page.evaluate(() => localStorage.getItem('zt_best')), null);
    } finally {
      await page.clock.resume();
    }
  });

  test('switching scene or restarting mid-round abandons the round without a best', async () => {
    await bullseye();
    assert.equal((await hud()).score, '50');
    await chooseScene('Archery');
    await b.frames(2);
    assert.deepEqual(await card(), {
      shown: true,
      eyebrow: 'Scene',
      title: 'Archery Range',
      text: 'Pull back to aim and power. Watch the wind, it drifts your shot.',
      score: null,
      btn: 'Shuru karo',
      stars: null,
    });
    let h = await hud();
    assert.deepEqual([h.score, h.hits, h.time, h.best], ['0', '0', '60', '0']);
    await page.clock.runFor(65_000);
    assert.equal((await card()).title, 'Archery Range', 'the abandoned round never ends');

    await chooseScene('Darts');
    await page.click('#ovBtn');
    await bullseye();
    await page.click('#start'); // "Start round" mid-round: a fresh round at once
    await b.frames(2);
    h = await hud();
    assert.deepEqual([h.score, h.hits, h.time, h.best], ['0', '0', '60', '0']);
    assert.equal((await card()).shown, false);
    assert.equal(await page.evaluate(() => localStorage.getItem('zt_best')), null);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });
});

describe('the scene card', () => {
  test('scene buttons take a click while the card shows; a drag beside the card throws nothing', async () => {
    await freshPage();
    await chooseScene('Darts');
    let c = await card();
    assert.deepEqual([c.shown, c.title], [true, 'Dart Room']);
    assert.equal(await page.locator('#scenes .scene.on').textContent(), 'Darts');
    await throwTo(DART_ORIGIN.x - 300, 400); // on the open field, to the left of the card
    const h = await hud();
    assert.deepEqual([h.score, h.acc], ['0', '–'], 'no throw outside a round');
    c = await card();
    assert.deepEqual([c.shown, c.title], [true, 'Dart Room']);
  });
});

describe('best scores across reloads', () => {
  test('each scene keeps its best after a reload', async () => {
    await freshPage({ zt_best: '{"archery":410}' });
    assert.equal((await hud()).best, '410', 'the Archery Range shows its stored best');
    await chooseScene('Darts');
    assert.equal((await hud()).best, '0');
    await page.click('#ovBtn');
    await bullseye();
    await runRoundFor(page, 60_000);
    assert.equal((await card()).title, 'Naya record! Balle balle!');

    await b.goto(server.url);
    await b.frames(3);
    assert.equal((await hud()).best, '410');
    await chooseScene('Darts');
    assert.equal((await hud()).best, '50');
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('zt_best'))), { archery: 410, darts: 50 });
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });

  test('an unreadable stored map counts as empty and is replaced by the next best', async () => {
    await freshPage({ zt_best: '{"darts": 9' });
    await chooseScene('Darts');
    assert.equal((await hud()).best, '0');
    await page.click('#ovBtn');
    await bullseye();
    await runRoundFor(page, 60_000);
    assert.equal(await page.evaluate(() => localStorage.getItem('zt_best')), '{"darts":50}');
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });
});

describe('start-up', () => {
  after(async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('a window narrower than 700 px opens with the controls hidden by the player setting', async () => {
    const controls = () =>
      page.evaluate(() => ({
        hidden: document.getElementById('ui').classList.contains('off'),
        toggle: document.getElementById('toggle').textContent,
      }));
    await page.setViewportSize({ width: 699, height: 800 });
    await freshPage();
    assert.deepEqual(await controls(), { hidden: true, toggle: 'Show controls' });
    await page.setViewportSize({ width: 700, height: 800 });
    await freshPage();
    assert.deepEqual(await controls(), { hidden: false, toggle: 'Hide controls' });
  });

  test('the first card is the Archery Range scene card, in the saved display language', async () => {
    await freshPage({ mh_lang: 'en' });
    const c = await card();
    assert.deepEqual([c.shown, c.eyebrow, c.title, c.score, c.btn], [true, 'Scene', 'Archery Range', null, 'Begin']);
    const h = await hud();
    assert.deepEqual([h.score, h.acc, h.combo, h.time, h.best], ['0', '–', '–', '60', '0']);
    assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
  });
});

describe('the frame loop', () => {
  test('a fault while drawing one frame neither stops the loop nor leaves the shake offset behind', async () => {
    await freshPage();
    await page.evaluate(() => {
      const S = window.MH_PROBE.S;
      const bg = S.sc.bg;
      S.shakeAmt = 30; // the frame is drawn shaken, inside its saved state
      S.sc.bg = () => {
        S.sc.bg = bg;
        throw new Error('backdrop failed');
      };
    });
    // The installed clock also runs on real time, so the failing frame may come before or inside
    // this step; either way the fault surfaces once and is gone.
    await b.frames(1).catch((e) => assert.match(String(e), /backdrop failed/));
    const before = await page.evaluate(() => window.MH_PROBE.S.T);
    await b.frames(10);
    const after = await page.evaluate(() => {
      const S = window.MH_PROBE.S;
      S.shakeAmt = 0;
      const m = S.g.getTransform();
      return { T: S.T, shifted: m.e !== 0 || m.f !== 0, hookRan: !String(S.sc.bg).includes('backdrop failed') };
    });
    assert.ok(after.hookRan, 'the failing backdrop was drawn once');
    assert.ok(after.T > before, 'frames go on after the fault');
    assert.equal(after.shifted, false, 'no shake offset stacked up');
  });

  // A shift by a fraction of a pixel would make every copy of a window-sized layer a resampling.
  test('a shaking field is shifted by whole device pixels, at pixel ratios 0.5 and 1.5', async () => {
    const other = await launch({ seed: 7, clock: true, deviceScaleFactor: 1.5 });
    try {
      await other.context.addInitScript(() => {
        window.MH_PROBE = {};
      });
      await other.goto(server.url);
      await other.frames(5);
      await freshPage();
      for (const [game, dpr] of [[b, 0.5], [other, 1.5]]) {
        await game.page.evaluate(() => {
          const S = window.MH_PROBE.S;
          const bg = S.sc.bg;
          window.shifts = [];
          // The backdrop is drawn inside the shift: its transform tells the shift in device pixels.
          S.sc.bg = (t) => {
            const m = S.g.getTransform();
            window.shifts.push([m.a, m.e, m.f]);
            S.shakeAmt = 3.7;
            if (typeof bg === 'function') bg(t);
          };
          S.shakeAmt = 3.7;
        });
        await game.frames(12);
        const shifts = await game.page.evaluate(() => window.shifts.splice(0));
        assert.ok(shifts.length >= 10, `${dpr}: ${shifts.length} frames drawn`);
        for (const [a, e, f] of shifts) {
          assert.equal(a, dpr, 'the field keeps its pixel ratio');
          assert.ok(Number.isInteger(e) && Number.isInteger(f), `${dpr}: shifted by ${e}, ${f} device px`);
          assert.ok(Math.abs(e) <= 3.7 * dpr + 0.5 && Math.abs(f) <= 3.7 * dpr + 0.5, `${dpr}: shifted by ${e}, ${f} device px`);
        }
        assert.ok(shifts.some(([, e, f]) => e !== 0 || f !== 0), `${dpr}: the field shakes`);
      }
    } finally {
      await other.close();
    }
  });
});
