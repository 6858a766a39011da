// The voice pack check's statistics: the resampled word error rate and the pitch tracker.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pitchSpread, pitchTrack, werInterval } from '../../tools/voicepack/check.mjs';

describe('the word error rate interval', () => {
  const lines = [[0, 7], [2, 7], [1, 6], [2, 2], [0, 5], [2, 3], [0, 4], [1, 7], [0, 3], [0, 5]];

  test('brackets the rate of all lines, and a rerun gives the same interval', () => {
    const r = werInterval(lines);
    assert.equal(r.wer, 8 / 49);
    assert.ok(r.lo < r.wer && r.wer < r.hi, JSON.stringify(r));
    assert.ok(r.lo >= 0 && r.hi <= 1);
    assert.deepEqual(werInterval(lines), r);
  });

  test('paired: the same lines give exactly zero, one line better gives a difference that cannot be positive', () => {
    assert.deepEqual(werInterval(lines, lines), { wer: 0, lo: 0, hi: 0 });
    const better = lines.map(([e, n], i) => [i === 3 ? 0 : e, n]);
    const d = werInterval(better, lines);
    assert.equal(d.wer, 6 / 49 - 8 / 49);
    assert.ok(d.hi <= 0 && d.lo < d.wer, JSON.stringify(d));
  });
});

describe('the pitch tracker', () => {
  const RATE = 22050;
  /** A voiced-like tone: f0 with falling harmonics, its pitch gliding from f0 to f1 over `s` seconds. */
  const tone = (f0, f1, s) => {
    const x = new Float32Array(Math.round(s * RATE));
    let ph = 0;
    for (let i = 0; i < x.length; i++) {
      ph += (2 * Math.PI * (f0 + ((f1 - f0) * i) / x.length)) / RATE;
      for (let h = 1; h <= 8; h++) x[i] += (0.3 / h) * Math.sin(h * ph);
    }
    return x;
  };

  test('follows the fundamental, not its double period, for a low male and a high female pitch', () => {
    for (const f of [95, 130, 220, 320]) {
      const f0 = pitchTrack(tone(f, f, 0.5));
      assert.ok(f0.length > 30, `${f} Hz: ${f0.length} voiced frames`);
      for (const v of f0) assert.ok(Math.abs(12 * Math.log2(v / f)) < 0.5, `${f} Hz heard as ${v.toFixed(1)} Hz`);
    }
  });

  test('a glide over an octave spreads about 9.6 semitones between its 10th and 90th percentiles; silence is unvoiced', () => {
    const spread = pitchSpread(pitchTrack(tone(110, 220, 1.0)));
    assert.ok(Math.abs(spread - 9.6) < 1, `spread ${spread.toFixed(2)}`);
    assert.deepEqual(pitchTrack(new Float32Array(RATE)), []);
  });
});
