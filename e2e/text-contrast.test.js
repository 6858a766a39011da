// Texts over the scenery read on any backdrop: the banner, the popups and the hint line, taken
// from screenshots over the backdrops where they were weakest (the Holi sky, the chappal wall,
// the egg scene's tiles, the pale gong, the knife crate, the theatre poster, the snow field). The
// contrast of a text's own pixels to the pixels right around its letters must be 3:1 or more.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { PNG } from 'pngjs';
import { launch, startServer } from './lib/index.js';
import { SC_LIST } from '../web/src/core/scenes.js';

// [scene, what, the text's fill colour (the hint's letters are found otherwise)]
const CASES = [
  ['holi', 'banner', [0xff, 0xe9, 0xb8]],
  ['chappal', 'banner', [0xff, 0xe9, 0xb8]],
  ['eggs', 'banner', [0xff, 0xe9, 0xb8]],
  ['rocks', 'popup', [0xf4, 0xec, 0xdd]],
  ['knives', 'popup', [0xf4, 0xec, 0xdd]],
  ['tomato', 'popup', [0xf4, 0xec, 0xdd]],
  ['snow', 'hint', null],
];

let server;
let b;
before(async () => {
  server = await startServer();
  b = await launch({ seed: 5, clock: true });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
    localStorage.setItem('zt_3d', '0');
  });
  await b.goto(server.url);
  await b.frames(2);
});
after(async () => {
  await b?.close();
  await server?.close();
});

// WCAG's relative luminance of an sRGB colour.
const lin = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
const lum = (r, g, bl) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(bl);
const median = (a) => a.sort((x, y) => x - y)[a.length >> 1];

/**
 * The contrast ratio of a text to its surround in a screenshot: the text's pixels are those near
 * its fill colour (in `maskPng`, a second shot with the text in another colour, when given); its
 * surround, the other pixels at most 3 px from a text pixel.
 */
function contrast(png, fill, maskPng = png) {
  const { width: w, height: h, data } = png;
  const m = maskPng.data;
  const isText = new Uint8Array(w * h);
  for (let i = 0; i < w * h; i++) {
    const [r, g, bl] = [m[4 * i], m[4 * i + 1], m[4 * i + 2]];
    // The letters' bodies: pixels at least two thirds magenta (the edges blend with the surround).
    if (maskPng !== png) isText[i] = r - g > 170 && bl - g > 170 ? 1 : 0;
    else isText[i] = Math.abs(r - fill[0]) + Math.abs(g - fill[1]) + Math.abs(bl - fill[2]) < 36 ? 1 : 0;
  }
  const text = [];
  const ring = [];
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      const L = lum(data[4 * i], data[4 * i + 1], data[4 * i + 2]);
      if (isText[i]) {
        text.push(L);
        continue;
      }
      let near = false;
      for (let dy = -3; dy <= 3 && !near; dy++) {
        for (let dx = -3; dx <= 3 && !near; dx++) {
          const xx = x + dx;
          const yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h && isText[yy * w + xx]) near = true;
        }
      }
      if (near) ring.push(L);
    }
  }
  if (text.length < 20) return { ratio: 0, text: text.length };
  const a = median(text);
  const c = median(ring);
  return { ratio: (Math.max(a, c) + 0.05) / (Math.min(a, c) + 0.05), text: text.length };
}

test('banners, popups and the hint read at 3:1 or more over their backdrops', async (t) => {
  const { page } = b;
  const got = [];
  for (const [id, what, fill] of CASES) {
    const i = SC_LIST.findIndex((s) => s.id === id);
    await page.evaluate(
      ([k, what]) => {
        const { S } = window.MH_PROBE;
        const $ = (x) => document.getElementById(x);
        document.querySelectorAll('#scenes .scene')[k].click();
        $('ovBtn').click();
        $('comm').classList.remove('show');
        S.face.bubble = null;
        if (what === 'banner') S.banner = { text: 'BULLSEYE', t: 0.5 };
        if (what === 'popup') S.pops.push({ x: S.tg.x, y: S.tg.y + 10, text: 'Kya baat hai!', t: 0, big: false });
      },
      [i, what],
    );
    await page.clock.runFor(20);
    const rect = await page.evaluate((what) => {
      const { S, boxes } = window.MH_PROBE;
      // The hint is page text; the others are drawn: their boxes come from the drawing.
      if (what === 'hint') {
        const r = document.querySelector('.hint').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      }
      if (what === 'banner') {
        const r = boxes.bannerBox();
        return { x: r.x, y: r.y, width: r.w, height: r.h };
      }
      const p = S.pops[S.pops.length - 1];
      return { x: p.x - 90, y: p.y - 70 * p.t - 30, width: 180, height: 40 };
    }, what);
    const hide = what === 'hint' ? '#overlay,#comm' : '#ui,#overlay,#toggle,#comm';
    const style = await page.addStyleTag({ content: `${hide}{visibility:hidden!important}` });
    const shot = PNG.sync.read(await page.screenshot({ clip: rect, animations: 'disabled' }));
    // Page text's letters are found in a second shot with the text in pure magenta and no shadow:
    // its own colour may be close to the backdrop's.
    let mask = null;
    if (what === 'hint') {
      const paint = await page.addStyleTag({ content: '.hint{color:#ff00ff!important;text-shadow:none!important}' });
      mask = PNG.sync.read(await page.screenshot({ clip: rect, animations: 'disabled' }));
      await paint.evaluate((s) => s.remove());
    }
    await style.evaluate((s) => s.remove());
    const { ratio, text } = mask ? contrast(shot, null, mask) : contrast(shot, fill);
    t.diagnostic(`${id} ${what}: ${ratio.toFixed(2)}:1`);
    got.push(`${id} ${what}: ${ratio >= 3 ? 'reads' : `${ratio.toFixed(2)}:1 (${text} text px)`}`);
  }
  assert.deepEqual(got, CASES.map(([id, what]) => `${id} ${what}: reads`));
  assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
});
