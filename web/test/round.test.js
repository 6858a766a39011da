import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { LINES } from '../src/core/phrases.js';
import { comboText, hudText } from '../src/ui/hud.js';
import {
  accuracy,
  endRound,
  isNewBest,
  parseBest,
  roundResult,
  starCount,
  startRound,
  tierIndex,
} from '../src/core/round.js';

// A small in-memory stand-in for the browser's local storage, which node lacks.
function memoryStore({ failWrites = false } = {}) {
  const data = new Map();
  return {
    data,
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => {
      if (failWrites) throw new Error('QuotaExceededError');
      data.set(k, String(v));
    },
  };
}

beforeEach(() => {
  S.W = 1280;
  S.H = 800;
  S.lang = 'desi';
  S.bestMap = {};
  delete globalThis.localStorage;
  setScene(SC_LIST.findIndex((s) => s.id === 'darts'));
});

test('tiers, stars and accuracy at their boundaries', () => {
  // hits → [tier index, stars]
  const cases = [
    [0, 3, 0],
    [1, 2, 1],
    [5, 2, 1],
    [6, 1, 1],
    [7, 1, 1],
    [8, 1, 2],
    [11, 1, 2],
    [12, 0, 2],
    [14, 0, 2],
    [15, 0, 3],
    [40, 0, 3],
  ];
  for (const [hits, tier, stars] of cases) {
    assert.equal(tierIndex(hits), tier, `tier at ${hits}`);
    assert.equal(starCount(hits), stars, `stars at ${hits}`);
  }
  assert.equal(accuracy(0, 0), 0);
  assert.equal(accuracy(1, 3), 33);
  assert.equal(accuracy(2, 3), 67);
});

test('a new best must beat the stored best; a tie or a zero is none', () => {
  const cases = [
    [0, 0, false],
    [0, undefined, false],
    [10, undefined, true],
    [10, 0, true],
    [10, 10, false],
    [9, 10, false],
    [11, 10, true],
  ];
  for (const [score, stored, want] of cases) assert.equal(isNewBest(score, stored), want, `${score} vs ${stored}`);
});

test('stored best map: unreadable values count as empty, bad entries are dropped', () => {
  const cases = [
    [null, {}],
    ['', {}],
    ['{not json', {}],
    ['[410, 95]', {}],
    ['5', {}],
    ['null', {}],
    ['"archery"', {}],
    ['{"archery":410,"darts":95}', { archery: 410, darts: 95 }],
    ['{"darts":"95","rocks":30,"snow":null,"eggs":1e999}', { rocks: 30 }],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseBest(text), want, String(text));
  const hostile = parseBest('{"__proto__":{"polluted":1},"darts":5}');
  assert.deepEqual(hostile, { darts: 5 });
  assert.equal({}.polluted, undefined);
});

test('result card texts in both languages', () => {
  S.lang = 'desi';
  assert.deepEqual(roundResult(0, 0, 0, 0), {
    acc: 0,
    newBest: false,
    stars: 0,
    eyebrow: 'Time khatam!',
    title: 'Vadiya session!',
    text: 'Koi gal nahi, phir try kar! 0 hit, 0 shot · 0% nishana',
    score: 0,
    btn: 'Ik hor round!',
  });
  S.lang = 'en';
  const r = roundResult(410, 12, 20, 400);
  assert.equal(r.newBest, true);
  assert.equal(r.stars, 2);
  assert.equal(r.eyebrow, 'Time is up');
  assert.equal(r.title, 'New personal best!');
  assert.equal(r.text, 'Total release. Your shoulders just dropped. 12 hits from 20 shots · 60% accuracy');
  assert.equal(r.btn, 'One more round');
  assert.equal(roundResult(400, 12, 20, 400).title, 'Nice session');
});

test('HUD formats', () => {
  // combo → text
  const combos = [
    [0, '–'],
    [1, '–'],
    [2, '×1.1'],
    [5, '×1.4'],
    [10, '×1.9'],
    [11, '×1.9'],
    [30, '×1.9'],
  ];
  for (const [c, want] of combos) assert.equal(comboText(c), want, `combo ${c}`);

  Object.assign(S, { score: 120, hits: 2, shots: 3, combo: 2, timeLeft: 9.01, running: true });
  S.bestMap = { darts: 95, archery: 410 };
  assert.deepEqual(hudText(), {
    score: '120',
    hits: '2',
    acc: '67%',
    combo: '×1.1',
    time: '10',
    low: true,
    best: '95',
    relief: '8%',
  });
  Object.assign(S, { hits: 0, shots: 0, timeLeft: 72.2, running: true });
  const t = hudText();
  assert.equal(t.acc, '–');
  assert.equal(t.time, '73');
  assert.equal(t.low, false);
  Object.assign(S, { hits: 30, timeLeft: 4, running: false });
  assert.equal(hudText().relief, '100%');
  assert.equal(hudText().low, false, 'no warning outside a round');
  S.timeLeft = 10;
  S.running = true;
  assert.equal(hudText().low, false, 'the warning starts below 10 s');
});

test('a round that beats the best stores the whole map under zt_best', () => {
  const store = memoryStore();
  store.setItem('zt_best', '{"archery":410,"darts":95}');
  globalThis.localStorage = store;
  S.bestMap = parseBest(store.getItem('zt_best'));
  startRound();
  Object.assign(S, { score: 120, hits: 3, shots: 4 });
  endRound();
  assert.equal(S.running, false);
  assert.deepEqual(S.bestMap, { archery: 410, darts: 120 });
  assert.deepEqual(JSON.parse(store.getItem('zt_best')), { archery: 410, darts: 120 });
});

test('equalling the best, or scoring nothing, stores nothing', () => {
  const store = memoryStore();
  globalThis.localStorage = store;
  S.bestMap = { darts: 120 };
  for (const score of [120, 0]) {
    startRound();
    Object.assign(S, { score, hits: 3, shots: 4 });
    endRound();
    assert.deepEqual(S.bestMap, { darts: 120 });
    assert.equal(store.getItem('zt_best'), null);
  }
});

test('storage that refuses the write keeps the best in memory', () => {
  globalThis.localStorage = memoryStore({ failWrites: true });
  startRound();
  Object.assign(S, { score: 50, hits: 1, shots: 1 });
  assert.doesNotThrow(() => endRound());
  assert.equal(S.bestMap.darts, 50);
  assert.equal(hudText().best, '50');
});

test('starting a round resets it; restarting mid-round scores nothing', () => {
  startRound();
  Object.assign(S, { score: 300, hits: 9, shots: 12, misses: 3, combo: 4, timeLeft: 21, slowT: 0.3, lastTen: true });
  S.proj.push({ alive: true, x: 1, y: 1 });
  S.banner = { text: 'x', t: 0.5 };
  startRound();
  assert.equal(S.running, true);
  for (const k of ['score', 'hits', 'shots', 'misses', 'combo', 'slowT']) assert.equal(S[k], 0, k);
  assert.equal(S.timeLeft, 60);
  assert.equal(S.lastTen, false);
  assert.equal(S.proj.length, 0);
  assert.equal(S.banner.t, 0);
  assert.ok(LINES.desi.cry.includes(S.banner.text), S.banner.text);
  assert.deepEqual(S.bestMap, {});
});
