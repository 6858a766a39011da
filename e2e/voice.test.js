// The two voices in Chromium, with the real voice pack and the browser's own audio decoder: who
// gets the microphone, the female-to-male fallback, exact-text target clips, muting, the phone
// voice and its fallback, device-voice choice, the clip cache, and the target voice button.
// Device speech is a recorded stand-in (e2e/lib/voiceRig.js); Web Audio is real but watched.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, limit, startServer } from './lib/index.js';
import { voiceRig, clipTag } from './lib/voiceRig.js';

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A page with the rig (config as voiceRig takes it), 2 s into its clock, target voice on. */
async function open(config = {}, { blockPack = false, voiceOn = true } = {}) {
  const b = await launch({ seed: 5, clock: true, lowRes: true, args: ['--autoplay-policy=no-user-gesture-required'] });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.context.addInitScript(voiceRig, config);
  if (blockPack) await b.context.route('**/vo.js', (r) => r.abort());
  await b.goto(server.url);
  await b.frames(3);
  await b.page.clock.runFor(2000);
  await b.page.evaluate((on) => {
    window.MH_PROBE.S.voiceOn = on;
  }, voiceOn);
  return b;
}

async function withPage(config, opts, fn) {
  const b = await open(config, opts);
  try {
    await fn(b.page, b);
    assert.deepEqual(b.unexpectedErrors(opts.blockPack ? ['vo.js'] : []), []);
  } finally {
    await b.close();
  }
}

const rec = (page) => page.evaluate(() => window.__rig.rec);
const run = (page, fn, ...args) => page.evaluate(fn, ...args);
const skipAudio = (page, s = 30) => page.evaluate((x) => window.__rig.skip(x), s);

/** Waits (real time) until the page has started n clips in all, then a little more for strays. */
async function clipsStarted(page, n, strays = 150) {
  const t0 = Date.now();
  for (;;) {
    const r = await rec(page);
    if (r.starts.length >= n) break;
    if (Date.now() - t0 > limit(8000)) assert.fail(`expected ${n} clip starts, saw ${r.starts.length}`);
    await sleep(20);
  }
  await sleep(strays);
  return rec(page);
}

/** Lets pending decodes finish, so a line that was to stay silent has had its chance to be heard. */
async function settle(page) {
  const t0 = Date.now();
  while (Date.now() - t0 < limit(15_000)) {
    const r = await rec(page);
    if (r.decoded + r.failed >= r.decodes) break;
    await sleep(20);
  }
  await sleep(250);
  return rec(page);
}

/** The tags of the clips of these pack keys (MH_VO) or target lines (MH_TVO). */
async function tagsOf(page, obj, keys) {
  const urls = await page.evaluate(([o, ks]) => ks.map((k) => window[o][k]), [obj, keys]);
  return urls.map(clipTag);
}

const lastStart = (r) => r.starts[r.starts.length - 1].tag;

describe('who has the microphone', () => {
  test('target clip: held under 1000 ms after the commentator and while its clip plays; a newer target clip cuts the older', async () => {
    await withPage({}, {}, async (page) => {
      const [comm] = await tagsOf(page, 'MH_VO', ['hindi.start.0']);
      const [haaye, oye] = await tagsOf(page, 'MH_TVO', ['Haaye!', 'Oye!']);
      assert.equal(await run(page, () => window.MH_PROBE.speech.playVO('hindi.start.0', false)), true);
      let r = await clipsStarted(page, 1);
      assert.equal(r.starts[0].tag, comm);

      await page.clock.runFor(500);
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!'));
      r = await settle(page);
      assert.equal(r.starts.length, 1, 'a yelp 0.5 s after the commentator is not heard');
      assert.deepEqual(r.said, [], 'nor spoken by the device');

      await page.clock.runFor(600); // 1.1 s on the page clock; the 2.8 s clip still plays
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!'));
      r = await settle(page);
      assert.equal(r.starts.length, 1, 'no target clip over a playing commentator clip');

      await skipAudio(page);
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!'));
      r = await clipsStarted(page, 2);
      assert.equal(lastStart(r), haaye);
      await run(page, () => window.MH_PROBE.speech.speak('Oye!'));
      r = await clipsStarted(page, 3);
      assert.equal(lastStart(r), oye);
      assert.deepEqual(r.stops.map((s) => s.tag), [haaye], 'the newer yelp stopped the older');
      assert.deepEqual(r.said, []);
    });
  });

  test('target device speech: held under 1000 ms after the commentator; otherwise cancels all speech and speaks high and quick', async () => {
    await withPage({}, {}, async (page) => {
      await run(page, () => window.MH_PROBE.speech.playVO('en.hit.0', false));
      await clipsStarted(page, 1);
      await page.clock.runFor(500);
      // One character off a line with a clip: no clip, device speech instead.
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!!'));
      let r = await settle(page);
      assert.deepEqual(r.said, []);
      await page.clock.runFor(600);
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!!'));
      r = await settle(page);
      assert.equal(r.starts.length, 1, 'the near-miss line has no clip');
      assert.equal(r.cancels, 1);
      assert.equal(r.said.length, 1);
      const { text, lang, voice, pitch, rate, volume } = r.said[0];
      assert.deepEqual({ text, lang, voice }, { text: 'Haaye!!', lang: 'hi-IN', voice: null });
      assert.ok(Math.abs(pitch - 1.45) < 1e-6 && Math.abs(rate - 1.08) < 1e-6 && Math.abs(volume - 0.95) < 1e-6);
    });
  });

  test('commentator clip: an ordinary line is silent over a playing clip, a priority line cuts it, target clips play on', async () => {
    await withPage({}, {}, async (page) => {
      const [hit1, hit2, bull] = await tagsOf(page, 'MH_VO', ['hindi.hit.1', 'hindi.hit.2', 'hindi.bull.0']);
      const [tgt] = await tagsOf(page, 'MH_TVO', ['Kahin pe nigahein, kahin pe nishana!']);
      await run(page, () => window.MH_PROBE.speech.speak('Kahin pe nigahein, kahin pe nishana!'));
      await clipsStarted(page, 1);
      await run(page, () => window.MH_PROBE.speech.playVO('hindi.hit.1', false));
      let r = await clipsStarted(page, 2);
      assert.equal(lastStart(r), hit1, 'the commentator does not wait for the target');
      assert.equal(await run(page, () => window.MH_PROBE.speech.playVO('hindi.hit.2', false)), true);
      r = await settle(page);
      assert.equal(r.starts.length, 2, 'an ordinary line over a playing clip is not heard');
      assert.ok(!r.starts.some((s) => s.tag === hit2));
      assert.equal(await run(page, () => window.MH_PROBE.speech.playVO('hindi.bull.0', true)), true);
      r = await clipsStarted(page, 3);
      assert.equal(lastStart(r), bull);
      assert.deepEqual(r.stops.map((s) => s.tag), [hit1], 'only the commentator clip was stopped');
      assert.equal(r.starts[0].tag, tgt);
    });
  });

  test('commentator device speech: held 700 ms after the target unless the line has priority', async () => {
    await withPage({ voices: [{ name: 'Lekha', lang: 'hi-IN' }] }, {}, async (page) => {
      await run(page, () => window.MH_PROBE.speech.speak('Chal hatt!!')); // target, device speech
      let r = await rec(page);
      assert.equal(r.said.length, 1);
      await page.clock.runFor(300);
      assert.equal(await run(page, () => window.MH_PROBE.speech.phoneSpeak('मार इसको!', 'hi', false)), true);
      r = await rec(page);
      assert.equal(r.said.length, 1, 'held back, yet the phone voice took the line');
      assert.equal(await run(page, () => window.MH_PROBE.speech.phoneSpeak('अद्भुत निशाना!', ['hi'], true)), true);
      await page.clock.runFor(500);
      assert.equal(await run(page, () => window.MH_PROBE.speech.phoneSpeak('आग लगा दी, आग!', 'hi', false)), true);
      // The target is then held off by the commentator's device speech.
      await run(page, () => window.MH_PROBE.speech.speak('Oye!!'));
      r = await settle(page);
      assert.deepEqual(
        r.said.map(({ text, lang, voice, pitch, rate }) => [text, lang, voice, +pitch.toFixed(2), +rate.toFixed(2)]),
        [
          ['Chal hatt!!', 'hi-IN', 'Lekha', 1.45, 1.08],
          ['अद्भुत निशाना!', 'hi-IN', 'Lekha', 0.9, 1.05],
          ['आग लगा दी, आग!', 'hi-IN', 'Lekha', 0.9, 1.05],
        ],
      );
      assert.equal(r.cancels, 3, 'every spoken line first cancelled the device queue');
      assert.equal(r.starts.length, 0, 'no clip in place of a line the phone voice took');
    });
  });
});

describe('the commentator through the commentary', () => {
  test('with a female clip removed the female commentator falls back to the male clip for that line only', async () => {
    await withPage({}, {}, async (page) => {
      await run(page, () => {
        const { S } = window.MH_PROBE;
        S.commLang = 'hindi';
        S.cVoice = 'female';
        for (const i of [0, 1, 2]) delete window.MH_VO[`f.hindi.bull.${i}`];
      });
      const maleBull = await tagsOf(page, 'MH_VO', ['hindi.bull.0', 'hindi.bull.1', 'hindi.bull.2']);
      const femaleGold = await tagsOf(page, 'MH_VO', ['f.hindi.gold.0', 'f.hindi.gold.1']);
      await run(page, () => window.MH_PROBE.comment('bull'));
      let r = await clipsStarted(page, 1);
      assert.ok(maleBull.includes(lastStart(r)), 'the male bullseye clip');
      await skipAudio(page);
      await run(page, () => window.MH_PROBE.comment('gold'));
      r = await clipsStarted(page, 2);
      assert.ok(femaleGold.includes(lastStart(r)), 'the female golden-balloon clip');
    });
  });

  test('the phone voice speaks the native text, and without a device voice for the language plays the male clip', async () => {
    await withPage({ voices: [{ name: 'Lekha', lang: 'hi-IN' }] }, {}, async (page) => {
      await run(page, () => {
        const { S } = window.MH_PROBE;
        S.commLang = 'punjabi';
        S.cVoice = 'phone';
      });
      const maleBull = await tagsOf(page, 'MH_VO', ['punjabi.bull.0', 'punjabi.bull.1', 'punjabi.bull.2']);
      await run(page, () => window.MH_PROBE.comment('bull'));
      let r = await clipsStarted(page, 1);
      assert.ok(maleBull.includes(lastStart(r)));
      assert.deepEqual(r.said, []);

      await skipAudio(page);
      await run(page, () => window.__rig.voices.push({ name: 'Gurpreet', lang: 'pa-IN', default: false }));
      await run(page, () => window.MH_PROBE.comment('gold'));
      r = await settle(page);
      assert.equal(r.starts.length, 1, 'no clip once the device speaks Punjabi');
      const native = await run(page, () => window.MH_NATIVE.punjabi.gold);
      assert.equal(r.said.length, 1);
      assert.ok(native.includes(r.said[0].text), r.said[0].text);
      assert.deepEqual([r.said[0].lang, r.said[0].voice], ['pa-IN', 'Gurpreet']);
    });
  });

  test('muted: neither speaker is heard by any path', async () => {
    await withPage({ voices: [{ name: 'Lekha', lang: 'hi-IN' }, { name: 'Gurpreet', lang: 'pa-IN' }] }, {}, async (page) => {
      await run(page, () => {
        const { S, speech, comment } = window.MH_PROBE;
        S.muted = true;
        S.commLang = 'hindi';
        speech.speak('Haaye!'); // target clip
        speech.speak('Haaye!!'); // target device speech
        comment('start'); // male clip
        S.cVoice = 'female';
        comment('end');
        S.cVoice = 'phone';
        S.commLang = 'punjabi';
        comment('bull');
        speech.speak('Aaja! Maar ke dikha!', { comm: true, force: true });
      });
      const r = await settle(page);
      assert.deepEqual([r.starts.length, r.said.length, r.decodes], [0, 0, 0]);
    });
  });
});

describe('the target voice', () => {
  test('every target line of both languages plays its own clip, decoded once and then played from the cache', async () => {
    await withPage({ voices: [{ name: 'Lekha', lang: 'hi-IN' }] }, {}, async (page) => {
      const lines = await run(page, () => Object.keys(window.MH_TVO));
      const tags = await tagsOf(page, 'MH_TVO', lines);
      for (let i = 0; i < lines.length; i++) {
        await run(page, (t) => window.MH_PROBE.speech.speak(t), lines[i]);
        const r = await clipsStarted(page, i + 1, 0);
        assert.equal(lastStart(r), tags[i], lines[i]);
        assert.ok(r.starts[i].dur > 0.3, lines[i]);
      }
      await run(page, (t) => window.MH_PROBE.speech.speak(t), lines[0]);
      const r = await clipsStarted(page, lines.length + 1);
      assert.equal(lastStart(r), tags[0]);
      assert.equal(r.decodes, lines.length, 'the repeated line came from the cache');
      assert.deepEqual(r.said, [], 'device speech is never used for a line with a clip');
    });
  });

  test('device voices are chosen by language prefix, else the utterance carries the fallback tag', async () => {
    await withPage({}, {}, async (page) => {
      const say = (text, o) => run(page, ([t, x]) => window.MH_PROBE.speech.speak(t, x), [text, o]);
      const lang = (l) => run(page, (x) => (window.MH_PROBE.S.lang = x), l);
      await lang('desi');
      await say('Oye hoye!');
      await lang('en');
      await say('Too slow!!');
      await say('x', { langs: ['pa'] });
      await run(page, () => window.__rig.voices.push({ name: 'Moira', lang: 'en-GB' }, { name: 'Lekha', lang: 'HI-in' }));
      await say('Too slow!!');
      await lang('desi');
      await say('Oye hoye!');
      await say('y', { langs: ['pa', 'hi'], pitch: 0.7, rate: 1.3 });
      const r = await rec(page);
      assert.deepEqual(
        r.said.map(({ lang: l, voice, pitch, rate }) => [l, voice, +pitch.toFixed(2), +rate.toFixed(2)]),
        [
          ['hi-IN', null, 1.45, 1.08],
          ['en-US', null, 1.45, 1.08],
          ['pa-IN', null, 1.45, 1.08],
          ['en-GB', 'Moira', 1.45, 1.08],
          ['HI-in', 'Lekha', 1.45, 1.08],
          ['HI-in', 'Lekha', 0.7, 1.3],
        ],
      );
    });
  });

  test('switching the target voice on says the sample line as its clip', async () => {
    await withPage({}, { voiceOn: false }, async (page) => {
      const [sample] = await tagsOf(page, 'MH_TVO', ['Aaja! Maar ke dikha!']);
      await run(page, () => window.MH_PROBE.speech.speak('Bas kar!'));
      let r = await settle(page);
      assert.equal(r.starts.length, 0, 'the target is silent while its voice is off');
      await run(page, () => document.getElementById('voice').click());
      r = await clipsStarted(page, 1);
      assert.equal(lastStart(r), sample);
      assert.equal(await run(page, () => window.MH_PROBE.S.voiceOn), true);
    });
  });

  test('without Web Audio the clip path is silent and does not fall back to device speech', async () => {
    await withPage({ noAudio: true, voices: [{ name: 'Lekha', lang: 'hi-IN' }] }, {}, async (page) => {
      const got = await run(page, () => {
        const { speech } = window.MH_PROBE;
        speech.speak('Haaye!');
        return [speech.playVO('hindi.hit.0', false), speech.playTVO('Haaye!'), speech.decodeClip('k', 'data:,', () => {})];
      });
      assert.deepEqual(got, [false, false, false]);
      assert.deepEqual((await rec(page)).said, []);
    });
  });

  test('the voice button is offered with the pack or device speech, and hidden with neither', async () => {
    const hidden = (page) => run(page, () => document.getElementById('voice').hidden);
    await withPage({ noSynth: true }, {}, async (page) => assert.equal(await hidden(page), false));
    await withPage({ noSynth: true }, { blockPack: true }, async (page) => {
      assert.equal(await hidden(page), true);
      assert.equal(await run(page, () => window.MH_PROBE.speech.playVO('hindi.hit.0', true)), false);
    });
    await withPage({}, { blockPack: true }, async (page) => {
      assert.equal(await hidden(page), false);
      await run(page, () => window.MH_PROBE.speech.speak('Haaye!'));
      assert.equal((await rec(page)).said[0].text, 'Haaye!', 'without the pack the target uses device speech');
    });
  });

  test('a speechSynthesis that throws counts as no device speech: the pack still gives the voice', async () => {
    const hidden = (page) => run(page, () => document.getElementById('voice').hidden);
    await withPage({ noSynth: 'throws' }, { voiceOn: false }, async (page) => {
      assert.equal(await hidden(page), false);
      const [sample] = await tagsOf(page, 'MH_TVO', ['Aaja! Maar ke dikha!']);
      await run(page, () => document.getElementById('voice').click());
      assert.equal(lastStart(await clipsStarted(page, 1)), sample, 'switched on, the target says its sample clip');
      // Lines without a clip, and the phone voice, find no device speech and stay silent.
      const phone = await run(page, () => {
        const { speech } = window.MH_PROBE;
        speech.speak('no clip for this line');
        speech.speak('the commentator', { comm: true });
        return speech.phoneSpeak('phone line', ['hi'], false);
      });
      assert.equal(phone, false);
    });
    await withPage({ noSynth: 'throws' }, { blockPack: true }, async (page) => assert.equal(await hidden(page), true));
  });
});

describe('decoding', () => {
  test('every clip of the pack decodes in the browser; a broken clip is retried, not cached', async () => {
    await withPage({}, {}, async (page) => {
      await run(page, () => {
        const { speech } = window.MH_PROBE;
        window.__ok = 0;
        for (const k of Object.keys(window.MH_VO)) {
          speech.decodeClip(k, window.MH_VO[k], (buf) => {
            if (buf.duration > 0.3 && buf.sampleRate > 0) window.__ok++;
          });
        }
      });
      const r = await settle(page);
      assert.deepEqual([r.decodes, r.decoded, await run(page, () => window.__ok)], [182, 182, 182]);

      const got = await run(page, () => {
        const { speech } = window.MH_PROBE;
        window.__hits = 0;
        const bad = 'data:audio/mpeg;base64,' + btoa('not an mp3 at all, just words');
        return [speech.decodeClip('bad', bad, () => window.__hits++), speech.decodeClip('bad2', 'data:audio/mpeg;base64,%%%', () => {}), speech.decodeClip('none', '', () => {})];
      });
      assert.deepEqual(got, [true, false, false]);
      const before = (await settle(page)).decodes;
      await run(page, () => window.MH_PROBE.speech.decodeClip('bad', 'data:audio/mpeg;base64,' + btoa('still not one'), () => window.__hits++));
      const r2 = await settle(page);
      assert.equal(r2.decodes, before + 1, 'a failed decode is tried again');
      assert.equal(r2.failed, 2);
      assert.equal(await run(page, () => window.__hits), 0);
    });
  });
});
