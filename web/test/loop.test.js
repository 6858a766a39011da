import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { startRound } from '../src/core/round.js';
import { advance, watchSlowFrames, FRAME_MS } from '../src/core/loop.js';

const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} != ${b}`);

// Runs frames `ms` apart until the clock has advanced `total` ms; returns the last timestamp.
function runFrames(from, ms, count) {
  let now = from;
  for (let i = 0; i < count; i++) advance((now += ms));
  return now;
}

beforeEach(() => {
  S.W = 1280;
  S.H = 800;
  S.last = 0;
  S.T = 0;
  S.bestMap = {};
  S.autoHidden = false;
  S.idleT = 0;
  setScene(SC_LIST.findIndex((s) => s.id === 'darts'));
  startRound();
});

test('the first frame has zero elapsed time; later gaps count at most 50 ms', () => {
  const c0 = advance(123456);
  assert.deepEqual(c0, { raw: 0, dtRaw: 0, dt: 0 });
  assert.equal(S.T, 0);
  assert.equal(S.timeLeft, 60);

  const c1 = advance(123456 + 20);
  near(c1.raw, 20, 'raw');
  near(c1.dtRaw, 20 / FRAME_MS, 'dtRaw');
  near(S.timeLeft, 60 - 0.02, 'clock');

  // A stalled page (minimised window) resumes as if only 50 ms had passed.
  const c2 = advance(123456 + 20 + 5000);
  assert.equal(c2.raw, 50);
  near(S.timeLeft, 60 - 0.07, 'clock after the stall');
  near(S.T, 70 / FRAME_MS, 'T');
});

test('slow motion slows game motion only: clocks, timers, idle animation and decays run on', () => {
  advance(1000);
  Object.assign(S, { slowT: 0.55, combo: 3, comboT: 3.2, reloadT: 0.35, shakeAmt: 10, netW: 1 });
  const c = advance(1000 + FRAME_MS);
  near(c.dt, 0.35 * c.dtRaw, 'dt slowed');
  near(c.dtRaw, 1, 'dtRaw');
  near(S.T, 1, 'T unslowed');
  near(S.timeLeft, 60 - FRAME_MS / 1000, 'round clock');
  near(S.comboT, 3.2 - FRAME_MS / 1000, 'combo timer');
  near(S.reloadT, 0.35 - FRAME_MS / 1000, 'reload');
  near(S.slowT, 0.55 - FRAME_MS / 1000, 'slow motion itself');
  near(S.shakeAmt, 9, 'shake decays by 0.9 per frame unit');
  near(S.netW, 0.92, 'net wobble decays by 0.92 per frame unit');

  // Slow motion that runs out within a frame leaves that frame at full speed.
  S.slowT = 0.01;
  const c2 = advance(1000 + 2 * FRAME_MS);
  assert.equal(S.slowT, 0);
  near(c2.dt, c2.dtRaw, 'full speed once slow motion is over');
});

test('the combo lapses 3.2 s after the last hit, in real time', () => {
  advance(1000);
  Object.assign(S, { combo: 5, comboT: 3.2, slowT: 5 });
  const now = runFrames(1000, 50, 63); // 3.15 s, in slow motion all along
  assert.equal(S.combo, 5);
  runFrames(now, 50, 2);
  assert.equal(S.combo, 0);
});

test('last-ten call: once on reaching 10 s, again only after bonus time lifts the clock above 10.5 s', () => {
  let now = 1000;
  advance(now);
  S.timeLeft = 10.02;
  now = runFrames(now, 10, 1);
  assert.equal(S.lastTen, false, 'still above 10 s');
  now = runFrames(now, 10, 1);
  assert.equal(S.lastTen, true, 'made at 10 s');

  S.timeLeft += 0.4; // a small bonus: still within 10.5 s, no second call
  now = runFrames(now, 10, 1);
  assert.equal(S.lastTen, true);

  S.timeLeft += 3; // lifted to about 13.4 s: re-armed
  now = runFrames(now, 10, 1);
  assert.equal(S.lastTen, false);
  now = runFrames(now, 50, 66);
  assert.equal(S.lastTen, false, 'above 10 s');
  runFrames(now, 50, 6);
  assert.equal(S.lastTen, true, 'made again on the way down');
});

test('the last five seconds tick once each at 5, 4, 3, 2, 1; bonus time lets them tick again', () => {
  let now = 1000;
  advance(now);
  S.timeLeft = 7;
  const ticks = [];
  const watch = (frames) => {
    for (let i = 0; i < frames && S.running; i++) {
      const before = S.lastTick;
      advance((now += 25));
      if (S.lastTick !== before && S.lastTick > 0) ticks.push(S.lastTick);
    }
  };
  watch(180); // 4.5 s: down to 2.5 s left
  assert.deepEqual(ticks, [5, 4, 3]);
  S.timeLeft += 4; // 6.5 s left
  watch(70); // 1.75 s: down to 4.75 s left, the last tick at 5
  assert.deepEqual(ticks, [5, 4, 3, 5]);
  // A balloon's 2 s lift the clock above 5 s again: on the way down 5 ticks once more, although it
  // was the last second that ticked.
  S.timeLeft += 2;
  watch(1000);
  assert.deepEqual(ticks, [5, 4, 3, 5, 5, 4, 3, 2, 1]);
  assert.equal(S.running, false, 'the round ended at zero');
  assert.equal(S.timeLeft, 0);
});

test('the round ends in the frame in which the clock reaches zero', () => {
  advance(1000);
  S.timeLeft = 0.03;
  advance(1020);
  assert.equal(S.running, true);
  advance(1040);
  assert.equal(S.running, false);
  assert.equal(S.timeLeft, 0);
  advance(1060);
  assert.equal(S.timeLeft, 0, 'the clock is frozen outside a round');
});

test('controls hide while aiming or in flight and return 1.4 s after', () => {
  let now = 1000;
  advance(now);
  S.aim = { x: 10, y: 10 };
  now = runFrames(now, 16, 1);
  assert.equal(S.autoHidden, true);
  S.aim = null;
  S.proj.push({ alive: true });
  now = runFrames(now, 50, 40);
  assert.equal(S.autoHidden, true, 'still busy: a projectile flies');
  S.proj.length = 0;
  now = runFrames(now, 50, 28); // idle for exactly 1400 ms
  assert.equal(S.autoHidden, true);
  runFrames(now, 50, 1);
  assert.equal(S.autoHidden, false);
});

test('light mode: after the 90-frame warm-up, the 121st slow frame in a row switches 3D off', () => {
  Object.assign(S, { warm: 0, slowFrames: 0, frameEMA: 16.7 });
  // The smoothed time climbs above 34 ms within the warm-up when every frame takes 50 ms.
  for (let i = 1; i <= 90 + 120; i++) assert.equal(watchSlowFrames(50), false, `frame ${i}`);
  assert.equal(watchSlowFrames(50), true);

  // One quick stretch that brings the smoothed time under 34 ms restarts the count.
  Object.assign(S, { warm: 0, slowFrames: 0, frameEMA: 16.7 });
  for (let i = 0; i < 200; i++) watchSlowFrames(50);
  while (S.frameEMA > 34) watchSlowFrames(16);
  assert.equal(S.slowFrames, 0);
  for (let i = 0; i < 60; i++) assert.equal(watchSlowFrames(50), false);

  // Frames that do not count (on the card, or while the backdrop can still draw at a lower
  // resolution) never trip it, and one of them in a slow spell starts the run again.
  Object.assign(S, { warm: 0, slowFrames: 0, frameEMA: 16.7 });
  for (let i = 0; i < 1000; i++) assert.equal(watchSlowFrames(50, false), false);
  for (let i = 0; i < 100; i++) watchSlowFrames(50);
  watchSlowFrames(50, false);
  assert.equal(S.slowFrames, 0);
  for (let i = 1; i <= 120; i++) assert.equal(watchSlowFrames(50), false, `frame ${i} after the break`);
  assert.equal(watchSlowFrames(50), true);
});
