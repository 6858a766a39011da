import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S, newFace, newTarget, newProjectile } from '../src/core/state.js';
import { seedRandom } from '../src/core/random.js';
import {
  bubblePos,
  bubbleLook,
  bubbleSecs,
  markScale,
  gazePoint,
  stepGaze,
  targetTop,
  setMood,
  say,
  updateFace,
  BLINK_SECS,
} from '../src/core/face.js';
import * as drawFace from '../src/draw/face.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);

beforeEach(() => {
  seedRandom(3);
  S.face = newFace();
  S.tg = Object.assign(newTarget(), { x: 640, y: 300 });
  S.proj = [];
  S.aim = null;
  S.ORG = { x: 640, y: 700 };
});

describe('speech bubble', () => {
  test('its centre is kept inside the window', () => {
    // [target x, target top, bubble width, window width] -> centre
    const cases = [
      ['free: right of the centre line, 26 px above the top', 640, 240, 200, 1280, 660, 214],
      ['near the right edge: 8 px inside', 1250, 240, 200, 1280, 1280 - 100 - 8, 214],
      ['near the left edge: 8 px inside', 10, 240, 200, 1280, 108, 214],
      ['near the top: centre 40 px down', 640, 30, 200, 1280, 660, 40],
      ['above the window: centre 40 px down', 640, -80, 200, 1280, 660, 40],
      ['wider than the window less 16: starts 8 px from the left', 300, 240, 500, 400, 258, 214],
      ['exactly the window less 16', 300, 240, 384, 400, 200, 214],
    ];
    for (const [name, x, top, tw, W, cx, cy] of cases) {
      const c = bubblePos(x, top, tw, W);
      near(c.x, cx, name + ' x');
      near(c.y, cy, name + ' y');
    }
  });

  test('duration: 1.5 s up to 21 characters, then 0.07 s a character', () => {
    near(bubbleSecs(''), 1.5, 'empty');
    near(bubbleSecs('x'.repeat(21)), 1.5, '21 characters');
    near(bubbleSecs('x'.repeat(22)), 1.54, '22 characters');
    near(bubbleSecs('x'.repeat(40)), 2.8, '40 characters');
    near(bubbleSecs('x'.repeat(20) + '😵'), 1.5, 'an emoji counts as one character');
    near(bubbleSecs('😵'.repeat(30)), 2.1, '30 emoji');
  });

  test('grows in over 0.15 s and fades over the last 0.3 s', () => {
    const d = 2;
    const cases = [
      [0, 0, 1],
      [0.075, 0.5, 1],
      [0.15, 1, 1],
      [1, 1, 1],
      [1.7, 1, 1],
      [1.85, 1, 0.5],
      [2, 1, 0],
      [2.1, 1, 0], // a late frame never goes below 0
    ];
    for (const [t, k, alpha] of cases) {
      const l = bubbleLook(t, d);
      near(l.k, k, `k at ${t}`);
      near(l.alpha, alpha, `alpha at ${t}`);
    }
    // A bubble shorter than its own fade starts faded in part, never above 1.
    assert.ok(bubbleLook(0, 0.2).alpha <= 1);
  });

  test('say replaces the bubble and it goes once its time is up', () => {
    say('first line');
    S.face.bubble.t = 1;
    const line = 'x'.repeat(40);
    say(line);
    assert.equal(S.face.bubble.text, line);
    assert.equal(S.face.bubble.t, 0);
    near(S.face.bubble.d, 2.8, 'duration');
    for (let i = 0; i < 27; i++) updateFace(0.1);
    assert.ok(S.face.bubble, 'still up at 2.7 s');
    updateFace(0.11);
    assert.equal(S.face.bubble, null);
  });

  test('the target top for circle and rect targets', () => {
    assert.equal(targetTop({ kind: 'circle', y: 300, r: 60, h: 999 }), 240);
    assert.equal(targetTop({ kind: 'rect', y: 300, r: 999, h: 160 }), 220);
  });
});

describe('mark scale', () => {
  test('size / 60 clamped to 0.55 … 1.4, size being the radius or half the width', () => {
    const cases = [
      [{ kind: 'circle', r: 60, w: 10 }, 1],
      [{ kind: 'circle', r: 90, w: 10 }, 1.4],
      [{ kind: 'circle', r: 84, w: 10 }, 1.4],
      [{ kind: 'circle', r: 20, w: 500 }, 0.55],
      [{ kind: 'circle', r: 33, w: 500 }, 0.55],
      [{ kind: 'rect', r: 999, w: 90 }, 0.75],
      [{ kind: 'rect', r: 1, w: 400 }, 1.4],
      [{ kind: 'rect', r: 60, w: 40 }, 0.55],
    ];
    for (const [tg, K] of cases) near(markScale(tg), K, JSON.stringify(tg));
  });

  test('markK follows the current target, from either module', () => {
    S.tg = Object.assign(newTarget(), { kind: 'rect', w: 96 });
    near(drawFace.markK(), 0.8, 'rect of width 96');
  });
});

describe('gaze', () => {
  test('looks at the first live projectile, else the aim, else the launch point', () => {
    const org = { x: 1, y: 2 };
    const aim = { x: 3, y: 4 };
    const dead = newProjectile({ x: 50, y: 50, alive: false });
    const live = newProjectile({ x: 7, y: 8 });
    const later = newProjectile({ x: 9, y: 9 });
    assert.deepEqual(gazePoint([], null, org), org);
    assert.deepEqual(gazePoint([], aim, org), aim);
    assert.deepEqual(gazePoint([dead], aim, org), aim);
    assert.deepEqual(gazePoint([dead, live, later], aim, org), { x: 7, y: 8 });
  });

  test('moves a fifth of the way to the unit direction each frame', () => {
    const look = { x: 0, y: 0 };
    stepGaze(look, 0, 0, { x: 30, y: -40 });
    near(look.x, 0.12, 'x');
    near(look.y, -0.16, 'y');
    for (let i = 0; i < 200; i++) stepGaze(look, 0, 0, { x: 30, y: -40 });
    near(look.x, 0.6, 'settles on the direction x', 1e-6);
    near(look.y, -0.8, 'settles on the direction y', 1e-6);
    // Standing on the point looked at: no direction, and no NaN.
    stepGaze(look, 5, 5, { x: 5, y: 5 });
    near(look.x, 0.48, 'zero distance x', 1e-6);
    near(look.y, -0.64, 'zero distance y', 1e-6);
  });

  test('the face turns to the aim point, then the shot, then back to the launch point', () => {
    const settle = () => {
      for (let i = 0; i < 60; i++) updateFace(1 / 60);
    };
    settle(); // launch point straight below
    near(S.face.look.x, 0, 'rest x', 1e-3);
    near(S.face.look.y, 1, 'rest y', 1e-3);
    S.aim = { x: 940, y: 300 }; // to the right
    settle();
    near(S.face.look.x, 1, 'aim x', 1e-3);
    S.proj.push(newProjectile({ x: 340, y: 300 })); // in flight, to the left
    settle();
    near(S.face.look.x, -1, 'shot x', 1e-3);
    S.proj[0].alive = false;
    S.aim = null;
    settle();
    near(S.face.look.y, 1, 'back at rest', 1e-3);
  });
});

describe('face timers', () => {
  test('a mood lasts its time on real seconds, then the face is idle again', () => {
    setMood('dizzy', 0.7);
    S.face.dizzy = 1.8;
    const moods = [];
    for (let i = 0; i < 20; i++) {
      updateFace(0.1);
      moods.push(S.face.mood);
    }
    assert.deepEqual(moods.slice(0, 6), Array(6).fill('dizzy'));
    assert.deepEqual(moods.slice(7), Array(13).fill('idle'));
    // The stars outlast the mood: 1.8 s, then none (never below 0).
    S.face.dizzy = 1.8;
    for (let i = 0; i < 17; i++) updateFace(0.1);
    assert.ok(S.face.dizzy > 0);
    updateFace(0.2);
    assert.equal(S.face.dizzy, 0);
  });

  test('a new mood replaces the old one and its time at once', () => {
    setMood('dizzy', 1.6);
    updateFace(0.1);
    setMood('smug', 1.3);
    assert.equal(S.face.mood, 'smug');
    assert.equal(S.face.moodT, 1.3);
  });

  test('the eyes shut for 0.14 s every 2.2 to 5 s, first after 3 s', () => {
    const step = 0.01;
    const starts = [];
    let shut = 0;
    let wasShut = false;
    for (let i = 0; i < 6000; i++) {
      updateFace(step);
      const isShut = S.face.blink > 0;
      if (isShut) shut += step;
      if (isShut && !wasShut) starts.push((i + 1) * step);
      wasShut = isShut;
    }
    assert.ok(starts.length >= 12, `blinks in 60 s: ${starts.length}`);
    near(starts[0], 3, 'first blink', 0.011);
    for (let i = 1; i < starts.length; i++) {
      const gap = starts[i] - starts[i - 1];
      assert.ok(gap >= 2.2 - 0.011 && gap < 5 + 0.011, `gap ${gap}`);
    }
    near(shut / starts.length, BLINK_SECS, 'each blink', 0.011);
  });
});
