import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { STEPS, CAP, atFloor, feed, firstChoice, makeScale, ratio, starved, stepsFor } from '../src/gl/scale.js';

/** Feeds `n` intervals from `ms(k, ratio)` and returns the ratio after each frame. */
function run(c, n, ms) {
  const seen = [];
  for (let k = 0; k < n; k++) {
    feed(c, ms(k, ratio(c)));
    seen.push(ratio(c));
  }
  return seen;
}

/** How often the direction of change reverses along a list of ratios. */
function reversals(seen) {
  let last = 0;
  let n = 0;
  for (let k = 1; k < seen.length; k++) {
    const d = Math.sign(seen[k] - seen[k - 1]);
    if (d === 0) continue;
    if (last !== 0 && d !== last) n++;
    last = d;
  }
  return n;
}

describe('backdrop scale controller', () => {
  test('the steps open under a device pixel ratio end at it, capped at 1.5', () => {
    for (const [dpr, top, count] of [[1, 1, 5], [2, CAP, STEPS.length], [1.5, 1.5, STEPS.length], [1.1, 1.1, 6], [0.2, 0.35, 1], [undefined, 1, 5]]) {
      const s = stepsFor(dpr);
      assert.equal(s[s.length - 1], top, `dpr ${dpr}`);
      assert.equal(s.length, count, `dpr ${dpr}`);
      assert.equal(s[0], 0.35);
      assert.deepEqual([...s].sort((a, b) => a - b), s);
    }
  });

  test('slow frames step it down one step at a time to the floor, and no further', () => {
    const c = makeScale();
    const seen = run(c, 2000, () => 40);
    assert.ok(atFloor(c));
    assert.equal(ratio(c), STEPS[0]);
    const distinct = [...new Set(seen)];
    assert.deepEqual(distinct, [...STEPS].reverse(), 'every step visited on the way down, in order');
    // A settling spell at each step: never two steps within a few frames.
    const changes = seen.flatMap((r, k) => (k && r !== seen[k - 1] ? [k] : []));
    for (let k = 1; k < changes.length; k++) assert.ok(changes[k] - changes[k - 1] >= 20, `changes at ${changes}`);
  });

  test('frames far too slow cut each settling spell short; far too slow now and then does not', () => {
    const changesOf = (seen) => seen.flatMap((r, k) => (k && r !== seen[k - 1] ? [k] : []));
    // 60 ms at every step (a software rasteriser whose first renders looked cheap): eight frames
    // a step on the way down, where a settling spell of 24 would take seconds at this rate.
    const c = makeScale();
    const seen = run(c, 200, () => 60);
    const changes = changesOf(seen);
    assert.deepEqual([...new Set(seen)], [...STEPS].reverse(), 'every step visited on the way down, in order');
    assert.ok(changes[changes.length - 1] < 8 * STEPS.length, `the floor reached by frame ${changes[changes.length - 1]}`);
    for (let k = 1; k < changes.length; k++) assert.ok(changes[k] - changes[k - 1] >= 8, `changes at ${changes}`);
    // Seven far too slow frames and one on time, over and over: the whole spell is still waited
    // for (it steps down only because the smoothed interval is over the line).
    const d = makeScale();
    const gaps = changesOf(run(d, 1000, (k) => (k % 8 === 7 ? 16.7 : 60)));
    assert.ok(gaps.length > 0);
    for (let k = 1; k < gaps.length; k++) assert.ok(gaps[k] - gaps[k - 1] >= 24, `changes at ${gaps}`);
  });

  test('starved: only on the floor, settled there, with frames still too slow', () => {
    // [the step it starts on, frame interval, frames fed, starved after them]
    for (const [i, ms, n, want] of [
      [0, 40, 30, true], // slow on the floor: nothing lower is left
      [0, 40, 10, false], // not settled yet at the floor (a new scene restarts the count)
      [0, 16, 200, false], // fast on the floor
      [0, 20, 200, false], // between the lines: no change is asked for
      [3, 40, 30, false], // slow above the floor: a step down comes first
    ]) {
      const c = makeScale();
      c.i = i;
      c.bar.fill(1e9); // no step up, so only the frames decide
      for (let k = 0; k < n; k++) feed(c, ms);
      assert.equal(starved(c), want, `step ${i}, ${n} frames of ${ms} ms`);
    }
  });

  test('fast frames step it up to the top and it stays there', () => {
    const c = makeScale();
    firstChoice(c, 1000, 1); // far too slow: starts on the floor
    assert.ok(atFloor(c));
    const seen = run(c, 3000, () => 16.7);
    assert.equal(ratio(c), CAP);
    assert.equal(reversals(seen), 0);
    assert.ok(seen.indexOf(CAP) > 100 * (STEPS.length - 1), 'each step up waits for a spell of fast frames');
  });

  test('alternating frame times never make it swing', () => {
    for (const [a, b] of [[10, 40], [16.7, 33.4], [16.7, 22], [14, 24], [16.7, 16.7 * 3]]) {
      const c = makeScale();
      const seen = run(c, 6000, (k) => (k % 2 ? a : b));
      assert.equal(reversals(seen), 0, `${a}/${b} ms: ${[...new Set(seen)]}`);
    }
  });

  test('a machine on the edge of a step settles below it and retries only after a growing wait', () => {
    // Frame time grows with the pixel count; 0.8 fits a 60 Hz frame, 1.0 does not.
    const cost = (r) => (r <= 0.8 ? 16.7 : 30);
    const c = makeScale();
    const seen = run(c, 60 * 60 * 5, (k, r) => cost(r));
    const tries = seen.filter((r, k) => k && r === 1 && seen[k - 1] !== 1).length;
    assert.ok(tries <= 4, `${tries} tries of the failing step in five minutes`);
    const at08 = seen.filter((r) => r === 0.8).length / seen.length;
    assert.ok(at08 > 0.95, `0.8 held for ${(at08 * 100).toFixed(1)} % of the frames`);
    const settled = seen.slice(seen.indexOf(0.8));
    assert.ok(!settled.some((r) => r > 1), 'never above the step that failed once it was found');
  });

  test('bounds: never below the floor or above the top, whatever comes in', () => {
    const c = makeScale(stepsFor(1));
    const seen = run(c, 20000, (k) => [0, -5, NaN, 500, 1, 16.7, 50, 3][k % 8] * (k % 3000 < 1500 ? 1 : 0.2));
    assert.ok(seen.every((r) => r >= 0.35 && r <= 1), `${Math.min(...seen)}..${Math.max(...seen)}`);
  });

  test('the first measured renders choose the start step and whether multisampling fits', () => {
    for (const [ms, at, want, aa] of [
      [1, 1.5, 1.5, true], // a graphics card: full ratio, multisampled
      [3, 1, 1.5, false], // 6.75 ms at 1.5: fits, but not twice over
      [32, 1, 0.5, false], // llvmpipe-like: 0.5 costs 8 ms
      [400, 1, 0.35, false], // nothing fits: the floor
    ]) {
      const c = makeScale();
      const got = firstChoice(c, ms, at);
      assert.deepEqual([ratio(c), got.aa], [want, aa], `${ms} ms at ${at}`);
    }
  });
});
