import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SC_LIST, TRAIL, HOLI, MARK_TYPE } from '../src/core/scenes.js';
import { BG, STAGE } from '../src/backdrops/index.js';

const SOUNDS = ['whoosh', 'twang', 'thunk', 'tick', 'thud', 'gong', 'net', 'pop', 'chime', 'tock', 'boing', 'splash', 'thwack', 'squish', 'crack'];

test('ten scenes in button order, each with the fields the game reads', () => {
  assert.deepEqual(
    SC_LIST.map((s) => s.id),
    ['archery', 'darts', 'football', 'snow', 'rocks', 'knives', 'holi', 'chappal', 'tomato', 'eggs'],
  );
  for (const s of SC_LIST) {
    for (const k of ['name', 'short', 'kind', 'tip', 'icon', 'bg']) assert.equal(typeof s[k], 'string', `${s.id}.${k}`);
    for (const k of ['grav', 'speed', 'drag']) assert.ok(Number.isFinite(s[k]) && s[k] > 0, `${s.id}.${k}`);
    assert.ok(s.drag < 1, `${s.id} drag slows`);
    assert.ok(s.target === 'circle' || s.target === 'rect', `${s.id}.target`);
    assert.equal(typeof s.stick, 'boolean', `${s.id}.stick`);
    assert.ok(s.origin.length === 2 && s.origin.every((f) => f > 0 && f < 1), `${s.id}.origin`);
  }
});

test('hooks, sounds, trails and marks all resolve', () => {
  for (const s of SC_LIST) {
    assert.equal(typeof BG[s.bg], 'function', `${s.id} backdrop ${s.bg}`);
    if (s.id === 'rocks') assert.equal(s.stage, undefined, 'the quarry has no props');
    else assert.equal(typeof STAGE[s.stage], 'function', `${s.id} props ${s.stage}`);
    assert.ok(SOUNDS.includes(s.sfx), `${s.id} sound ${s.sfx}`);
    assert.match(TRAIL[s.kind], /^#[0-9a-f]{6}$/, `${s.id} trail`);
    // Every scene whose throws do not stick leaves a mark of its own type.
    assert.equal(s.stick, !MARK_TYPE[s.id], `${s.id} sticks xor marks`);
  }
  assert.equal(HOLI.length, 6);
});

test('landing lines: one of floor or ground, bounce and spin only where they belong', () => {
  for (const s of SC_LIST) {
    if (s.id === 'darts') {
      assert.ok(s.floor === undefined && s.gy === undefined, 'the dart room has neither');
      continue;
    }
    assert.ok((s.floor === undefined) !== (s.gy === undefined), `${s.id}: floor xor ground`);
    const line = s.floor ?? s.gy;
    assert.ok(line > s.origin[1] && line < 1, `${s.id}: the line lies below the launch point`);
  }
  assert.deepEqual(
    SC_LIST.filter((s) => s.bounce).map((s) => s.id),
    ['football', 'chappal'],
  );
  assert.deepEqual(
    SC_LIST.filter((s) => s.wind).map((s) => s.id),
    ['archery'],
  );
  assert.deepEqual(
    SC_LIST.filter((s) => s.no3d).map((s) => s.id),
    ['holi', 'chappal', 'tomato', 'eggs'],
  );
  // Bouncing needs a ground to bounce off.
  assert.ok(SC_LIST.filter((s) => s.bounce).every((s) => s.gy));
});

test('icons are well-formed SVG shapes for a 32 x 32 view box', () => {
  for (const s of SC_LIST) {
    const tags = s.icon.match(/<[^>]+>/g);
    assert.ok(tags.length >= 1, s.id);
    assert.equal(tags.join(''), s.icon, `${s.id}: markup is tags only`);
    for (const t of tags) assert.match(t, /^<(path|circle|ellipse) [^<>]*\/>$/, `${s.id}: ${t}`);
  }
});
