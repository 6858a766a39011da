import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST, CROWD_COLS } from '../src/core/scenes.js';
import { TAU } from '../src/core/util.js';
import { setScene, layoutScene, fillDecorations, goalFrame } from '../src/core/layout.js';
import { seedRandom } from '../src/core/random.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);
const idx = (id) => SC_LIST.findIndex((s) => s.id === id);

function scene(id, W = 1280, H = 800) {
  S.W = W;
  S.H = H;
  setScene(idx(id));
}

beforeEach(() => seedRandom(5));

describe('layoutScene', () => {
  test('narrow windows size the archery, darts and Holi targets by W; 700 px is wide; the board by H too', () => {
    const cases = [
      // [id, W, H, r]
      ['archery', 699, 800, 0.13 * 699],
      ['archery', 700, 800, 0.085 * 700],
      ['archery', 1280, 800, 0.085 * 800],
      ['darts', 699, 800, 0.3 * 800],
      ['darts', 600, 800, 0.36 * 600],
      ['darts', 700, 600, 0.24 * 600],
      ['holi', 699, 800, 0.15 * 699],
      ['holi', 1280, 800, 0.11 * 800],
      ['rocks', 500, 800, 0.075 * 500],
    ];
    for (const [id, W, H, r] of cases) {
      scene(id, W, H);
      near(S.tg.r, r, `${id} at ${W}x${H}`);
      assert.equal(S.tg.kind, 'circle');
    }
  });

  test('rect targets: capped widths and their proportions', () => {
    const cases = [
      // [id, W, w, h/w, home as fractions]
      ['snow', 1000, 200, 0.78, [0.72, 0.42]],
      ['snow', 2000, 260, 0.78, [0.72, 0.42]],
      ['knives', 1280, 200, 1.5, [0.72, 0.44]],
      ['chappal', 1000, 220, 0.72, [0.68, 0.5]],
      ['tomato', 1000, 170, 1.35, [0.6, 0.44]],
      ['eggs', 2000, 210, 1.35, [0.6, 0.42]],
    ];
    for (const [id, W, w, k, [fx, fy]] of cases) {
      scene(id, W, 800);
      near(S.tg.w, w, `${id} w`);
      near(S.tg.h, k * w, `${id} h`);
      near(S.tg.bx, fx * W, `${id} bx`);
      near(S.tg.by, fy * 800, `${id} by`);
      assert.equal(S.tg.kind, 'rect');
    }
  });

  test('the goal frame, narrow and wide, with the keeper inside it', () => {
    const g = goalFrame(699, 800);
    for (const [k, v] of Object.entries({ x: 349.5 - 230, y: 440 - 0.46 * 460, w: 460, h: 0.46 * 460 })) near(g[k], v, k);
    near(goalFrame(600, 800).w, 460, 'narrow cap');
    near(goalFrame(400, 800).w, 360, 'narrow 0.9 W');
    near(goalFrame(700, 800).w, 392, 'wide 0.56 W');
    near(goalFrame(1600, 800).w, 680, 'wide cap');

    scene('football', 1280, 800);
    const G = S.G;
    near(G.y + G.h, 0.55 * 800, 'goal line');
    near(S.tg.r, 0.26 * G.h, 'keeper size');
    near(S.tg.bx, 640, 'keeper centred');
    near(S.tg.by, G.y + 0.36 * G.h, 'keeper height');
    near(S.tg.amp, 0.22 * G.w, 'swing');

    scene('darts');
    assert.equal(S.G, null);
    near(S.tg.amp, 0.22 * 680, 'other scenes keep the keeper swing');
  });

  test('a rect scene keeps the last circle radius, and a relayout resets the motion', () => {
    scene('darts', 1280, 800);
    const r = S.tg.r;
    scene('knives');
    assert.equal(S.tg.r, r);

    Object.assign(S.tg, { x: 1, y: 2, rot: 0.3, rv: 0.1, flash: 1, sq: 1, shake: 1, mv: 50 });
    layoutScene();
    const { x, y, bx, by, rot, rv, flash, sq, shake, mv } = S.tg;
    assert.deepEqual({ x, y, rot, rv, flash, sq, shake, mv }, { x: bx, y: by, rot: 0, rv: 0, flash: 0, sq: 0, shake: 0, mv: 0 });
  });

  test('launch point and the resting aim a little above the target', () => {
    scene('darts', 1000, 800); // grav 0.05
    assert.deepEqual(S.ORG, { x: 500, y: 0.92 * 800 });
    near(S.lastAng, Math.atan2(0.36 * 800 - 0.92 * 800, 0) - 0.08, 'light gravity');
    scene('rocks', 1000, 800); // grav 0.32
    near(S.lastAng, Math.atan2(0.44 * 800 - 0.9 * 800, 0.72 * 1000 - 500) - 0.25, 'heavy gravity');
  });
});

describe('setScene and resetExtras', () => {
  test('switching scene abandons the round and clears the play field', () => {
    scene('archery');
    Object.assign(S, { running: true, aim: { x: 1, y: 1 }, combo: 5, slowT: 1, score: 99, hits: 4, shots: 7 });
    Object.assign(S, { timeLeft: 12, level: 4, reloadT: 0.2, lastTick: 3, banner: { text: 'x', t: 0 } });
    for (const k of ['proj', 'parts', 'pops', 'stuck', 'marks', 'grounded', 'balloons']) S[k].push({});
    Object.assign(S.face, { mood: 'dizzy', moodT: 1, dizzy: 1, bubble: { text: 'hi', t: 0, d: 2 }, blinkT: 1.5 });

    setScene(idx('tomato'));
    assert.equal(S.sc.id, 'tomato');
    assert.equal(S.sIdx, idx('tomato'));
    assert.deepEqual(
      [S.running, S.aim, S.combo, S.slowT, S.score, S.hits, S.shots, S.timeLeft, S.level, S.reloadT, S.lastTick, S.banner],
      [false, null, 0, 0, 0, 0, 0, 60, 1, 0, 0, null],
    );
    for (const k of ['proj', 'parts', 'pops', 'stuck', 'marks', 'grounded', 'balloons']) assert.equal(S[k].length, 0, k);
    assert.ok(S.balloonT >= 3 && S.balloonT < 6);
    const { mood, moodT, dizzy, bubble, blinkT } = S.face;
    assert.deepEqual({ mood, moodT, dizzy, bubble, blinkT }, { mood: 'idle', moodT: 0, dizzy: 0, bubble: null, blinkT: 1.5 });
  });

  test('wind is drawn fresh only where the scene has it', () => {
    const winds = new Set();
    for (let i = 0; i < 20; i++) {
      scene('archery');
      assert.ok(S.wind >= -1 && S.wind < 1);
      winds.add(S.wind);
      scene('knives');
      assert.equal(S.wind, 0);
    }
    assert.equal(winds.size, 20);
  });
});

test('decorations are refreshed in their ranges, under the names the backdrops read', () => {
  S.W = 1000;
  S.H = 600;
  const bokeh = [{ x: 0.5, y: 0.5, z: 0.5, p: 1 }];
  S.bgR.bokeh = bokeh;
  fillDecorations();
  const { crowd, flakes, motes } = S.bgR;
  assert.deepEqual([crowd.length, flakes.length, motes.length], [240, 160, 70]);
  const inR = (v, a, b) => v >= a && v < b;
  assert.ok(crowd.every((c) => inR(c.x, 0, 1) && inR(c.y, 0, 1) && inR(c.p, 0, 1) && CROWD_COLS.includes(c.c)));
  assert.deepEqual(new Set(crowd.map((c) => c.c)), new Set(CROWD_COLS), 'every crowd colour is picked');
  assert.ok(
    flakes.every((f) => inR(f.x, 0, 1000) && inR(f.y, 0, 600) && inR(f.r, 0.6, 2.6) && inR(f.s, 0.4, 1.6) && inR(f.d, 0, TAU)),
  );
  assert.equal(S.bgR.bokeh, bokeh, 'the light motes survive a resize');
  assert.ok(motes.every((m) => inR(m.x, 0, 1000) && inR(m.y, 0, 600) && inR(m.r, 0.6, 2.2) && inR(m.s, 0.1, 0.5)));
  const before = flakes[0];
  fillDecorations();
  assert.notDeepEqual(S.bgR.flakes[0], before);
});
