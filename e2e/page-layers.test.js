// The page's own layers at every window size: for each scene, size and state, the rectangles of
// the panels, the card, the commentary box, the banner, the target and its bubble are read from
// the page, and no two that must stay apart may overlap, nor may any leave the window. One page
// is resized from size to size; the states are reached in the page on a paused clock.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, matchReference, startServer } from './lib/index.js';
import { SC_LIST } from '../web/src/core/scenes.js';

const SIZES = [
  [480, 360],
  [600, 800],
  [800, 600],
  [1024, 768],
  [1280, 800],
  [1920, 1080],
  [2560, 1440],
  [3840, 2160],
];
const STATES = ['card', 'round', 'result', 'settings'];
// Pairs that must not overlap, by the names the page reading below gives the rectangles.
const APART = [
  ['top', 'comm'], ['top', 'banner'], ['top', 'bubble'], ['top', 'target'], ['top', 'card'],
  ['comm', 'banner'], ['comm', 'bubble'], ['comm', 'target'], ['banner', 'bubble'], ['banner', 'figure'],
  ['card', 'scenes'], ['card', 'setPanel'], ['card', 'tools'], ['card', 'hint'], ['card', 'toggle'],
  ['toggle', 'scenes'], ['toggle', 'setPanel'], ['toggle', 'tools'], ['toggle', 'hint'],
  ['top', 'scenes'], ['top', 'setPanel'], ['top', 'tools'],
  ['target', 'scenes'], ['target', 'setPanel'], ['target', 'tools'], ['bubble', 'scenes'], ['bubble', 'tools'],
];
// The longest line of commentary a round start shows, and the longest round-start cry.
const LINE = 'Shaandaar nishana! Kya baat hai, ekdum beech mein, ab rukna nahi!';
const CRY = 'Main tenu chaddanga nahi!';

let server;
let b;
before(async () => {
  server = await startServer();
  b = await launch({ seed: 2, clock: true });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
    localStorage.setItem('zt_3d', '0');
  });
  await b.goto(server.url);
  // End states only: the panels' slides and fades run on real time, which the test does not wait for.
  await b.page.addStyleTag({ content: '*,*::before,*::after{transition:none!important;animation:none!important}' });
  await b.frames(2);
});
after(async () => {
  await b?.close();
  await server?.close();
});

test('no layer covers another a player needs, and none leaves the window', async () => {
  const { page } = b;
  const faults = [];
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((w) => window.MH_PROBE.S.W === w, width);
    for (let i = 0; i < SC_LIST.length; i++) {
      for (const state of STATES) {
        await page.evaluate(
          ([k, st, line, cry]) => {
            const $ = (id) => document.getElementById(id);
            $('ui').classList.remove('off');
            window.MH_PROBE.S.manualOff = false;
            window.MH_PROBE.S.autoHidden = false;
            $('comm').classList.remove('show');
            document.querySelectorAll('#scenes .scene')[k].click();
            if ($('setPanel').hidden === false) $('setBtn').click();
            const S = window.MH_PROBE.S;
            if (st === 'round' || st === 'result') $('ovBtn').click();
            if (st === 'round') {
              $('commTxt').textContent = line;
              $('comm').classList.add('show');
              S.banner = { text: cry, t: 0.5 };
              S.face.bubble = { text: 'Aur maro! Bas itna hi?', t: 0.5, d: 3 };
            }
            if (st === 'result') S.timeLeft = 0.001;
            if (st === 'settings') $('setBtn').click();
            // The observers that re-place the layers report with the browser's own rendering,
            // which runs on real time; the pass is run here at once instead.
            window.MH_PROBE.boxes.layoutLayers();
          },
          [i, state, LINE, CRY],
        );
        // Two frames: the round's clock runs out, the banner and bubble are drawn.
        await page.clock.runFor(40);
        await page.evaluate(() => window.MH_PROBE.boxes.layoutLayers());
        await page.clock.runFor(20);
        const got = await page.evaluate((st) => {
          const { S, boxes } = window.MH_PROBE;
          const rect = (sel) => {
            const e = document.querySelector(sel);
            if (!e) return null;
            const r = e.getBoundingClientRect();
            if (!r.width || !r.height || getComputedStyle(e).visibility === 'hidden') return null;
            return { x: r.left, y: r.top, w: r.width, h: r.height };
          };
          const { tg } = S;
          const hw = tg.kind === 'circle' ? tg.r : tg.w / 2;
          const hh = tg.kind === 'circle' ? tg.r : tg.h / 2;
          const top = rect('#ui .top');
          return {
            W: innerWidth,
            H: innerHeight,
            overlay: !document.getElementById('overlay').classList.contains('hide'),
            r: {
              top,
              brand: rect('.brand'),
              hud: rect('.hud'),
              comm: document.getElementById('comm').classList.contains('show') ? rect('#comm') : null,
              scenes: rect('#scenes'),
              setPanel: rect('#setPanel'),
              tools: rect('.tools'),
              hint: rect('.hint'),
              toggle: rect('#toggle'),
              card: document.getElementById('overlay').classList.contains('hide') ? null : rect('.card'),
              banner: boxes.bannerBox() && { ...boxes.bannerBox() },
              bubble: boxes.bubbleBox() && { ...boxes.bubbleBox() },
              target: st === 'card' || st === 'round' ? { x: tg.x - hw, y: tg.y - hh, w: 2 * hw, h: 2 * hh } : null,
              // The target as drawn: the keeper with his arms, gloves and shorts, any other target itself.
              figure: st === 'card' || st === 'round' ? boxes.figureBox() : null,
            },
          };
        }, state);
        const where = `${SC_LIST[i].id} ${width}x${height} ${state}`;
        if ((state === 'round') === got.overlay) faults.push(`${where}: card ${got.overlay ? 'shown' : 'hidden'}`);
        const meet = (a, c) => a.x < c.x + c.w - 0.5 && c.x < a.x + a.w - 0.5 && a.y < c.y + c.h - 0.5 && c.y < a.y + a.h - 0.5;
        for (const [a, c] of APART) {
          if (got.r[a] && got.r[c] && meet(got.r[a], got.r[c])) faults.push(`${where}: ${a} meets ${c}`);
        }
        for (const [k, r] of Object.entries(got.r)) {
          if (r && (r.x < -0.5 || r.y < -0.5 || r.x + r.w > got.W + 0.5 || r.y + r.h > got.H + 0.5)) {
            faults.push(`${where}: ${k} outside the window`);
          }
        }
        if (state === 'round' && !got.r.banner) faults.push(`${where}: no banner drawn`);
        if (state !== 'round' && !got.r.card) faults.push(`${where}: no card to press`);
      }
    }
  }
  assert.deepEqual(faults, []);
  assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
});

// How the layers look in the two small windows, the scene card and a round with a line of
// commentary, a banner and the target's bubble showing.
test('reference pictures of the card and of a round at 600 x 800 and 800 x 600', async () => {
  const shots = [];
  for (const [width, height] of [[600, 800], [800, 600]]) {
    const c = await launch({ seed: 7, clock: true, viewport: { width, height } });
    try {
      await c.context.addInitScript(() => {
        window.MH_PROBE = {};
        localStorage.setItem('zt_3d', '0');
      });
      const { page } = c;
      await c.goto(server.url);
      await page.addStyleTag({ content: '*,*::before,*::after{transition:none!important;animation:none!important}' });
      // The controls are shown in the narrow window too, as after the hide button.
      await page.evaluate(() => {
        if (document.getElementById('ui').classList.contains('off')) document.getElementById('toggle').click();
      });
      await c.frames(3);
      await page.evaluate(() => window.MH_PROBE.boxes.layoutLayers());
      await c.frames(1);
      shots.push([`layers-card-${width}x${height}`, await page.screenshot({ animations: 'disabled' })]);

      const holi = SC_LIST.findIndex((s) => s.id === 'holi');
      await page.evaluate(
        ([k, line, cry]) => {
          const { S } = window.MH_PROBE;
          document.querySelectorAll('#scenes .scene')[k].click();
          document.getElementById('ovBtn').click();
          document.getElementById('commTxt').textContent = line;
          document.getElementById('comm').classList.add('show');
          S.banner = { text: cry, t: 0.5 };
          S.face.bubble = { text: 'Aur maro! Bas itna hi?', t: 0.5, d: 3 };
          window.MH_PROBE.boxes.layoutLayers();
        },
        [holi, LINE, CRY],
      );
      await c.frames(2);
      shots.push([`layers-round-${width}x${height}`, await page.screenshot({ animations: 'disabled' })]);
      assert.deepEqual(c.unexpectedErrors(['vo.js']), []);
    } finally {
      await c.close();
    }
  }
  for (const [name, png] of shots) matchReference(png, name);
});

// Where the web view accepts backdrop-filter but paints no blur (the Linux window's WebKitGTK,
// told by its user agent) the panels take the denser fill; Chromium keeps the blur.
test('glass panels: blur where it is painted, a denser fill where it is not', async () => {
  const looks = {};
  const UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';
  for (const [name, opts] of [['chromium', {}], ['webkitgtk', { userAgent: UA }]]) {
    const c = await launch({ seed: 1, clock: true, ...opts });
    try {
      await c.goto(server.url);
      await c.frames(2);
      looks[name] = await c.page.evaluate(() => {
        const cs = getComputedStyle(document.querySelector('.hud'));
        return [document.documentElement.classList.contains('no-blur'), cs.backgroundColor, cs.backdropFilter];
      });
    } finally {
      await c.close();
    }
  }
  assert.deepEqual(looks, {
    chromium: [false, 'rgba(16, 14, 22, 0.66)', 'blur(16px) saturate(1.2)'],
    webkitgtk: [true, 'rgba(16, 14, 22, 0.9)', 'none'],
  });
});
