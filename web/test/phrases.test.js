import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { LINES, Lx, stats } from '../src/core/phrases.js';

test('both languages hold the same keys with the same kinds of entry', () => {
  const keys = Object.keys(LINES.en).sort();
  assert.deepEqual(Object.keys(LINES.desi).sort(), keys);
  for (const lang of ['en', 'desi']) {
    for (const k of keys) {
      const v = LINES[lang][k];
      const kind = typeof LINES.en[k] === 'function' ? 'function' : Array.isArray(LINES.en[k]) ? 'list' : 'text';
      if (kind === 'function') assert.equal(typeof v, 'function', `${lang}.${k}`);
      else if (kind === 'list') {
        assert.ok(Array.isArray(v) && v.length > 0, `${lang}.${k}`);
        assert.ok(v.every((s) => typeof s === 'string' && s.length > 0), `${lang}.${k}`);
        assert.equal(new Set(v).size, v.length, `${lang}.${k} repeats a line`);
      } else assert.equal(typeof v, 'string', `${lang}.${k}`);
    }
    assert.equal(LINES[lang].tiers.length, 4);
  }
});

test('pools keep every line: sizes per language', () => {
  const sizes = {
    en: { hit: 5, big: 5, streak: 3, miss: 3, taunt: 6, ouch: 6, bigouch: 4, cry: 3, hello: 2, helloPhoto: 1 },
    desi: { hit: 11, big: 9, streak: 7, miss: 6, taunt: 11, ouch: 11, bigouch: 5, cry: 6, hello: 3, helloPhoto: 2 },
  };
  for (const [lang, pools] of Object.entries(sizes)) {
    for (const [k, n] of Object.entries(pools)) assert.equal(LINES[lang][k].length, n, `${lang}.${k}`);
  }
});

test('spoken lines keep their exact characters (the voice pack is keyed by them)', () => {
  // Plain ASCII dots and tildes, doubled marks, and the line both Desi greetings share.
  assert.ok(LINES.en.bigouch.includes('I see stars...'));
  assert.ok(LINES.en.taunt.includes('Whoosh~'));
  assert.ok(LINES.en.hello.includes("Hi! Bet you can't hit me!"));
  assert.ok(LINES.desi.bigouch.includes('Oye, eh ki kita?!'));
  assert.ok(LINES.desi.hello.includes('Aaja! Maar ke dikha!'));
  assert.ok(LINES.desi.helloPhoto.includes('Aaja! Maar ke dikha!'));
  for (const lang of ['en', 'desi']) {
    for (const k of ['taunt', 'ouch', 'bigouch', 'hello', 'helloPhoto']) {
      for (const line of LINES[lang][k]) assert.equal(line, line.trim(), `${lang}.${k}: ${line}`);
    }
  }
});

test('stats line in both languages', () => {
  const cases = [
    ['en', 1, 1, 100, '1 hit from 1 shot · 100% accuracy'],
    ['en', 0, 0, 0, '0 hits from 0 shots · 0% accuracy'],
    ['en', 1, 2, 50, '1 hit from 2 shots · 50% accuracy'],
    ['en', 12, 20, 60, '12 hits from 20 shots · 60% accuracy'],
    ['desi', 12, 20, 60, '12 hit, 20 shot · 60% nishana'],
    ['desi', 1, 2, 50, '1 hit, 2 shot · 50% nishana'],
    ['desi', 0, 0, 0, '0 hit, 0 shot · 0% nishana'],
  ];
  for (const [lang, h, s, a, want] of cases) {
    S.lang = lang;
    assert.equal(stats(h, s, a), want);
  }
  S.lang = 'desi';
});

test('Lx reads the display language at the moment of the call', () => {
  S.lang = 'en';
  assert.equal(Lx('begin'), 'Begin');
  assert.equal(Lx('tiers')[3], 'Shake it off, go again.');
  S.lang = 'desi';
  assert.equal(Lx('begin'), 'Shuru karo');
  assert.equal(Lx('tiers')[3], 'Koi gal nahi, phir try kar!');
});
