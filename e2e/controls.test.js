// The controls in Chromium: the settings panel and its six settings with their saved values, the
// photo controls, hiding the controls, the scene bar, and storage that is broken or full.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { launch, runRoundFor, startServer, waitUntil } from './lib/index.js';

const BUTTONS = ['commBtn', 'cvoiceBtn', 'langBtn', 'voice', 'mute', 'gl3d', 'setBtn', 'toggle', 'ovBtn'];
const DEFAULT_LABELS = {
  commBtn: 'Commentary: Hindi',
  cvoiceBtn: 'Commentator voice: Indian male',
  langBtn: 'Bhasha: Desi',
  voice: 'Voice: Off',
  mute: 'Sound: On',
  gl3d: '3D backdrop: On',
  setBtn: 'Settings ▾',
  toggle: 'Hide controls',
  ovBtn: 'Shuru karo',
};
// At 1280 x 800 the Dart Room launches from (640, 736), its board centred above it.
const DART_ORIGIN = { x: 640, y: 736 };

// Lets the tests look at the page's state (the photo has no other sign until the target draws it).
function probe() {
  window.MH_PROBE = {};
}

let server;
let files;
before(async () => {
  server = await startServer();
  files = mkdtempSync(join(tmpdir(), 'moodhurl-files-'));
});
after(async () => {
  await server?.close();
  if (files) rmSync(files, { recursive: true, force: true });
});

/**
 * A browser with the probe, on the page as served (the voice pack kept out with `blockPack`), with
 * storage set to `stored` (cleared first).
 */
async function open({ stored = {}, init = [], viewport, blockPack = false } = {}) {
  const b = await launch({ seed: 3, clock: true, lowRes: true, ...(viewport ? { viewport } : {}) });
  await b.context.addInitScript(probe);
  for (const script of init) await b.context.addInitScript(script);
  if (blockPack) await b.context.route('**/vo.js', (r) => r.abort());
  await b.goto(server.url);
  if (!init.length) {
    await b.page.evaluate((kv) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(kv)) localStorage.setItem(k, v);
    }, stored);
    await b.goto(server.url);
  }
  await b.frames(3);
  return b;
}

/** Runs fn with a browser from open(opts), closing it afterwards whatever happens. */
async function withGame(opts, fn) {
  const b = await open(opts);
  try {
    await fn(b);
  } finally {
    await b.close();
  }
}

const labels = (page) =>
  page.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])), BUTTONS);
const stored = (page) => page.evaluate(() => ({ ...localStorage }));
const uiOff = (page) => page.evaluate(() => document.getElementById('ui').classList.contains('off'));

// Buttons are also pressed from the keyboard (focus, then Enter), as a player may reach them.
const press = (page, id) => page.locator(`#${id}`).press('Enter');
async function openSettings(page) {
  if (await page.locator('#setPanel').evaluate((p) => p.hidden)) await press(page, 'setBtn');
}

/** Chooses the Dart Room and starts a round. */
async function beginDarts(b) {
  await b.page.locator('#scenes .scene', { hasText: 'Darts' }).press('Enter');
  await b.page.click('#ovBtn');
  await b.frames(3);
}

/** Chooses the Dart Room, starts a round and throws once at the board's centre. */
async function playDarts(b) {
  const { page } = b;
  await beginDarts(b);
  await page.mouse.move(DART_ORIGIN.x, 440);
  await page.mouse.down();
  await page.mouse.move(DART_ORIGIN.x, 400, { steps: 4 });
  await page.mouse.up();
  await b.frames(60);
}

/** Plays a Dart Room round to its end (its last seconds: runRoundFor); resolves to the result card. */
async function playRound(b) {
  await playDarts(b);
  await runRoundFor(b.page, 61_000);
  return b.page.evaluate(() => ({
    shown: !document.getElementById('overlay').classList.contains('hide'),
    title: document.getElementById('ovTitle').textContent,
    score: document.getElementById('ovScore').textContent,
  }));
}

describe('settings', () => {
  test('a first run on empty storage shows every default and writes back only sound and language', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      assert.deepEqual(await labels(page), DEFAULT_LABELS);
      assert.deepEqual(
        await page.evaluate(() => ({
          panelHidden: document.getElementById('setPanel').hidden,
          expanded: document.getElementById('setBtn').getAttribute('aria-expanded'),
          voiceHidden: document.getElementById('voice').hidden,
          uiOff: document.getElementById('ui').classList.contains('off'),
        })),
        { panelHidden: true, expanded: 'false', voiceHidden: false, uiOff: false },
      );
      assert.deepEqual(await stored(page), { zt_mute: '0', mh_lang: 'desi' });

      await press(page, 'setBtn');
      assert.deepEqual(
        await page.evaluate(() => [
          document.getElementById('setPanel').hidden,
          document.getElementById('setBtn').textContent,
          document.getElementById('setBtn').getAttribute('aria-expanded'),
        ]),
        [false, 'Settings ▴', 'true'],
      );
      await press(page, 'setBtn');
      assert.equal(await page.locator('#setPanel').evaluate((p) => p.hidden), true);
      assert.equal((await labels(page)).setBtn, 'Settings ▾');
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('each button steps through its values, saving each at once, and a reload restores them', async () => {
    // Per button: the label and the stored value after each press, ending where it started.
    const cycles = [
      ['commBtn', 'mh_comm', [
        ['Commentary: Punjabi', 'punjabi'],
        ['Commentary: English', 'en'],
        ['Commentary: Off', 'off'],
        ['Commentary: Hindi', 'hindi'],
      ]],
      ['cvoiceBtn', 'mh_cvoice', [
        ['Commentator voice: Indian female', 'female'],
        ['Commentator voice: Phone voice', 'phone'],
        ['Commentator voice: Off', 'off'],
        ['Commentator voice: Indian male', 'robo'],
      ]],
      ['langBtn', 'mh_lang', [['Language: English', 'en'], ['Bhasha: Desi', 'desi']]],
      ['voice', 'mh_voice', [['Voice: On', '1'], ['Voice: Off', '0']]],
      ['mute', 'zt_mute', [['Sound: Off', '1'], ['Sound: On', '0']]],
      // Off first; asked for again, it saves only what the page could show.
      ['gl3d', 'zt_3d', [['3D backdrop: Off', '0']]],
    ];
    await withGame({}, async (b) => {
      const { page } = b;
      await openSettings(page);
      for (const [id, key, steps] of cycles) {
        for (const [label, value] of steps) {
          await press(page, id);
          const now = await page.evaluate(([i, k]) => [document.getElementById(i).textContent, localStorage.getItem(k)], [id, key]);
          assert.deepEqual(now, [label, value], `${id} → ${label}`);
        }
      }
      await press(page, 'gl3d');
      const [label3d, saved3d] = await page.evaluate(() => [document.getElementById('gl3d').textContent, localStorage.getItem('zt_3d')]);
      assert.equal(label3d, `3D backdrop: ${saved3d === '1' ? 'On' : 'Off'}`, 'the label matches what was saved');

      // Non-default choices everywhere, then a reload.
      for (const id of ['commBtn', 'cvoiceBtn', 'cvoiceBtn', 'langBtn', 'voice', 'mute']) await press(page, id);
      if (saved3d === '1') await press(page, 'gl3d');
      const chosen = await labels(page);
      assert.deepEqual(
        [chosen.commBtn, chosen.cvoiceBtn, chosen.langBtn, chosen.voice, chosen.mute, chosen.gl3d, chosen.ovBtn],
        ['Commentary: Punjabi', 'Commentator voice: Phone voice', 'Language: English', 'Voice: On', 'Sound: Off', '3D backdrop: Off', 'Begin'],
      );
      await b.goto(server.url);
      await b.frames(3);
      assert.deepEqual(await labels(page), { ...chosen, setBtn: 'Settings ▾' }, 'the panel starts closed again');
      assert.equal(await page.locator('#setPanel').evaluate((p) => p.hidden), true);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('commentary switched off hides the commentary box at once', async () => {
    await withGame({ stored: { mh_comm: 'en' } }, async (b) => {
      const { page } = b;
      await openSettings(page);
      await page.evaluate(() => document.getElementById('comm').classList.add('show'));
      await press(page, 'commBtn');
      assert.equal(await page.locator('#comm').evaluate((c) => c.classList.contains('show')), false);
      assert.equal((await labels(page)).commBtn, 'Commentary: Off');
    });
  });

  test('stored garbage falls back to the defaults and the game still starts and plays', async () => {
    const garbage = [
      { zt_3d: 'yes', zt_mute: 'true', mh_lang: 'EN', mh_voice: 'on', mh_comm: 'tamil', mh_cvoice: 'robot', zt_best: '{"darts":' },
      { zt_mute: ' 1', mh_voice: '01', mh_comm: '0', mh_cvoice: '1', mh_lang: '2', zt_best: '[50, 70]' },
      { mh_comm: 'toString', mh_cvoice: '__proto__', mh_lang: 'constructor', zt_best: '{"darts":"90","archery":null}' },
      { zt_best: '42' },
    ];
    for (const kv of garbage) {
      await withGame({ stored: kv }, async (b) => {
        const { page } = b;
        const what = JSON.stringify(kv);
        assert.deepEqual(await labels(page), DEFAULT_LABELS, what);
        const after = await stored(page);
        assert.deepEqual([after.zt_mute, after.mh_lang], ['0', 'desi'], `start-up rewrites sound and language: ${what}`);
        const card = await playRound(b);
        assert.equal(card.shown, true, what);
        assert.equal(card.score, '50', what);
        assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('zt_best'))).darts, 50, what);
        assert.deepEqual(b.unexpectedErrors(['vo.js']), [], what);
      });
    }
  });

  test('storage that throws or is full: defaults, working buttons, a round played to its end', async () => {
    const breakages = [
      ['access throws', () => {
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('The operation is insecure.', 'SecurityError');
          },
        });
      }],
      ['every call throws', () => {
        for (const m of ['getItem', 'setItem', 'removeItem', 'clear']) {
          Storage.prototype[m] = () => {
            throw new DOMException('denied', 'SecurityError');
          };
        }
      }],
      ['full', () => {
        localStorage.clear();
        Storage.prototype.setItem = () => {
          throw new DOMException('quota', 'QuotaExceededError');
        };
      }],
    ];
    for (const [name, init] of breakages) {
      await withGame({ init: [init] }, async (b) => {
        const { page } = b;
        assert.deepEqual(await labels(page), DEFAULT_LABELS, name);
        await openSettings(page);
        await press(page, 'mute');
        await press(page, 'langBtn');
        const l = await labels(page);
        assert.deepEqual([l.mute, l.langBtn, l.ovBtn], ['Sound: Off', 'Language: English', 'Begin'], name);
        const card = await playRound(b);
        assert.deepEqual([card.shown, card.title], [true, 'New personal best!'], name);
        assert.deepEqual(b.unexpectedErrors(['vo.js']), [], name);
      });
    }
  });

  test('the language switch relabels the scene card button, never the result card', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      await openSettings(page);
      await press(page, 'langBtn');
      assert.equal((await labels(page)).ovBtn, 'Begin');
      await press(page, 'langBtn');
      assert.equal((await labels(page)).ovBtn, 'Shuru karo');

      await playRound(b);
      const card = () =>
        page.evaluate(() => ['ovEyebrow', 'ovTitle', 'ovText', 'ovScore', 'ovBtn'].map((id) => document.getElementById(id).textContent));
      const before = await card();
      assert.equal(before[4], 'Ik hor round!');
      await press(page, 'langBtn');
      assert.equal((await labels(page)).langBtn, 'Language: English');
      assert.deepEqual(await card(), before);

      // The next scene card is in the new language.
      await page.locator('#scenes .scene', { hasText: 'Archery' }).press('Enter');
      assert.equal((await labels(page)).ovBtn, 'Begin');
    });
  });

  test('without device speech or recorded target lines the voice button is not offered', async () => {
    await withGame({
      init: [() => Object.defineProperty(window, 'speechSynthesis', { value: undefined, configurable: true })],
      blockPack: true,
    }, async (b) => {
      const { page } = b;
      assert.equal(await page.locator('#voice').evaluate((v) => v.hidden), true);
      assert.equal(await page.evaluate(() => window.MH_PROBE.S.voiceOn), false);
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });
});

describe('hiding the controls', () => {
  test('the H key is ignored in the curl slider and toggles from a button; the button agrees', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      await page.locator('#scenes .scene', { hasText: 'Penalty' }).press('Enter');
      await page.locator('#curl').focus();
      for (const key of ['h', 'Shift+H']) {
        await page.keyboard.press(key);
        assert.equal(await uiOff(page), false, `${key} typed into the slider`);
      }

      await page.locator('#sample').focus();
      await page.keyboard.press('h');
      assert.deepEqual([await uiOff(page), (await labels(page)).toggle], [true, 'Show controls']);
      await page.keyboard.press('Shift+H');
      assert.deepEqual([await uiOff(page), (await labels(page)).toggle], [false, 'Hide controls']);

      await page.click('#toggle');
      assert.deepEqual([await uiOff(page), (await labels(page)).toggle], [true, 'Show controls']);
      await page.click('#toggle');
      assert.equal(await uiOff(page), false);
    });
  });

  test('aiming hides them without relabelling the toggle; after the player hides them a throw keeps them hidden', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      await beginDarts(b);
      await page.mouse.move(DART_ORIGIN.x, 440);
      await page.mouse.down();
      await page.mouse.move(DART_ORIGIN.x, 420, { steps: 2 });
      await b.frames(2);
      assert.deepEqual([await uiOff(page), (await labels(page)).toggle], [true, 'Hide controls']);
      await page.mouse.up();
      await b.frames(200);
      assert.equal(await uiOff(page), false, 'back after the shot');

      await page.click('#toggle');
      await page.mouse.move(DART_ORIGIN.x, 440);
      await page.mouse.down();
      await page.mouse.move(DART_ORIGIN.x, 400, { steps: 4 });
      await page.mouse.up();
      await b.frames(200);
      assert.deepEqual([await uiOff(page), (await labels(page)).toggle], [true, 'Show controls']);
    });
  });

  test('a narrow window starts with the controls hidden by the player', async () => {
    await withGame({ viewport: { width: 600, height: 800 } }, async (b) => {
      assert.deepEqual([await uiOff(b.page), (await labels(b.page)).toggle], [true, 'Show controls']);
    });
  });
});

describe('scene bar', () => {
  test('ten buttons with their icons and short names; pressing one selects its scene', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      const bar = await page.evaluate(() =>
        [...document.querySelectorAll('#scenes > button')].map((btn) => ({
          cls: btn.className,
          name: btn.querySelector('span').textContent,
          viewBox: btn.querySelector('svg').getAttribute('viewBox'),
          shapes: btn.querySelector('svg').children.length,
          drawn: btn.querySelector('svg').getBBox().width > 10,
        })),
      );
      assert.deepEqual(
        bar.map((x) => x.name),
        ['Archery', 'Darts', 'Penalty', 'Snow', 'Quarry', 'Knives', 'Holi', 'Chappal', 'Tamatar', 'Anda'],
      );
      for (const x of bar) {
        assert.equal(x.viewBox, '0 0 32 32', x.name);
        assert.ok(x.shapes >= 1 && x.drawn, `${x.name} has a visible icon`);
      }
      assert.deepEqual(bar.map((x) => x.cls), ['scene on', ...Array(9).fill('scene')]);

      await page.locator('#scenes .scene', { hasText: 'Holi' }).press('Enter');
      const now = await page.evaluate(() => ({
        on: [...document.querySelectorAll('#scenes .scene.on span')].map((s) => s.textContent),
        title: document.getElementById('ovTitle').textContent,
      }));
      assert.deepEqual(now.on, ['Holi']);
      assert.notEqual(now.title, 'Archery Range');
    });
  });
});

/** A PNG of w × h pixels: the top half orange, the bottom half blue. */
function pngFile(name, w, h) {
  const png = new PNG({ width: w, height: h });
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      const top = y < h / 2;
      png.data.set(top ? [255, 128, 0, 255] : [0, 96, 255, 255], i);
    }
  }
  const path = join(files, name);
  writeFileSync(path, PNG.sync.write(png));
  return path;
}

// The photo as the page holds it: size, where it comes from, whether that source is still
// readable, and the colours at the given fractions of its size.
const photoInfo = (page, at = []) =>
  page.evaluate(async (points) => {
    const p = window.MH_PROBE.S.photo;
    if (!p) return null;
    let readable = true;
    try {
      await (await fetch(p.src)).arrayBuffer();
    } catch (e) {
      readable = false;
    }
    const c = document.createElement('canvas');
    c.width = p.naturalWidth;
    c.height = p.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(p, 0, 0);
    const colours = points.map(([fx, fy]) => [...g.getImageData(Math.floor(fx * c.width), Math.floor(fy * c.height), 1, 1).data.slice(0, 3)]);
    return { w: p.naturalWidth, h: p.naturalHeight, scheme: p.src.split(':')[0], src: p.src, readable, colours };
  }, at);

const urlReadable = (page, url) =>
  page.evaluate(async (u) => {
    try {
      await (await fetch(u)).arrayBuffer();
      return true;
    } catch (e) {
      return false;
    }
  }, url);

/**
 * Waits (real time, the page's clock is fake) until the photo's source is no longer `src`, a frame
 * at a time; image decoding runs outside the page's timers. Resolves to whether it changed within
 * the limit (waitUntil).
 */
async function photoChange(b, src) {
  return waitUntil(async () => {
    const now = await b.page.evaluate(() => (window.MH_PROBE.S.photo ? window.MH_PROBE.S.photo.src : null));
    if (now !== src) return true;
    await b.frames(1);
    return false;
  });
}

describe('photo', () => {
  test('uploads through the file chooser; non-images change nothing; sample and remove', async () => {
    const b = await open();
    const requests = [];
    b.page.on('request', (r) => requests.push(r.url()));
    try {
      const { page } = b;
      // The chooser is opened during a round: the photo changes the target's face mid-round.
      await playDarts(b);
      const currentSrc = () => page.evaluate(() => (window.MH_PROBE.S.photo ? window.MH_PROBE.S.photo.src : null));
      // Chooses a file; a picture is waited for, a file that is no picture gets a moment to fail.
      const upload = async (path, picture = true) => {
        const was = await currentSrc();
        // The controls come back a moment after the last throw, on the game's own clock.
        for (let i = 0; i < 30 && !(await page.locator('label[for=file]').isVisible()); i++) await b.frames(10);
        const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('label[for=file]')]);
        assert.equal(chooser.isMultiple(), false);
        await chooser.setFiles(path);
        if (picture) assert.ok(await photoChange(b, was), `${path} became the photo`);
        else await new Promise((r) => setTimeout(r, 300));
        await b.frames(2);
      };

      await upload(pngFile('face.png', 8, 6));
      const first = await photoInfo(page, [[0.5, 0.1], [0.5, 0.9]]);
      assert.deepEqual(
        { ...first, src: undefined },
        { w: 8, h: 6, scheme: 'blob', src: undefined, readable: true, colours: [[255, 128, 0], [0, 96, 255]] },
      );

      // Not images: a text file, and bytes that only claim to be a PNG.
      const text = join(files, 'notes.txt');
      writeFileSync(text, 'not a picture\n');
      const fake = join(files, 'broken.png');
      writeFileSync(fake, Buffer.from('\x89PNG\r\n\x1a\nthis is no image data'));
      for (const path of [text, fake]) {
        await upload(path, false);
        assert.equal((await photoInfo(page)).src, first.src, path);
      }

      // A second picture replaces the first, whose object URL is released then and only then.
      await upload(pngFile('second.png', 4, 4));
      const second = await photoInfo(page);
      assert.deepEqual([second.w, second.h, second.readable], [4, 4, true]);
      assert.equal(await urlReadable(page, first.src), false, 'the replaced photo has been released');

      await press(page, 'sample');
      assert.ok(await photoChange(b, second.src), 'the sample became the photo');
      // Background top and bottom, head, eye band, its stripe, shoulders.
      const sample = await photoInfo(page, [
        [0.5, 0.005], [0.01, 0.99], [0.5, 0.25], [0.5, 0.383], [0.5, 0.422], [0.5, 0.667],
      ]);
      assert.deepEqual([sample.w, sample.h, sample.scheme], [600, 600, 'data']);
      assert.ok(sample.src.startsWith('data:image/png;base64,'));
      const want = [[0x3b, 0x2a, 0x4f], [0x12, 0x0c, 0x1c], [0x4a, 0x34, 0x50], [0x12, 0x0c, 0x1c], [0xe0, 0x47, 0x5b], [0x1d, 0x16, 0x25]];
      sample.colours.forEach((c, i) => {
        const far = c.some((v, k) => Math.abs(v - want[i][k]) > 4);
        assert.ok(!far, `point ${i}: ${c} is not ${want[i]}`);
      });
      assert.equal(await urlReadable(page, second.src), false, 'the upload was released when the sample replaced it');

      await press(page, 'clearPhoto');
      assert.equal(await photoInfo(page), null);

      // The same file chosen again after removing still loads.
      await upload(join(files, 'second.png'));
      assert.equal((await photoInfo(page)).w, 4);
      await press(page, 'clearPhoto');

      // Our own reads of the released URLs above fail loudly; nothing else may.
      const probed = new Set([first.src, second.src]);
      assert.deepEqual(b.unexpectedErrors(['vo.js']).filter((e) => !probed.has(e.url)), []);
      const origin = new URL(server.url).origin;
      const away = requests.filter((u) => !u.startsWith(`${origin}/`) && !/^(blob|data):/.test(u));
      assert.deepEqual(away, []);
    } finally {
      await b.close();
    }
  });

  test('files dropped on the window: a picture becomes the photo, anything else changes nothing', async () => {
    const b = await open();
    try {
      const { page } = b;
      await playDarts(b);
      const at = page.url();
      // Drags the files over the play field and drops them there, as the web view delivers a drop
      // from the desktop; resolves to whether the page took the drag and the drop from the browser.
      const drop = (list, uri) =>
        page.evaluate(([entries, link]) => {
          const dt = new DataTransfer();
          for (const [name, type, b64] of entries) {
            const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
            dt.items.add(new File([bytes], name, { type }));
          }
          if (link) dt.setData('text/uri-list', link);
          const field = document.getElementById('c');
          const taken = {};
          for (const type of ['dragenter', 'dragover', 'drop']) {
            const e = new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true, clientX: 400, clientY: 300 });
            field.dispatchEvent(e);
            taken[type] = e.defaultPrevented;
          }
          return { over: taken.dragover, drop: taken.drop };
        }, [list, uri]);
      const file = (path, type) => [path.split('/').pop(), type, readFileSync(path).toString('base64')];
      const src = () => page.evaluate(() => (window.MH_PROBE.S.photo ? window.MH_PROBE.S.photo.src : null));

      assert.deepEqual(await drop([file(pngFile('dropped.png', 8, 6), 'image/png')]), { over: true, drop: true });
      assert.ok(await photoChange(b, null), 'the dropped picture became the photo');
      const first = await photoInfo(page, [[0.5, 0.1], [0.5, 0.9]]);
      assert.deepEqual(
        { ...first, src: undefined },
        { w: 8, h: 6, scheme: 'blob', src: undefined, readable: true, colours: [[255, 128, 0], [0, 96, 255]] },
      );

      const text = join(files, 'dropped.txt');
      writeFileSync(text, 'not a picture\n');
      const fake = join(files, 'dropped-broken.png');
      writeFileSync(fake, Buffer.from('\x89PNG\r\n\x1a\nthis is no image data'));
      for (const [list, uri, label] of [
        [[file(text, 'text/plain')], null, 'a text file'],
        [[file(fake, 'image/png')], null, 'bytes that only claim to be a PNG'],
        [[], 'http://example.com/', 'an address'],
        [[], `file://${text}`, 'a file address'],
      ]) {
        assert.deepEqual(await drop(list, uri), { over: true, drop: true }, label);
        await new Promise((r) => setTimeout(r, 300));
        await b.frames(2);
        assert.equal(await src(), first.src, label);
      }

      // A second picture replaces the first and releases its object URL, as an upload does.
      await drop([file(pngFile('dropped-second.png', 4, 4), 'image/png'), file(text, 'text/plain')]);
      assert.ok(await photoChange(b, first.src));
      assert.equal((await photoInfo(page)).w, 4);
      assert.equal(await urlReadable(page, first.src), false);

      assert.equal(page.url(), at, 'the page stayed');
      assert.equal(await page.evaluate(() => window.MH_PROBE.S.running), true, 'the round goes on');
      assert.deepEqual(b.unexpectedErrors(['vo.js']).filter((e) => e.url !== first.src), []);
    } finally {
      await b.close();
    }
  });

  test('a file that is no picture, chosen while a picture still loads, does not cancel that picture', async () => {
    await withGame({}, async (b) => {
      const { page } = b;
      // Both choices in one task: the picture cannot have loaded when the second file comes in.
      await page.evaluate(async () => {
        const input = document.getElementById('file');
        const c = document.createElement('canvas');
        c.width = 5;
        c.height = 3;
        c.getContext('2d').fillRect(0, 0, 5, 3);
        const png = await new Promise((r) => c.toBlob(r, 'image/png'));
        const choose = (f) => {
          const dt = new DataTransfer();
          dt.items.add(f);
          input.files = dt.files;
          input.dispatchEvent(new Event('change'));
        };
        choose(new File([png], 'face.png', { type: 'image/png' }));
        choose(new File(['not a picture\n'], 'notes.txt', { type: 'text/plain' }));
      });
      assert.ok(await photoChange(b, null), 'the picture became the photo');
      const p = await photoInfo(page);
      assert.deepEqual([p.w, p.h, p.scheme, p.readable], [5, 3, 'blob', true]);
    });
  });

  test('no request leaves the loopback origin while a photo is loaded and a round is played', async () => {
    const b = await open();
    const requests = [];
    b.page.on('request', (r) => requests.push(r.url()));
    try {
      const { page } = b;
      await page.reload({ waitUntil: 'load' });
      await b.frames(3);
      await press(page, 'sample');
      assert.ok(await photoChange(b, null), 'the sample became the photo');
      assert.equal((await photoInfo(page)).w, 600);
      const card = await playRound(b);
      assert.equal(card.shown, true);

      const origin = new URL(server.url).origin;
      assert.equal(new URL(server.url).hostname, '127.0.0.1');
      assert.ok(requests.some((u) => u.startsWith(`${origin}/index.html`) || u === `${origin}/`), 'the page load was seen');
      assert.deepEqual(requests.filter((u) => !u.startsWith(`${origin}/`) && !/^(blob|data):/.test(u)), []);
    } finally {
      await b.close();
    }
  });
});
