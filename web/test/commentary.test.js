import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { COMM, COMM_ORDER, COMM_NAME, PRIORITY } from '../src/audio/commLines.js';
import { chooseLine, clipKey, fillLine, hideAfter, spokenText } from '../src/audio/commPick.js';
import { mulberry32 } from '../src/core/random.js';

const EVENTS = ['start', 'hit', 'bull', 'miss', 'streak', 'comboLost', 'balloon', 'gold', 'level', 'last10', 'end', 'best'];

describe('the line tables', () => {
  test('every language has a pool per event, with these many lines', () => {
    // event: hindi, punjabi, en
    const counts = {
      start: [3, 3, 2],
      hit: [6, 6, 4],
      bull: [3, 3, 2],
      miss: [5, 4, 3],
      streak: [3, 3, 2],
      comboLost: [2, 2, 2],
      balloon: [2, 2, 2],
      gold: [2, 2, 1],
      level: [2, 2, 1],
      last10: [2, 2, 2],
      end: [2, 2, 2],
      best: [2, 2, 1],
    };
    const langs = ['hindi', 'punjabi', 'en'];
    assert.deepEqual(Object.keys(COMM), langs);
    langs.forEach((lang, k) => {
      assert.deepEqual(Object.keys(COMM[lang]), ['who', 'voice', ...EVENTS], lang);
      for (const ev of EVENTS) assert.equal(COMM[lang][ev].length, counts[ev][k], `${lang}.${ev}`);
    });
    assert.deepEqual(
      langs.map((l) => EVENTS.reduce((sum, ev) => sum + COMM[l][ev].length, 0)),
      [34, 33, 24],
    );
  });

  test('labels, device-speech codes, the settings order and the priority events', () => {
    assert.deepEqual(
      Object.values(COMM).map((s) => [s.who, s.voice]),
      [
        ['LIVE · Hindi commentary', 'hi'],
        ['LIVE · Punjabi commentary', 'pa'],
        ['LIVE · Commentary', 'en'],
      ],
    );
    assert.deepEqual(COMM_ORDER, ['hindi', 'punjabi', 'en', 'off']);
    assert.deepEqual(COMM_NAME, { hindi: 'Hindi', punjabi: 'Punjabi', en: 'English', off: 'Off' });
    assert.deepEqual([...PRIORITY].sort(), ['best', 'bull', 'end', 'gold', 'start']);
  });

  test('numbers sit only where the event carries them: n in streak and level, s in balloon, gold, end, best', () => {
    for (const set of Object.values(COMM)) {
      for (const ev of EVENTS) {
        for (const line of set[ev]) {
          const names = [...line.matchAll(/\{(\w)\}/g)].map((m) => m[1]);
          const allowed = ev === 'streak' || ev === 'level' ? ['n'] : ['balloon', 'gold', 'end', 'best'].includes(ev) ? ['s'] : [];
          for (const n of names) assert.ok(allowed.includes(n), `${set.who} ${ev}: ${line}`);
          assert.doesNotMatch(line.replace(/\{\w\}/g, ''), /[{}]/, line);
        }
      }
    }
  });
});

// Runs events [ev, ms] through chooseLine from a fresh page (lastComm 0); true where a line is shown.
function shownAt(events, commLang = 'en') {
  let lastComm = 0;
  return events.map(([ev, now]) => {
    const line = chooseLine({ commLang, ev, vars: {}, now, lastComm, rand: () => 0 });
    if (line) lastComm = line.lastComm;
    return Boolean(line);
  });
}

describe('the rate limit', () => {
  const cases = [
    ['two ordinary events 1.0 s apart: only the first', [['hit', 10000], ['miss', 11000]], [true, false]],
    ['1.8 s apart is enough, 1799 ms is not', [['hit', 10000], ['miss', 11800], ['hit', 13599]], [true, true, false]],
    ['bull 0.5 s after hit gets through; an ordinary line 0.5 s after the bull is dropped',
      [['hit', 10000], ['bull', 10500], ['streak', 11000]], [true, true, false]],
    ['every priority event passes however close', [['hit', 10000], ['start', 10100], ['bull', 10200], ['gold', 10300], ['end', 10400], ['best', 10500]],
      [true, true, true, true, true, true]],
    ['a dropped line does not restart the gap', [['hit', 10000], ['miss', 11000], ['miss', 11900]], [true, false, true]],
    ['an event without a pool leaves the limiter alone', [['hit', 10000], ['nonsense', 11000], ['who', 11500], ['miss', 11800]], [true, false, false, true]],
    ['the gap counts from load: an ordinary event in the first 1.8 s is dropped', [['hit', 1000], ['start', 1200], ['hit', 2500]], [false, true, false]],
  ];
  for (const [name, events, want] of cases) test(name, () => assert.deepEqual(shownAt(events), want));

  test('commentary off shows nothing, even for priority events', () => {
    assert.deepEqual(shownAt([['start', 10000], ['bull', 20000], ['hit', 30000]], 'off'), [false, false, false]);
  });
});

describe('picking and filling a line', () => {
  test('the index is uniform over the pool: each index of a pool comes up, the ends included', () => {
    const r = mulberry32(5);
    for (const lang of ['hindi', 'punjabi', 'en']) {
      for (const ev of EVENTS) {
        const seen = new Set();
        for (let i = 0; i < 200; i++) seen.add(chooseLine({ commLang: lang, ev, now: 1e6, lastComm: 0, rand: r }).idx);
        assert.equal(seen.size, COMM[lang][ev].length, `${lang}.${ev}`);
      }
    }
    const last = chooseLine({ commLang: 'hindi', ev: 'hit', now: 1e6, lastComm: 0, rand: () => 0.9999999 });
    assert.deepEqual([last.idx, last.text, last.who], [5, 'Balle balle! Kya maara hai!', 'LIVE · Hindi commentary']);
  });

  test('placeholders', () => {
    const cases = [
      ['Balloon popped, {s} extra seconds!', { s: 2 }, 'Balloon popped, 2 extra seconds!'],
      ['{n} lagataar! Maar isko, chhodna nahi!', { n: 6 }, '6 lagataar! Maar isko, chhodna nahi!'],
      ['Level {n}! The target is on the move!', {}, 'Level ! The target is on the move!'],
      ['Level {n}!', undefined, 'Level !'],
      ['Level {n}!', { n: null }, 'Level !'],
      ['{s} points', { s: 0 }, '0 points'],
      ['{n} and {s} and {n}', { n: 3, s: 'x' }, '3 and x and 3'],
      ['{x}{9}{_}', { x: 'a', 9: 'b', _: 'c' }, 'abc'],
      ['{ab} {} {-} {n', { ab: 1, n: 2 }, '{ab} {} {-} {n'],
    ];
    for (const [text, vars, want] of cases) assert.equal(fillLine(text, vars), want, text);
  });

  test('an English balloon worth 2 s reads one of its two lines', () => {
    const texts = [0, 0.99].map((u) => chooseLine({ commLang: 'en', ev: 'balloon', vars: { s: 2 }, now: 1e6, lastComm: 0, rand: () => u }).text);
    assert.deepEqual(texts, ['Balloon popped, 2 extra seconds!', 'Bonus time, 2 seconds!']);
  });

  test('the box stays 4.2 s after end and best, 2.6 s after anything else', () => {
    assert.deepEqual(EVENTS.map(hideAfter), EVENTS.map((ev) => (ev === 'end' || ev === 'best' ? 4200 : 2600)));
  });
});

describe('voicing a line', () => {
  test('clip keys: the female key where the pack has it, else the plain key', () => {
    const pack = new Set(['f.hindi.hit.3', 'hindi.hit.3', 'punjabi.hit.3', 'f.en.best.0']);
    const has = (k) => pack.has(k);
    const cases = [
      ['hindi', 'hit', 3, 'female', 'f.hindi.hit.3'],
      ['punjabi', 'hit', 3, 'female', 'punjabi.hit.3'],
      ['hindi', 'hit', 3, 'robo', 'hindi.hit.3'],
      ['hindi', 'hit', 3, 'phone', 'hindi.hit.3'],
      ['en', 'best', 0, 'female', 'f.en.best.0'],
      ['en', 'comboLost', 1, 'female', 'en.comboLost.1'],
    ];
    for (const [lang, ev, idx, cv, want] of cases) assert.equal(clipKey(lang, ev, idx, cv, has), want);
  });

  test('spoken text: the native line where the pack holds one, else the shown line', () => {
    const native = { hindi: { hit: ['a', 'अद्भुत निशाना!'] }, en: { hit: 'broken' } };
    const cases = [
      [native, 'hindi', 'hit', 1, 'अद्भुत निशाना!'],
      [native, 'hindi', 'hit', 4, 'shown'],
      [native, 'hindi', 'miss', 0, 'shown'],
      [native, 'punjabi', 'hit', 0, 'shown'],
      [native, 'en', 'hit', 0, 'shown'],
      [undefined, 'hindi', 'hit', 1, 'shown'],
    ];
    for (const [n, lang, ev, idx, want] of cases) assert.equal(spokenText(n, lang, ev, idx, 'shown'), want);
  });
});
