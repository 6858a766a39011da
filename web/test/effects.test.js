import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { seedRandom } from '../src/core/random.js';
import {
  CONF_COLS,
  burstAt,
  confetti,
  gulal,
  updateParticles,
  agePopups,
  ageBanner,
  bannerLook,
} from '../src/core/effects.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);
const within = (v, a, b, msg) => assert.ok(v >= a && v < b, `${msg}: ${v} not in [${a}, ${b})`);

beforeEach(() => {
  seedRandom(42);
  S.parts.length = 0;
  S.pops.length = 0;
  S.banner = null;
  S.T = 0;
});

describe('emitters', () => {
  test('burstAt throws n particles upwards, shards larger than dots, some slowed sideways', () => {
    for (const [shape, rMin, rMax] of [
      ['dot', 1.8, 3],
      ['shard', 3, 5],
    ]) {
      S.parts.length = 0;
      burstAt(100, 200, '#123456', 400, shape);
      assert.equal(S.parts.length, 400);
      // Only cut (too slow for an uncut one) or only uncut (too fast once cut): both kinds occur.
      let onlyCut = 0;
      let onlyFull = 0;
      for (const p of S.parts) {
        assert.deepEqual([p.x, p.y, p.life, p.col, p.shape, p.gr, p.dec], [100, 200, 1, '#123456', shape, undefined, undefined]);
        within(p.r, rMin, rMax, `${shape} r`);
        within(p.rot, 0, 2 * Math.PI, 'rot');
        within(p.vr, -0.3, 0.3, 'vr');
        assert.ok(p.vy <= 0, 'upper half');
        // Speed in [2, 9), with the horizontal part cut to 0.6 on about half of them.
        const s = Math.hypot(p.vx, p.vy);
        const cut = Math.hypot(p.vx / 0.6, p.vy);
        const full = s >= 2 && s < 9;
        const wasCut = cut >= 2 && cut < 9;
        assert.ok(full || wasCut, `speed ${s}`);
        if (wasCut && !full) onlyCut += 1;
        if (full && !wasCut) onlyFull += 1;
      }
      assert.ok(onlyCut > 0 && onlyFull > 0, `both kinds (${onlyCut}, ${onlyFull})`);
    }
  });

  test('confetti: kicked upwards, 60 % in a given colour, the rest and all others from the palette', () => {
    confetti(50, 60, 3000, '#010203');
    assert.equal(S.parts.length, 3000);
    let own = 0;
    const seen = new Set();
    for (const p of S.parts) {
      assert.deepEqual([p.x, p.y, p.life, p.shape, p.gr, p.dec], [50, 60, 1, 'conf', 0.12, 0.012]);
      within(Math.hypot(p.vx, p.vy + 3), 2, 8, 'speed before the kick');
      within(p.r, 3, 6, 'r');
      within(p.vr, -0.4, 0.4, 'vr');
      if (p.col === '#010203') own += 1;
      else {
        assert.ok(CONF_COLS.includes(p.col), p.col);
        seen.add(p.col);
      }
    }
    within(own / 3000, 0.56, 0.64, 'share in the given colour');
    assert.equal(seen.size, 6, 'every palette colour shows');

    S.parts.length = 0;
    confetti(0, 0, 500);
    assert.ok(S.parts.every((p) => CONF_COLS.includes(p.col)), 'no colour given: palette only');
  });

  test('gulal: 14 slow, large puffs in the colour, drifting up', () => {
    gulal(10, 20, '#ff00aa');
    assert.equal(S.parts.length, 14);
    for (const p of S.parts) {
      assert.deepEqual([p.col, p.shape, p.rot, p.vr, p.gr, p.dec, p.life], ['#ff00aa', 'puff', 0, 0, -0.01, 0.012, 1]);
      within(Math.hypot(p.vx, p.vy + 0.6), 0.4, 2.2, 'speed');
      within(p.r, 10, 22, 'r');
    }
  });
});

describe('particle update', () => {
  test('moves with the old velocity, then accelerates, spins and ages; confetti flutters once a frame', () => {
    S.T = 7;
    const dot = { x: 0, y: 0, vx: 2, vy: -4, life: 1, col: '#fff', shape: 'dot', r: 2, rot: 0.5, vr: 0.1 };
    const conf = { x: 0, y: 0, vx: 2, vy: -4, life: 1, col: '#fff', shape: 'conf', r: 4, rot: 0.5, vr: 0.1, gr: 0.12, dec: 0.012 };
    S.parts.push(dot, conf);
    updateParticles(2);
    assert.deepEqual([dot.x, dot.y, dot.vy], [4, -8, -4 + 0.6]);
    near(dot.rot, 0.7, 'rot');
    near(dot.life, 0.95, 'default decay');
    near(conf.vy, -4 + 0.24, 'own gravity');
    near(conf.vx, 2 * 0.97 ** 2, 'air drag');
    near(conf.x, 4 + 0.6 * Math.sin(0.2 * 7 + 0.5), 'flutter with the rotation before this step');
    near(conf.life, 1 - 0.024, 'own decay');

    // The flutter is per frame: a slowed frame moves the piece less, but flutters it just as much.
    const a = { ...conf, x: 0, vx: 0, rot: 0.5 };
    S.parts.length = 0;
    S.parts.push(a);
    updateParticles(0.35);
    near(a.x, 0.6 * Math.sin(0.2 * 7 + 0.5), 'flutter independent of dt');
  });

  test('a particle leaves in the update in which its life reaches 0', () => {
    const mk = (life) => ({ x: 0, y: 0, vx: 0, vy: 0, life, col: '#fff', shape: 'dot', r: 1, rot: 0, vr: 0 });
    S.parts.push(mk(0.05), mk(0.06), mk(0.02));
    updateParticles(2);
    assert.equal(S.parts.length, 1);
    near(S.parts[0].life, 0.01, 'the survivor');
  });

  test('lifetimes: about 40 frame units by default, about 83 for confetti and powder', () => {
    burstAt(0, 0, '#fff', 1, 'dot');
    confetti(0, 0, 1);
    gulal(0, 0, '#f0f');
    const gone = {};
    for (let f = 1; f <= 100 && S.parts.length; f++) {
      const before = new Set(S.parts.map((p) => p.shape));
      updateParticles(1);
      const after = new Set(S.parts.map((p) => p.shape));
      for (const s of before) if (!after.has(s)) gone[s] = f;
    }
    assert.ok(gone.dot === 40 || gone.dot === 41, `dot ${gone.dot}`);
    assert.equal(gone.conf, 84);
    assert.equal(gone.puff, 84);
  });

  test('powder accelerates upwards', () => {
    gulal(0, 300, '#f0f');
    const p = S.parts[0];
    const vy0 = p.vy;
    for (let i = 0; i < 60; i++) updateParticles(1);
    near(p.vy, vy0 - 0.6, 'negative gravity', 1e-9);
  });
});

describe('popups and banner in real seconds', () => {
  test('a popup ages 1.2 per second and is gone at age 1 (after about 0.83 s)', () => {
    S.pops.push({ x: 0, y: 0, text: 'a', t: 0, big: false }, { x: 0, y: 0, text: 'b', t: 0.6, big: true });
    agePopups(0.4);
    assert.deepEqual(S.pops.map((p) => p.text), ['a']);
    near(S.pops[0].t, 0.48, 'age');
    agePopups(0.4);
    assert.equal(S.pops.length, 1, 'at 0.8 s');
    agePopups(1 / 1.2 - 0.8);
    assert.equal(S.pops.length, 0, 'removed once t reaches 1');
  });

  test('the banner grows in from 60 %, holds, fades from 1 s and is gone after 1.4 s', () => {
    for (const [t, scale, alpha] of [
      [0, 0.6, 1],
      [0.09, 0.8, 1],
      [0.18, 1, 1],
      [0.7, 1, 1],
      [1, 1, 1],
      [1.2, 1, 0.5],
      [1.4, 1, 0],
    ]) {
      const look = bannerLook(t);
      near(look.scale, scale, `scale at ${t}`);
      near(look.alpha, alpha, `alpha at ${t}`);
    }
    S.banner = { text: 'x', t: 0 };
    assert.equal(ageBanner(0.7).t, 0.7);
    assert.equal(ageBanner(0.7)?.text, 'x', 'shown at 1.4 s');
    assert.equal(ageBanner(0.01), null);
    assert.equal(S.banner, null, 'the slot is emptied');
    assert.equal(ageBanner(1), null, 'nothing without a banner');
  });

  test('a new banner replaces a showing one and starts again', () => {
    S.banner = { text: 'first', t: 0 };
    ageBanner(0.5);
    S.banner = { text: 'second', t: 0 };
    const b = ageBanner(0.05);
    assert.equal(b.text, 'second');
    near(bannerLook(b.t).scale, 0.6 + 0.4 * (0.05 / 0.18), 'growing in again');
  });
});
