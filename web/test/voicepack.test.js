// The committed voice pack web/vo.js against the page's line tables: its four-line layout, its key
// sets, the native-script texts, and every clip's MP3 stream (walked frame by frame here, and
// decoded by mpg123 where it is installed).
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import { cpus } from 'node:os';
import { COMM } from '../src/audio/commLines.js';
import { LINES } from '../src/core/phrases.js';

const FILE = new URL('../vo.js', import.meta.url);
const PREFIX = 'data:audio/mpeg;base64,';
const LANGS = ['hindi', 'punjabi', 'en'];
const events = (lang) => Object.keys(COMM[lang]).filter((k) => Array.isArray(COMM[lang][k]));

let text;
let pack;
before(() => {
  text = readFileSync(FILE, 'utf8');
  const window = {};
  new Function('window', text)(window);
  pack = window;
});

/** The MP3 facts of one clip: walks every frame; throws on anything that is not the shipped form. */
function mp3Info(bytes) {
  let p = 0;
  if (bytes.length > 10 && bytes.toString('latin1', 0, 3) === 'ID3') {
    const size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
    p = 10 + size + (bytes[5] & 0x10 ? 10 : 0);
  }
  const BITRATES = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]; // MPEG-2 Layer III
  let frames = 0;
  let info = false;
  while (p + 4 <= bytes.length) {
    const h = bytes.readUInt32BE(p);
    if (h >>> 21 !== 0x7ff) throw new Error(`no frame sync at byte ${p}`);
    const version = (h >>> 19) & 3; // 2: MPEG-2
    const layer = (h >>> 17) & 3; // 1: Layer III
    const rate = (h >>> 10) & 3; // 0: 22,050 Hz in MPEG-2
    const mode = (h >>> 6) & 3; // 3: mono
    const kbps = BITRATES[(h >>> 12) & 15];
    if (version !== 2 || layer !== 1 || rate !== 0 || mode !== 3 || kbps !== 48) {
      throw new Error(`frame at ${p}: version ${version}, layer ${layer}, rate ${rate}, mode ${mode}, ${kbps} kbit/s`);
    }
    const len = Math.floor((72 * kbps * 1000) / 22050) + ((h >>> 9) & 1);
    // The first frame may be the encoder's information frame ("Info"/"Xing"): not audio.
    if (frames === 0 && /Info|Xing/.test(bytes.toString('latin1', p + 4, p + 4 + 32))) info = true;
    else frames++;
    p += len;
  }
  if (p !== bytes.length) throw new Error(`stream ends inside a frame (${p} of ${bytes.length} bytes)`);
  return { frames, info, seconds: (frames * 576) / 22050 };
}

const clipBytes = (url) => Buffer.from(url.slice(PREFIX.length), 'base64');

describe('the voice pack file', () => {
  test('is four lines: a comment and the three globals as JSON, plain UTF-8, ending with a line break', () => {
    assert.ok(text.endsWith('\n'));
    const lines = text.slice(0, -1).split('\n');
    assert.equal(lines.length, 4);
    assert.match(lines[0], /^\/\//);
    ['MH_VO', 'MH_TVO', 'MH_NATIVE'].forEach((name, i) => {
      const line = lines[i + 1];
      const head = `window.${name}=`;
      assert.ok(line.startsWith(head) && line.endsWith(';'), name);
      assert.deepEqual(JSON.parse(line.slice(head.length, -1)), pack[name], name);
    });
    assert.doesNotMatch(text, /\\u[0-9a-fA-F]{4}/, 'non-ASCII characters are stored as they are');
  });

  test('has a male and a female clip for every commentary line, in table order', () => {
    const want = [];
    for (const lang of LANGS) {
      for (const ev of events(lang)) COMM[lang][ev].forEach((_, i) => want.push(`${lang}.${ev}.${i}`, `f.${lang}.${ev}.${i}`));
    }
    assert.equal(want.length, 182);
    assert.deepEqual(Object.keys(pack.MH_VO), want);
  });

  test('has one clip for every line of the target spoken pools, keyed by its exact text', () => {
    const want = new Set();
    for (const dl of ['desi', 'en']) {
      for (const pool of ['taunt', 'ouch', 'bigouch', 'hello', 'helloPhoto']) LINES[dl][pool].forEach((t) => want.add(t));
    }
    assert.equal(want.size, 50);
    assert.deepEqual(new Set(Object.keys(pack.MH_TVO)), want);
    assert.ok(want.has('Aaja! Maar ke dikha!') && want.has('Come on then!'), 'the two sample lines');
  });

  test('writes every commentary line in its own script, parallel to the pools, with no placeholder', () => {
    const scripts = { hindi: /[\u0900-\u097f]/, punjabi: /[\u0a00-\u0a7f]/, en: /^[\x20-\x7e]+$/ };
    const foreign = { hindi: /[A-Za-z\u0a00-\u0a7f]/, punjabi: /[A-Za-z\u0900-\u097f]/, en: /[^\x20-\x7e]/ };
    assert.deepEqual(Object.keys(pack.MH_NATIVE), LANGS);
    let count = 0;
    for (const lang of LANGS) {
      assert.deepEqual(Object.keys(pack.MH_NATIVE[lang]), events(lang), lang);
      for (const ev of events(lang)) {
        const list = pack.MH_NATIVE[lang][ev];
        assert.equal(list.length, COMM[lang][ev].length, `${lang}.${ev}`);
        for (const t of list) {
          count++;
          assert.match(t, scripts[lang], `${lang}.${ev}: ${t}`);
          assert.doesNotMatch(t, foreign[lang], `${lang}.${ev}: ${t}`);
          assert.doesNotMatch(t, /[{}]|\d/, `${lang}.${ev}: ${t}`);
        }
      }
    }
    assert.equal(count, 91);
    assert.equal(pack.MH_NATIVE.hindi.hit[1], 'अद्भुत निशाना!');
    assert.equal(pack.MH_NATIVE.hindi.balloon[0], 'फट गया गुब्बारा! सेकंड मुफ्त!');
    assert.equal(pack.MH_NATIVE.punjabi.hit[0], 'ਬੱਲੇ ਬੱਲੇ! ਸ਼ਾਵਾ ਸ਼ਾਵਾ!');
  });

  test('English native texts are the lines with their number clause removed', () => {
    const cut = {
      streak: ['Unstoppable!', 'What form!'],
      balloon: ['Balloon popped', 'Bonus time'],
      gold: ['The golden balloon!'],
      level: ['The target is on the move!'],
      end: ['Time! What a performance', 'That is the end of the round'],
      best: ['A new personal best!'],
    };
    for (const ev of events('en')) assert.deepEqual(pack.MH_NATIVE.en[ev], cut[ev] || COMM.en[ev], ev);
  });
});

describe('the clips', () => {
  const all = () => [
    ...Object.entries(pack.MH_VO).map(([k, v]) => ['vo ' + k, v]),
    ...Object.entries(pack.MH_TVO).map(([k, v]) => ['tvo ' + k, v]),
  ];

  test('are MPEG-2 Layer III mono 22,050 Hz 48 kbit/s data URLs of 0.3 to 6 seconds', () => {
    for (const [name, url] of all()) {
      assert.ok(url.startsWith(PREFIX), name);
      assert.match(url.slice(PREFIX.length), /^[A-Za-z0-9+/]+={0,2}$/, name);
      const { seconds } = mp3Info(clipBytes(url));
      assert.ok(seconds >= 0.3 && seconds <= 6, `${name}: ${seconds.toFixed(2)} s`);
    }
  });

  test('the frame walk rejects a stereo, an MPEG-1 or a cut stream', () => {
    const good = clipBytes(pack.MH_VO['en.hit.0']);
    const info = mp3Info(good);
    assert.ok(info.frames > 10);
    let at = 0;
    if (good.toString('latin1', 0, 3) === 'ID3') at = 10 + ((good[6] << 21) | (good[7] << 14) | (good[8] << 7) | good[9]);
    const stereo = Buffer.from(good);
    stereo[at + 3] &= 0x3f;
    assert.throws(() => mp3Info(stereo), /mode 0/);
    const mpeg1 = Buffer.from(good);
    mpeg1[at + 1] |= 0x08;
    assert.throws(() => mp3Info(mpeg1), /version 3/);
    assert.throws(() => mp3Info(good.subarray(0, good.length - 7)), /inside a frame/);
  });

  test('no two lines or speakers share a clip', () => {
    const seen = new Map();
    for (const [name, url] of all()) {
      assert.ok(!seen.has(url), `${name} is the clip of ${seen.get(url)}`);
      seen.set(url, name);
    }
    assert.equal(seen.size, 232);
  });

  const mpg123 = spawnSync('mpg123', ['--version']).status === 0;
  const noMpg123 = !mpg123 && 'mpg123 is not installed';
  /** The 16-bit samples mpg123 decodes from a clip. */
  const decode = (bytes) =>
    new Promise((resolve, reject) => {
      const p = spawn('mpg123', ['-q', '-s', '-']);
      const out = [];
      let err = '';
      p.stdout.on('data', (d) => out.push(d));
      p.stderr.on('data', (d) => (err += d));
      p.on('error', reject);
      p.on('close', (code) => {
        if (code !== 0 || err.trim()) return reject(new Error(err || `exit ${code}`));
        const raw = Buffer.concat(out);
        resolve(new Int16Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length)));
      });
      p.stdin.end(bytes);
    });
  /** Runs check(name, bytes, samples) on every clip, a few decoders at a time. */
  const eachDecoded = async (check) => {
    const jobs = all();
    let next = 0;
    await Promise.all(
      Array.from({ length: Math.min(8, cpus().length) }, async () => {
        while (next < jobs.length) {
          const [name, url] = jobs[next++];
          const bytes = clipBytes(url);
          check(name, bytes, await decode(bytes));
        }
      }),
    );
  };

  test('every clip decodes to about as many samples as its frames hold', { skip: noMpg123 }, async () => {
    await eachDecoded((name, bytes, pcm) => {
      const secs = pcm.length / 22050;
      const want = mp3Info(bytes).seconds;
      assert.ok(Math.abs(secs - want) < 0.08, `${name}: decoded ${secs.toFixed(3)} s, frames hold ${want.toFixed(3)} s`);
    });
  });

  // The words' span is in the clip's ID3 tag (TXXX "speech": first and end sample before encoding);
  // the decoded stream runs lame's encoder delay (576) and the decoder's (529) behind it.
  const DELAY = 576 + 529;
  const speechSpan = (bytes) => {
    const size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
    const m = /TXXX[\s\S]{6}\x03speech\0(\d+) (\d+)/.exec(bytes.toString('latin1', 10, 10 + size));
    return m && [+m[1] + DELAY, +m[2] + DELAY];
  };
  const peakDb = (pcm, from, to) => {
    let m = 0;
    for (let i = from; i < to; i++) m = Math.max(m, Math.abs(pcm[i]));
    return m ? 20 * Math.log10(m / 32768) : -Infinity;
  };

  test('no clip starts or ends its words with a hard edge: the first and last 5 ms decode below -60 dBFS', { skip: noMpg123 }, async () => {
    const w = Math.round(0.005 * 22050);
    const hard = [];
    await eachDecoded((name, bytes, pcm) => {
      const span = speechSpan(bytes);
      assert.ok(span, `${name}: no speech span in its ID3 tag`);
      const [s, e] = span;
      // The span must sit where the pack's layout puts it: 60 ms in, at least 120 ms before the end.
      assert.equal(s, Math.round(0.06 * 22050) + DELAY, name);
      assert.ok(e - s > 0.1 * 22050 && e + 0.12 * 22050 <= pcm.length, `${name}: span ${s}-${e} of ${pcm.length}`);
      const edges = [peakDb(pcm, s, s + w), peakDb(pcm, e - w, e)];
      if (edges.some((db) => db > -60)) hard.push(`${name}: ${edges.map((db) => db.toFixed(1)).join(' / ')} dBFS`);
      // Around the span the clip is silent, so the span is truly where the sound is.
      const outside = Math.max(peakDb(pcm, 0, s - 600), peakDb(pcm, e + 1200, pcm.length));
      assert.ok(outside < -60, `${name}: ${outside.toFixed(1)} dBFS outside its words`);
    });
    assert.deepEqual(hard, []);
  });
});
