import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fbm, hsh, lerp, mix, sst, vn } from '../src/gl/noise.js';

test('smoothstep rises between its edges and falls when they are given high to low', () => {
  for (const [a, b, x, want] of [
    [0, 10, -1, 0],
    [0, 10, 0, 0],
    [0, 10, 5, 0.5],
    [0, 10, 2.5, 0.15625],
    [0, 10, 10, 1],
    [0, 10, 99, 1],
    [100, 20, 120, 0], // at or above the first edge: 0
    [100, 20, 60, 0.5],
    [100, 20, 20, 1], // at or below the second: 1
    [100, 20, -5, 1],
  ]) {
    assert.equal(sst(a, b, x), want, `sst(${a}, ${b}, ${x})`);
  }
  assert.equal(lerp(2, 6, 0.25), 3);
  assert.deepEqual(mix([0, 1, 0.5], [1, 0, 0.5], 0.5), [0.5, 0.5, 0.5]);
});

test('value noise passes through the lattice hashes, is continuous, and fbm stays in [0, 0.9375)', () => {
  for (const [x, y] of [[0, 0], [3, -7], [-12, 40]]) {
    const h = hsh(x, y);
    assert.ok(h >= 0 && h < 1);
    assert.equal(hsh(x, y), h, 'repeatable');
    assert.ok(Math.abs(vn(x, y) - h) < 1e-12, `vn at lattice point (${x}, ${y})`);
    // No jump across a lattice line.
    assert.ok(Math.abs(vn(x - 1e-7, y) - vn(x + 1e-7, y)) < 1e-5);
  }
  let lo = Infinity;
  let hi = -Infinity;
  for (let i = 0; i < 20000; i++) {
    const v = fbm(i * 0.137 - 700, i * 0.071 + 13);
    lo = Math.min(lo, v);
    hi = Math.max(hi, v);
  }
  assert.ok(lo >= 0 && hi < 0.9375, `fbm range [${lo}, ${hi}]`);
  assert.ok(hi - lo > 0.4, 'and uses a good part of it');
});
