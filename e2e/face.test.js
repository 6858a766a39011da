// The target's character in Chromium at 1280 x 800 on a fake clock: the face in each mood, the
// dizzy stars and the speech bubble, and every kind of hit mark on its own scene's target.
// The face record and the marks are set through MH_PROBE.S, so each frame shows one known state;
// the backdrops and stage props are switched off in the page so only the target is compared.
// Run the file whole: each scene's round starts from the state the earlier tests left (the random
// sequence, the clock), so a single test picked out by name may draw its target a pixel apart.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, matchReference, startServer } from './lib/index.js';

// The fake clock starts at a fixed time and is paused at a fixed time after the page loads: from
// there on every frame's timestamp, and so the target's bob, is the same on every run.
const CLOCK_START = Date.UTC(2026, 0, 1, 12);
const CLOCK_PAUSE = CLOCK_START + 60000;

let server;
let b;
let page;

before(async () => {
  server = await startServer();
  b = await launch({ seed: 11, clock: { time: CLOCK_START } });
  page = b.page;
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.goto(server.url);
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('zt_3d', '0');
    localStorage.setItem('mh_lang', 'en');
  });
  await b.goto(server.url);
  // The installed clock still runs on with real time; paused, it moves only frame by frame.
  await page.clock.pauseAt(CLOCK_PAUSE);
  await b.frames(5);
});
after(async () => {
  await b?.close();
  await server?.close();
});

/** Starts a round in the scene with this button text and lets its greeting pass. */
async function roundIn(short) {
  await page.locator('#scenes .scene', { hasText: short }).click();
  await b.frames(2);
  await page.click('#ovBtn');
  await b.frames(100); // past the greeting line at 1.3 s
  await page.evaluate(() => {
    const { S } = window.MH_PROBE;
    // Only the target: no backdrop, props, banner, popups or particles in the frame.
    S.sc.bg = null;
    S.sc.stage = null;
    S.banner = null;
    S.pops.length = 0;
    S.parts.length = 0;
    S.face.bubble = null;
    S.face.dizzy = 0;
    S.T = 600; // the same idle animation whatever ran before
  });
}

/** The face record's fields for the next frames; its timers are held so nothing changes on its own. */
const setFace = (fields) =>
  page.evaluate((f) => {
    const face = window.MH_PROBE.S.face;
    Object.assign(face, { moodT: 100, blink: 0, blinkT: 100, dizzy: 0, bubble: null }, f);
  }, fields);

/** A screenshot of the box round the target, with room above it for the stars and the bubble. */
async function shotOfTarget(extraTop = 0, extraSide = 0) {
  const box = await page.evaluate(() => {
    const { tg } = window.MH_PROBE.S;
    const hw = tg.kind === 'circle' ? tg.r : tg.w / 2;
    const hh = tg.kind === 'circle' ? tg.r : tg.h / 2;
    return { x: tg.x, y: tg.y, hw, hh };
  });
  const m = 24;
  const x = Math.max(0, Math.round(box.x - box.hw - m - extraSide));
  const y = Math.max(0, Math.round(box.y - box.hh - m - extraTop));
  const w = Math.min(1280 - x, Math.round(2 * box.hw + 2 * m + 2 * extraSide));
  const h = Math.min(800 - y, Math.round(box.y + box.hh + m - y));
  return page.screenshot({ clip: { x, y, width: w, height: h }, animations: 'disabled' });
}

describe('the cartoon face', () => {
  before(() => roundIn('Archery'));

  const MOODS = [
    ['idle', { mood: 'idle' }],
    ['idle-blink', { mood: 'idle', blink: 0.1 }],
    ['ouch', { mood: 'ouch' }],
    ['dizzy', { mood: 'dizzy' }],
    ['dizzy-blink', { mood: 'dizzy', blink: 0.1 }],
    ['smug', { mood: 'smug' }],
  ];
  for (const [name, fields] of MOODS) {
    test(`mood ${name}`, async () => {
      await setFace(fields);
      await b.frames(2);
      matchReference(await shotOfTarget(), `face-${name}`);
    });
  }

  test('the pupils follow the aim point', async () => {
    await setFace({ mood: 'idle' });
    // Aiming up and to the far right; the aim point is held while the gaze settles.
    await page.evaluate(() => {
      window.MH_PROBE.S.aim = { x: 1200, y: 200 };
    });
    await b.frames(30);
    const look = await page.evaluate(() => ({ ...window.MH_PROBE.S.face.look }));
    matchReference(await shotOfTarget(), 'face-look-aim');
    await page.evaluate(() => {
      window.MH_PROBE.S.aim = null;
    });
    await b.frames(100); // the controls, hidden while aiming, come back

    assert.ok(look.x > 0.8, `looks right while aiming: ${JSON.stringify(look)}`);
  });

  test('dizzy stars and a speech bubble above the target', async () => {
    await setFace({ mood: 'dizzy', dizzy: 1.8, bubble: { text: 'Is that all you have got?', t: 0.5, d: 3 } });
    await b.frames(2);
    matchReference(await shotOfTarget(70, 120), 'face-stars-bubble');
  });

  test('with a photo: no face, but the stars and the bubble still show', async () => {
    await page.click('#sample');
    await b.frames(10);
    assert.ok(await page.evaluate(() => !!window.MH_PROBE.S.photo), 'the sample portrait is loaded');
    await setFace({ mood: 'ouch', dizzy: 1.8, bubble: { text: 'Ouch!', t: 0.5, d: 3 } });
    await b.frames(2);
    matchReference(await shotOfTarget(70, 120), 'face-photo-stars-bubble');
    await page.click('#clearPhoto');
    await b.frames(2);
  });
});

// Marks: one at the centre, one off to the side, one overhanging the edge, drips young and grown.
const MARKS = [
  ['bandage', 'Quarry'],
  ['splat', 'Snow'],
  ['holi', 'Holi'],
  ['tomato', 'Tamatar'],
  ['chappal', 'Chappal'],
  ['egg', 'Anda'],
];

describe('hit marks', () => {
  for (const [type, short] of MARKS) {
    test(`${type} marks`, async () => {
      await roundIn(short);
      await setFace({ mood: 'idle' });
      await page.evaluate((type) => {
        const { S } = window.MH_PROBE;
        const hw = S.tg.kind === 'circle' ? S.tg.r : S.tg.w / 2;
        const col = ['#ff3d8b', '#2bd47d', '#3aa0ff'];
        S.marks.length = 0;
        [
          [0, 0, 0, 1, 2.3, 0],
          [-0.45, -0.35, 0.6, 0.88, 5.1, 6],
          [0.9, 0.3, -0.5, 1.12, 8.2, 20],
        ].forEach(([fx, fy, rot, s, seed, drip], i) =>
          S.marks.push({ type, col: col[i], drip, lx: fx * hw, ly: fy * hw, rot, s, seed }),
        );
      }, type);
      await b.frames(2);
      matchReference(await shotOfTarget(), `marks-${type}`);
    });
  }
  test("the keeper's own face, wincing, with a plaster", async () => {
    await roundIn('Penalty');
    await setFace({ mood: 'ouch' });
    await page.evaluate(() => {
      const { S } = window.MH_PROBE;
      S.marks.length = 0;
      S.marks.push({ type: 'bandage', col: null, drip: 0, lx: 0.3 * S.tg.r, ly: -0.2 * S.tg.r, rot: 0.3, s: 1, seed: 4 });
    });
    await b.frames(2);
    matchReference(await shotOfTarget(), 'face-keeper-ouch');
  });
  after(() => assert.deepEqual(b.unexpectedErrors(['vo.js']), []));
});
