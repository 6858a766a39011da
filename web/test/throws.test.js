// Throws at every window size and from any release point: every target stays within reach of a
// player who aims well, and a release point that is not a number throws nothing astray.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { velFrom, previewPath, pointerDown, pointerMove, pointerUp, reachScale } from '../src/core/flight.js';
import { playRound, SCENES } from '../../tools/simulate/player.js';

function scene(id, W, H) {
  S.W = W;
  S.H = H;
  setScene(SC_LIST.findIndex((s) => s.id === id));
  S.wind = 0.4;
  S.curl = 0.5;
}

test('a field taller than 800 px scales the whole flight: twice the size, the same path twice as large', () => {
  for (const id of SCENES) {
    scene(id, 1280, 800);
    assert.equal(reachScale(), 1);
    const small = previewPath(velFrom(S.ORG.x + 150, S.ORG.y - 200));
    scene(id, 2560, 1600);
    assert.equal(reachScale(), 2);
    const big = previewPath(velFrom(S.ORG.x + 300, S.ORG.y - 400));
    // (Both previews end 50 px beyond a side, which may cut the larger one a point short.)
    assert.ok(big.length >= 10 && Math.abs(big.length - small.length) <= 1, `${id}: ${big.length} points`);
    big.slice(0, small.length).forEach((q, i) => {
      const p = small[i];
      assert.ok(Math.abs(q.x - 2 * p.x) < 1e-6 && Math.abs(q.y - 2 * p.y) < 1e-6, `${id} point ${i}`);
    });
  }
  S.curl = 0;
});

test('a perfect aim earns at least two stars in every scene at every window size', () => {
  // Maximised desktop windows, portrait screens, a phone and a wide short strip (the usual
  // 1280 x 800 and smaller windows play in simulate.test.js).
  const sizes = [
    [1920, 1080],
    [2560, 1440],
    [1080, 1920],
    [800, 1400],
    [390, 844],
    [1700, 560],
  ];
  for (const id of SCENES) {
    for (const [W, H] of sizes) {
      const r = playRound({ scene: id, skill: 'perfect', seed: 5, W, H, frameMs: 50 });
      assert.ok(r.hits >= 8, `${id} at ${W}x${H}: ${r.hits} hits from ${r.shots} throws`);
    }
  }
});

test('a release at no finite point throws straight up; a press or move there aims nowhere', () => {
  S.W = 1280;
  S.H = 800;
  setScene(SC_LIST.findIndex((s) => s.id === 'darts'));
  const up = velFrom(S.ORG.x, S.ORG.y);
  assert.equal(up.vx, 0);
  assert.ok(up.vy < 0);
  for (const [x, y] of [
    [NaN, 300],
    [400, NaN],
    [Infinity, 300],
    [-Infinity, -Infinity],
    [S.ORG.x + 3, S.ORG.y - 4],
  ]) {
    assert.deepEqual(velFrom(x, y), up, `${x}, ${y}`);
  }
  // Far away but finite is a full-power throw in that direction.
  const far = velFrom(1e300, S.ORG.y);
  assert.equal(far.power, 1);
  assert.ok(far.vx > 0 && far.vy === 0);

  S.running = true;
  assert.equal(pointerDown(NaN, 100), false);
  assert.equal(S.aim, null);
  assert.equal(pointerDown(500, 300), true);
  pointerMove(NaN, Infinity);
  assert.deepEqual(S.aim, { x: 500, y: 300 });
  pointerUp(NaN, NaN);
  assert.equal(S.shots, 1);
  assert.ok(Number.isFinite(S.proj[0].vx) && Number.isFinite(S.proj[0].vy));
  S.running = false;
});
