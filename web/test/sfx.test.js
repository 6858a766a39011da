import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CROWD, CROWD_SWELL, burstLevel, swellLevel, fillBurst, fillSwell } from '../src/audio/sfxRecipes.js';
import { sfx, crowd } from '../src/audio/sfx.js';
import { audioCtx } from '../src/audio/context.js';

test('the crowd swell: silent at its start, peak near 0.56 s, silent from 1.125 s to its end at 1.8 s', () => {
  assert.equal(CROWD_SWELL.d, 1.8);
  const n = 1800;
  const lv = Array.from({ length: n }, (_, i) => swellLevel(i / n));
  assert.equal(lv[0], 0);
  const peak = lv.indexOf(Math.max(...lv));
  assert.ok(peak / n > 0.29 && peak / n < 0.32, `peak at u = ${peak / n}`);
  assert.ok(Math.abs(lv[peak] - 0.88) < 0.01, `peak level ${lv[peak]}`);
  assert.ok(lv.slice(Math.ceil(0.625 * n)).every((v) => Math.abs(v) < 1e-12), 'silent after 1.125 s');
  assert.ok(lv.slice(1, Math.floor(0.625 * n)).every((v) => v > 0));
});

test('a noise burst fades linearly from full level to silence', () => {
  assert.deepEqual([0, 250, 500, 750].map((i) => burstLevel(i, 1000)), [1, 0.75, 0.5, 0.25]);
});

test('the buffer fills follow their envelopes to the sample, and the noise spans [-1, 1)', () => {
  // A source that always draws its top makes every sample the envelope itself.
  const top = () => 1;
  for (const n of [1, 2, 7, 1000, 86400]) {
    const burst = new Float32Array(n);
    fillBurst(burst, top);
    const swell = new Float32Array(n).fill(9); // a reused array: the silent tail is written too
    fillSwell(swell, top);
    for (let i = 0; i < n; i++) {
      assert.ok(Math.abs(burst[i] - burstLevel(i, n)) < 1e-6, `burst ${i} of ${n}: ${burst[i]}`);
      assert.ok(Math.abs(swell[i] - Math.fround(swellLevel(i / n))) < 1e-6, `swell ${i} of ${n}: ${swell[i]}`);
    }
  }
  // The noise: a draw of 0 is -1 under the full envelope, and draws are taken in sample order.
  let k = 0;
  const draws = () => [0, 0.5, 0.75][k++ % 3];
  const d = new Float32Array(3);
  fillBurst(d, draws);
  assert.deepEqual([...d], [-1, 0, Math.fround(0.5 * (1 / 3))]);
});

test('crowd strengths per event; a miss, a lost combo, a balloon and the last ten get no swell', () => {
  const gains = Object.fromEntries(Object.entries(CROWD).map(([ev, s]) => [ev, +(CROWD_SWELL.gain * s).toFixed(3)]));
  assert.deepEqual(gains, { start: 0.096, hit: 0.072, bull: 0.16, streak: 0.128, gold: 0.128, best: 0.16, end: 0.112, level: 0.08 });
  for (const ev of ['miss', 'comboLost', 'balloon', 'last10']) assert.equal(ev in CROWD, false);
});

test('without Web Audio every sound is silently skipped', () => {
  assert.equal(audioCtx(), null);
  assert.doesNotThrow(() => {
    sfx('whoosh');
    sfx('nonsense');
    crowd(1);
  });
});
