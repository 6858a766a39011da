// Sound effects, crowd swells and the commentary box in Chromium, with the audio recorder noting
// every Web Audio node the page builds (the nodes are real and play into Chromium's output), and
// the box's lines, timing and events watched through the page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runRoundFor, startServer, waitUntil } from './lib/index.js';
import { audioMark, breakWebAudio, readAudio, recordAudio, soundsOf } from './lib/audio-recorder.js';
import { COMM } from '../web/src/audio/commLines.js';

const tone = (type, f0, f1, d, v) => ({ kind: 'tone', type, f0, f1, d, v });
const noise = (d, v, f) => ({ kind: 'noise', d, v, f });

// Every sound, one row each: its voices in the order they are made.
const RECIPE_ROWS = {
  whoosh: [noise(0.18, 0.12, 900), tone('sine', 500, 200, 0.18, 0.03)],
  twang: [tone('triangle', 190, 130, 0.28, 0.12), tone('sine', 95, 85, 0.32, 0.1)],
  thunk: [tone('triangle', 260, 90, 0.14, 0.2), noise(0.05, 0.2, 1400)],
  tick: [tone('square', 1800, 900, 0.05, 0.05)],
  thud: [tone('sine', 160, 50, 0.22, 0.35), noise(0.06, 0.2, 500)],
  gong: [tone('sine', 320, 300, 1.6, 0.25), tone('sine', 540, 520, 1.2, 0.12)],
  net: [noise(0.25, 0.25, 400), tone('sine', 120, 60, 0.3, 0.25)],
  pop: [noise(0.09, 0.6, 3200), tone('sine', 950, 280, 0.08, 0.1)],
  chime: [tone('sine', 880, 880, 0.5, 0.08), tone('sine', 1320, 1320, 0.6, 0.05)],
  tock: [tone('square', 1050, 1000, 0.05, 0.035)],
  boing: [tone('sine', 260, 620, 0.16, 0.06)],
  splash: [noise(0.35, 0.5, 700), tone('sine', 320, 90, 0.22, 0.2)],
  thwack: [noise(0.07, 0.7, 2400), tone('triangle', 230, 80, 0.12, 0.28)],
  squish: [noise(0.28, 0.45, 450), tone('sine', 190, 55, 0.26, 0.22)],
  crack: [noise(0.04, 0.8, 4200), noise(0.07, 0.5, 2600), noise(0.3, 0.35, 500), tone('sine', 170, 60, 0.2, 0.16)],
};

const close = (a, b, eps = 1e-9) => typeof a === 'number' && Math.abs(a - b) <= eps;
const f32 = (x) => Math.fround(x);

/** The sound's name when its voices are those of one row (kind, waveform, frequencies, gains). */
function nameOf(sound) {
  const same = (got, want) =>
    got.kind === want.kind &&
    close(got.v, want.v) &&
    (want.kind === 'tone' ? got.type === want.type && got.f0 === want.f0 && got.f1 === want.f1 : got.f === want.f);
  for (const [name, row] of Object.entries(RECIPE_ROWS)) {
    if (sound.voices.length === row.length && row.every((w, i) => same(sound.voices[i], w))) return name;
  }
  return null;
}
const namesOf = (snapshot) => soundsOf(snapshot).map((s) => nameOf(s) ?? (s.gain !== 1 ? 'crowd' : '?'));

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

/** A browser with the probe (and the recorder unless `record` is false), storage set to `stored`. */
async function open({ stored = {}, init = [], record = true } = {}) {
  const b = await launch({ seed: 11, clock: true, lowRes: true });
  try {
    await b.context.addInitScript(() => {
      window.MH_PROBE = {};
    });
    for (const [fn, arg] of init) await b.context.addInitScript(fn, arg);
    if (record) await b.context.addInitScript(recordAudio);
    await b.goto(server.url);
    await b.page.evaluate((kv) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(kv)) localStorage.setItem(k, v);
    }, stored);
    await b.goto(server.url);
    await b.frames(3);
    return b;
  } catch (e) {
    await b.close();
    throw e;
  }
}
async function withGame(opts, fn) {
  const b = await open(opts);
  try {
    await fn(b, b.page);
  } finally {
    await b.close();
  }
}

const sfx = (page, name) => page.evaluate((n) => window.MH_PROBE.sfx(n), name);
const comment = (page, ev, vars) => page.evaluate(([e, v]) => window.MH_PROBE.comment(e, v), [ev, vars]);
const box = (page) =>
  page.evaluate(() => ({
    shown: document.getElementById('comm').classList.contains('show'),
    who: document.getElementById('commWho').textContent,
    txt: document.getElementById('commTxt').textContent,
  }));

// At 1280 x 800 both the Archery Range and the Dart Room launch from the bottom centre; a release
// straight above the launch point flies at the target's centre.
const ORIGIN = { x: 640, y: 736 };
async function throwTo(b, x, y, frames = 60) {
  await b.page.mouse.move(x, y + 40);
  await b.page.mouse.down();
  await b.page.mouse.move(x, y, { steps: 4 });
  await b.page.mouse.up();
  await b.frames(frames);
}
async function startScene(b, short) {
  if (short) await b.page.locator('#scenes .scene', { hasText: short }).click();
  await b.page.click('#ovBtn');
  await b.frames(3);
}

describe('every sound effect is built as its recipe says', () => {
  let b;
  before(async () => {
    b = await open();
  });
  after(async () => {
    await b?.close();
  });

  for (const [name, row] of Object.entries(RECIPE_ROWS)) {
    test(name, async () => {
      const mark = await audioMark(b.page);
      await sfx(b.page, name);
      const snap = await readAudio(b.page, mark);
      const sounds = soundsOf(snap);
      assert.equal(sounds.length, 1, 'one output per sound');
      const [s] = sounds;
      assert.equal(s.gain, 1, 'the sound’s output gain');
      assert.equal(s.voices.length, row.length, 'voices');
      // Every voice starts at the context time read when the sound was asked for.
      const t = s.voices[0].start;
      assert.ok(typeof t === 'number' && t <= s.t, `starts at ${t}`);
      row.forEach((want, i) => {
        const got = s.voices[i];
        const at = `${name} voice ${i}`;
        assert.equal(got.kind, want.kind, at);
        if (want.kind === 'tone') {
          assert.deepEqual([got.type, got.f0, got.f1, got.v, got.floor], [want.type, want.f0, want.f1, want.v, 0.0001], at);
          assert.ok(close(got.d, want.d, 1e-9), `${at}: sweep lasts ${got.d}`);
          assert.ok(close(got.freqStart, t) && close(got.start, t), `${at}: starts with the sound`);
          assert.ok(close(got.gainRamp[0], t) && close(got.gainRamp[1], t + want.d), `${at}: decay ${got.gainRamp}`);
          assert.ok(close(got.stop, t + want.d + 0.05), `${at}: stops 50 ms after its decay`);
        } else {
          assert.deepEqual([got.channels, got.filter, got.f, got.v, got.q], [1, 'bandpass', want.f, want.v, 1], at);
          assert.equal(got.frames, Math.round(got.sampleRate * want.d), `${at}: ${want.d} s of noise`);
          assert.ok(close(got.start, t), `${at}: starts with the sound`);
          // Linear fade: no sample louder than 1 - i/N, and every stretch near its bound.
          got.peaks.forEach((p, k) => {
            assert.ok(p <= 1 - k / 20 + 1e-6, `${at}: bin ${k} peak ${p} above the fade`);
            assert.ok(p >= 0.5 * (1 - (k + 1) / 20), `${at}: bin ${k} peak ${p} too quiet for white noise`);
          });
        }
      });
    });
  }

  test('a name not in the table builds nothing', async () => {
    const mark = await audioMark(b.page);
    for (const name of ['nope', '', 'toString', '__proto__', 'Whoosh']) await sfx(b.page, name);
    assert.deepEqual((await readAudio(b.page, mark)).nodes, []);
  });

  test('every noise burst and swell plays noise of its own: back to back, or after the page had time to fill ahead', async () => {
    const mark = await audioMark(b.page);
    // Two pops in one task, then one after a pause; the same for the swell.
    await b.page.evaluate(() => {
      window.MH_PROBE.sfx('pop');
      window.MH_PROBE.sfx('pop');
      window.MH_PROBE.crowd(1);
      window.MH_PROBE.crowd(1);
    });
    await b.page.clock.runFor(50);
    await b.page.evaluate(() => {
      window.MH_PROBE.sfx('pop');
      window.MH_PROBE.crowd(1);
    });
    const sounds = soundsOf(await readAudio(b.page, mark));
    const noiseOf = (s) => s.voices.find((v) => v.kind === 'noise');
    const pops = sounds.filter((s) => s.voices.length === 2).map(noiseOf);
    const swells = sounds.filter((s) => s.voices.length === 1).map(noiseOf);
    assert.deepEqual([pops.length, swells.length], [3, 3]);
    for (const [list, d] of [[pops, 0.09], [swells, 1.8]]) {
      for (const n of list) {
        assert.equal(n.frames, Math.round(n.sampleRate * d), `${d} s of noise`);
        // Under its own envelope: a burst fades from the start, a swell starts silent.
        if (d < 1) n.peaks.forEach((p, k) => assert.ok(p <= 1 - k / 20 + 1e-6 && p >= 0.5 * (1 - (k + 1) / 20), `pop bin ${k}: ${p}`));
        else assert.ok(n.peaks[0] < 0.5 && n.peaks[19] < 1e-6 && Math.max(...n.peaks) > 0.5, `swell peaks ${n.peaks}`);
      }
      for (let i = 0; i < list.length; i++) {
        for (let j = i + 1; j < list.length; j++) assert.notDeepEqual(list[i].peaks, list[j].peaks, `noise ${i} and ${j} of ${d} s`);
      }
    }
  });

  test('the crowd swell: 1.8 s of noise rising and gone by 1.125 s, band-passed at 900 Hz, at 0.16 x strength', async () => {
    const mark = await audioMark(b.page);
    await b.page.evaluate(() => window.MH_PROBE.crowd(0.5));
    const sounds = soundsOf(await readAudio(b.page, mark));
    assert.equal(sounds.length, 1);
    const [{ gain, voices }] = sounds;
    assert.equal(voices.length, 1);
    const [n] = voices;
    assert.ok(close(gain, 0.08, 1e-12), `gain ${gain}`);
    assert.deepEqual([n.kind, n.channels, n.filter, n.f, n.q], ['noise', 1, 'bandpass', 900, f32(0.6)]);
    assert.equal(n.frames, Math.round(n.sampleRate * 1.8));
    const level = (u) => Math.sin(Math.PI * Math.min(1, 1.6 * u)) * (1 - 0.4 * u);
    n.peaks.forEach((p, k) => {
      const u0 = k / 20;
      const u1 = (k + 1) / 20;
      const hi = Math.max(level(u0), level(u1), u0 < 0.3125 && u1 > 0.3125 ? level(0.3125) : 0);
      const lo = Math.min(level(u0), level(u1));
      assert.ok(p <= hi + 1e-6, `bin ${k}: ${p} above the swell's envelope ${hi}`);
      if (u1 <= 0.625) assert.ok(p >= 0.5 * lo, `bin ${k}: ${p} too quiet`);
      if (u0 >= 0.625) assert.ok(p < 1e-6, `bin ${k}: ${p} after 1.125 s`);
    });
  });
});

describe('sounds of the game', () => {
  test('an archery throw plays the bowstring just before the swish; a dart throw only the swish', async () => {
    await withGame({}, async (b) => {
      await startScene(b); // the Archery Range is the first scene
      let mark = await audioMark(b.page);
      await throwTo(b, ORIGIN.x, 400, 0);
      // (the round's opening line may lay a crowd swell under the throw)
      const archery = soundsOf(await readAudio(b.page, mark)).filter((s) => s.gain === 1);
      assert.deepEqual(archery.map(nameOf), ['twang', 'whoosh']);
      assert.ok(archery[0].t <= archery[1].t, 'the bowstring first');

      await startScene(b, 'Darts');
      mark = await audioMark(b.page);
      await throwTo(b, ORIGIN.x, 400, 60);
      const darts = namesOf(await readAudio(b.page, mark)).filter((n) => n !== 'crowd');
      assert.deepEqual(darts.slice(0, 2), ['whoosh', 'tick'], 'the swish, then the board');
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('the last five seconds of a round tock exactly five times', async () => {
    await withGame({ stored: { mh_comm: 'off' } }, async (b) => {
      await startScene(b, 'Darts');
      await runRoundFor(b.page, 52_000);
      const left = await b.page.evaluate(() => window.MH_PROBE.S.timeLeft);
      assert.ok(left > 6 && left < 8, `${left} s left`);
      const mark = await audioMark(b.page);
      await b.page.clock.runFor(9_000);
      assert.equal(await b.page.evaluate(() => window.MH_PROBE.S.running), false);
      const names = namesOf(await readAudio(b.page, mark));
      assert.deepEqual(names.filter((n) => n === 'tock'), ['tock', 'tock', 'tock', 'tock', 'tock'], names.join(' '));
    });
  });

  test('muted: nothing is built and no audio context is made, while lines still show', async () => {
    await withGame({ stored: { zt_mute: '1', mh_comm: 'en' } }, async (b, page) => {
      await startScene(b, 'Darts');
      await throwTo(b, ORIGIN.x, 400); // a bullseye
      await throwTo(b, 60, ORIGIN.y); // a miss
      for (const name of Object.keys(RECIPE_ROWS)) await sfx(page, name);
      await page.evaluate(() => window.MH_PROBE.crowd(1));
      await runRoundFor(page, 61_000); // to the end of the round, through the ticks and the chime
      const score = await page.evaluate(() => window.MH_PROBE.S.score);
      assert.equal(score, 50);
      const shown = await box(page);
      assert.ok(inPool(shown.txt, 'en', 'best', { s: score }), `the round's last line is shown: ${shown.txt}`);
      assert.deepEqual(await readAudio(page), { contexts: [], nodes: [] });
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });

  test('the first gesture resumes a suspended audio context', async () => {
    await withGame({}, async (b, page) => {
      await sfx(page, 'tock');
      assert.deepEqual(await page.evaluate(() => window.MH_AUDIO.suspend()), ['suspended']);
      await new Promise((r) => setTimeout(r, 200)); // its state-change event reaches the page
      await page.mouse.click(640, 300);
      let states;
      await waitUntil(async () => {
        states = await page.evaluate(() => window.MH_AUDIO.contexts());
        return states[0] === 'running';
      }, { every: 50 });
      assert.deepEqual(states, ['running'], 'one context, running again');
    });
  });

  for (const how of ['construct', 'nodes', 'missing']) {
    test(`Web Audio broken (${how}): silent, and the round plays to its end`, async () => {
      await withGame({ record: false, init: [[breakWebAudio, how]], stored: { mh_comm: 'en' } }, async (b, page) => {
        await startScene(b, 'Darts');
        await throwTo(b, ORIGIN.x, 400);
        await throwTo(b, 60, ORIGIN.y);
        const S = () => page.evaluate(() => ({ score: window.MH_PROBE.S.score, hits: window.MH_PROBE.S.hits, misses: window.MH_PROBE.S.misses }));
        assert.deepEqual(await S(), { score: 50, hits: 1, misses: 1 });
        await page.evaluate(() => window.MH_PROBE.crowd(1));
        await runRoundFor(page, 61_000);
        assert.equal(await page.evaluate(() => document.getElementById('overlay').classList.contains('hide')), false, 'the result card shows');
        assert.ok((await box(page)).txt.endsWith('50 points!'), 'the end line shows');
        assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
      });
    });
  }
});

// Init script: every audio context is suspended as soon as it is made and its resume() never
// settles (a stalled audio device), until MH_STALL.wake() lets it run. Counts, in MH_STALL, every
// node or buffer the page makes (factory methods and node constructors alike), every source
// started, every decode and every resume asked for.
function stalledAudio() {
  const Real = window.AudioContext;
  const count = { made: 0, starts: 0, decodes: 0, resumes: 0, contexts: [] };
  let state = 'suspended';
  window.MH_STALL = count;
  count.wake = () => {
    state = 'running';
    return Promise.all(count.contexts.map((c) => Real.prototype.resume.call(c))).then(() => count.contexts.length);
  };
  const Stalled = function (...args) {
    const c = new Real(...args);
    Real.prototype.suspend.call(c).catch(() => {});
    Object.defineProperty(c, 'state', { get: () => state });
    c.resume = () => {
      count.resumes++;
      return state === 'running' ? Promise.resolve() : new Promise(() => {});
    };
    count.contexts.push(c);
    return c;
  };
  Stalled.prototype = Real.prototype;
  window.AudioContext = Stalled;
  window.webkitAudioContext = Stalled;

  const Base = (window.BaseAudioContext || Real).prototype;
  for (const m of Object.getOwnPropertyNames(Base)) {
    const d = Object.getOwnPropertyDescriptor(Base, m);
    if (!m.startsWith('create') || typeof d.value !== 'function') continue;
    const orig = d.value;
    Object.defineProperty(Base, m, { ...d, value: function (...a) { count.made++; return orig.apply(this, a); } });
  }
  for (const name of Object.getOwnPropertyNames(window)) {
    const C = /Node$/.test(name) && window[name];
    if (typeof C !== 'function' || !(C.prototype instanceof AudioNode)) continue;
    window[name] = new Proxy(C, { construct(T, a, nt) { count.made++; return Reflect.construct(T, a, nt); } });
  }
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function (...a) {
    count.starts++;
    return start.apply(this, a);
  };
  const decode = Base.decodeAudioData;
  Base.decodeAudioData = function (...a) {
    count.decodes++;
    return decode.apply(this, a);
  };
}

describe('a stalled audio device', () => {
  test('a context that stays suspended gets no nodes over a hundred throws, and nothing fires when it runs', async () => {
    const stored = { mh_comm: 'en', mh_voice: '1' };
    await withGame({ record: false, init: [[stalledAudio]], stored }, async (b, page) => {
      const stall = () => page.evaluate(() => ({ ...window.MH_STALL, contexts: window.MH_STALL.contexts.length }));
      await startScene(b, 'Darts');
      // Bullseyes and misses by turns: throw sounds, the board, the crowd, commentary clips and the
      // target's recorded lines all come up.
      for (let i = 0; i < 100; i++) {
        await throwTo(b, i % 2 ? 60 : ORIGIN.x, i % 2 ? ORIGIN.y : 400, 0);
        await page.clock.runFor(400); // past the reload
      }
      for (const name of Object.keys(RECIPE_ROWS)) await sfx(page, name);
      await page.evaluate(() => window.MH_PROBE.crowd(1));
      const during = await page.evaluate(() => ({ shots: window.MH_PROBE.S.shots, running: window.MH_PROBE.S.running }));
      assert.deepEqual(during, { shots: 100, running: true });
      await runRoundFor(page, 61_000); // the last ten seconds, the ticks, the end of the round
      const stalled = await stall();
      assert.deepEqual(
        { made: stalled.made, starts: stalled.starts, decodes: stalled.decodes, contexts: stalled.contexts },
        { made: 0, starts: 0, decodes: 0, contexts: 1 },
      );
      assert.ok(stalled.resumes >= 100, `a resume is asked for on the player's gestures (${stalled.resumes})`);

      // Running at last: what came up meanwhile was dropped, so nothing plays now; a new sound does.
      assert.equal(await page.evaluate(() => window.MH_STALL.wake()), 1);
      await b.frames(30);
      assert.equal((await stall()).made, 0, 'nothing was queued');
      await sfx(page, 'tock');
      const woke = await stall();
      assert.deepEqual([woke.made, woke.starts], [3, 1], 'one tock: output gain, oscillator and its gain');
      assert.deepEqual(b.unexpectedErrors(['vo.js']), []);
    });
  });
});

// Every line the box shows, with the page time and the box's class changes, from load on.
function watchBox() {
  window.MH_BOX = { lines: [], classes: [] };
  document.addEventListener('DOMContentLoaded', () => {
    const comm = document.getElementById('comm');
    const txt = document.getElementById('commTxt');
    new MutationObserver(() => window.MH_BOX.lines.push({ t: performance.now(), txt: txt.textContent })).observe(txt, { childList: true, characterData: true, subtree: true });
    // Each change as whether the box was shown just before it.
    new MutationObserver((rs) => rs.forEach((r) => window.MH_BOX.classes.push(/\bshow\b/.test(r.oldValue || '')))).observe(comm, {
      attributes: true,
      attributeFilter: ['class'],
      attributeOldValue: true,
    });
  });
}
const boxLog = (page) => page.evaluate(() => window.MH_BOX);
const fill = (line, vars) => line.replace(/\{(\w)\}/g, (_, k) => String(vars[k] ?? ''));
const inPool = (txt, lang, ev, vars = {}) => COMM[lang][ev].map((l) => fill(l, vars)).includes(txt);

// Stops the page clock from also running on real time, so runFor alone moves it.
const pauseClock = async (page) => page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);

describe('the commentary box', () => {
  const EN = { mh_comm: 'en' };

  test('a line shows with its label and hides 2.6 s later; after end and best 4.2 s', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await pauseClock(page);
      await page.clock.runFor(2000); // past the first 1.8 s of the page clock
      await comment(page, 'hit');
      let s = await box(page);
      assert.equal(s.shown, true);
      assert.equal(s.who, 'LIVE · Commentary');
      assert.ok(inPool(s.txt, 'en', 'hit'), s.txt);
      await page.clock.runFor(2590);
      assert.equal((await box(page)).shown, true);
      await page.clock.runFor(20);
      assert.equal((await box(page)).shown, false);

      for (const ev of ['end', 'best']) {
        await comment(page, ev, { s: 120 });
        s = await box(page);
        assert.ok(inPool(s.txt, 'en', ev, { s: 120 }), s.txt);
        await page.clock.runFor(4190);
        assert.equal((await box(page)).shown, true, `${ev} still up`);
        await page.clock.runFor(20);
        assert.equal((await box(page)).shown, false, `${ev} gone after 4.2 s`);
      }
    });
  });

  test('a later line restarts the slide-in and the hiding; ordinary lines keep their distance', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await pauseClock(page);
      await page.clock.runFor(2000);
      await comment(page, 'hit');
      const first = (await box(page)).txt;
      await page.clock.runFor(1000);
      await comment(page, 'miss'); // 1.0 s later: dropped
      assert.equal((await box(page)).txt, first);
      await page.clock.runFor(1000);
      const before = (await boxLog(page)).classes.length;
      await comment(page, 'bull'); // a priority line 2.0 s after the first
      const s = await box(page);
      assert.ok(inPool(s.txt, 'en', 'bull'), s.txt);
      assert.deepEqual((await boxLog(page)).classes.slice(before), [true, false], 'show removed, then added again');
      assert.equal(s.shown, true);
      await page.clock.runFor(500);
      await comment(page, 'streak', { n: 3 }); // 0.5 s after the bull: dropped
      assert.equal((await box(page)).txt, s.txt);
      await page.clock.runFor(2000); // 4.5 s after the first line, 2.5 s after the bull
      assert.equal((await box(page)).shown, true, 'the bull line keeps the box up');
      await page.clock.runFor(200);
      assert.equal((await box(page)).shown, false);
    });
  });

  test('a round opens with a start line 200 ms after Begin', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await page.locator('#scenes .scene', { hasText: 'Darts' }).click();
      await pauseClock(page);
      await page.click('#ovBtn');
      await page.clock.runFor(150);
      assert.equal((await box(page)).shown, false);
      await page.clock.runFor(100);
      const s = await box(page);
      assert.equal(s.shown, true);
      assert.ok(inPool(s.txt, 'en', 'start'), s.txt);
    });
  });

  test('commentary off hides the box at once and shows nothing more; a language chosen speaks at once', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await comment(page, 'bull');
      assert.equal((await box(page)).shown, true);
      await page.click('#setBtn');
      await page.click('#commBtn'); // English -> Off
      assert.equal(await page.locator('#commBtn').textContent(), 'Commentary: Off');
      assert.equal((await box(page)).shown, false);
      const n = (await boxLog(page)).lines.length;
      for (const ev of ['bull', 'start', 'best']) await comment(page, ev, { s: 1 });
      await page.clock.runFor(3000);
      assert.equal((await box(page)).shown, false);
      assert.equal((await boxLog(page)).lines.length, n, 'no line written');
      await page.click('#commBtn'); // Off -> Hindi
      const s = await box(page);
      assert.deepEqual([s.shown, s.who], [true, 'LIVE · Hindi commentary']);
      assert.ok(inPool(s.txt, 'hindi', 'start'), s.txt);
    });
  });

  test('crowd swells lie under the big moments, only while the commentator voice is on', async () => {
    // The crowd swells only: the commentator's recorded clip of the same line plays beside them.
    const crowdGains = async (page, mark) => soundsOf(await readAudio(page, mark))
      .filter((s) => s.voices.every((v) => v.kind !== 'clip')).map((s) => +s.gain.toFixed(3));
    await withGame({ stored: EN }, async (b, page) => {
      await page.clock.runFor(2000);
      const cases = [
        ['bull', [0.16]],
        ['miss', []],
        ['level', [0.08]],
        ['comboLost', []],
        ['streak', [0.128]],
        ['balloon', []],
        ['hit', [0.072]],
        ['last10', []],
        ['gold', [0.128]],
        ['end', [0.112]],
        ['best', [0.16]],
        ['start', [0.096]],
      ];
      for (const [ev, want] of cases) {
        const mark = await audioMark(page);
        await comment(page, ev, { n: 2, s: 5 });
        assert.deepEqual(await crowdGains(page, mark), want, ev);
        await page.clock.runFor(2000);
      }
    });
    await withGame({ stored: { ...EN, mh_cvoice: 'off' } }, async (b, page) => {
      await comment(page, 'bull');
      assert.equal((await box(page)).shown, true, 'the line is shown');
      // (the audio context itself is made at start-up, after the first frames, while sound is on)
      assert.deepEqual((await readAudio(page)).nodes, [], 'but nothing is heard');
    });
  });

  test('each scoring hit shows exactly one line: hit, streak at three, level at six, bull at the centre; then misses', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await startScene(b, 'Darts');
      await page.clock.runFor(2000); // clear of the opening line
      // A release on the line from the launch point to a point beside the board's centre.
      const throwAt = async (off) => {
        const tg = await page.evaluate(() => ({ x: window.MH_PROBE.S.tg.x, y: window.MH_PROBE.S.tg.y, r: window.MH_PROBE.S.tg.r }));
        const dx = tg.x + off * tg.r - ORIGIN.x;
        const dy = tg.y - 8 - ORIGIN.y;
        const d = Math.hypot(dx, dy);
        await throwTo(b, ORIGIN.x + (dx / d) * 336, ORIGIN.y + (dy / d) * 336, 0);
      };
      const plan = [
        [0.45, 'hit'],
        [0.45, 'hit'],
        [0.45, 'streak', { n: 3 }],
        [0.45, 'hit'],
        [0.45, 'hit'],
        [0.45, 'level', { n: 2 }],
        [0, 'bull'],
        [null, 'comboLost'],
        [null, 'miss'],
      ];
      for (const [off, ev, vars] of plan) {
        // No bonus balloon in the way: a popped one would add its own line.
        await page.evaluate(() => {
          window.MH_PROBE.S.balloons.length = 0;
          window.MH_PROBE.S.balloonT = 99;
        });
        const n = (await boxLog(page)).lines.length;
        if (off === null) await throwTo(b, 60, ORIGIN.y, 0);
        else await throwAt(off);
        await page.clock.runFor(2000);
        const lines = (await boxLog(page)).lines.slice(n).map((l) => l.txt);
        assert.equal(lines.length, 1, `${ev}: ${lines.join(' | ')}`);
        assert.ok(inPool(lines[0], 'en', ev, vars), `${ev}: ${lines[0]}`);
      }
      assert.deepEqual(await page.evaluate(() => [window.MH_PROBE.S.hits, window.MH_PROBE.S.misses]), [7, 2]);
    });
  });

  test('a goal in the net raises no line', async () => {
    await withGame({ stored: EN, init: [[watchBox]] }, async (b, page) => {
      await startScene(b, 'Penalty');
      await page.clock.runFor(2000);
      let goals = 0;
      // Shots into the upper corners of the mouth, wide of the keeper's middle.
      for (const [x, y] of [[420, 420], [860, 350], [900, 420], [420, 420], [860, 350]]) {
        const before = await page.evaluate(() => ({ score: window.MH_PROBE.S.score, lines: window.MH_BOX.lines.length }));
        await throwTo(b, x, y, 0);
        await page.clock.runFor(2500);
        const now = await page.evaluate(() => ({ score: window.MH_PROBE.S.score, lines: window.MH_BOX.lines.length }));
        if (now.score - before.score === 5) {
          goals += 1;
          assert.equal(now.lines, before.lines, `goal ${goals} wrote a line`);
        }
      }
      assert.ok(goals >= 1, 'at least one shot went in');
    });
  });
});
