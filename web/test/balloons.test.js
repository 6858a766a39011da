import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S, newProjectile } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { startRound } from '../src/core/round.js';
import { advance } from '../src/core/loop.js';
import { seedRandom } from '../src/core/random.js';
import { updateProjectiles } from '../src/core/hits.js';
import { CONF_COLS } from '../src/core/effects.js';
import { BCOL, GOLD_COL, spawnBalloon, popBalloon, updateBalloons } from '../src/core/balloons.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);
const within = (v, a, b, msg) => assert.ok(v >= a && v < b, `${msg}: ${v} not in [${a}, ${b})`);

function round(id = 'darts', W = 1280, H = 800) {
  S.W = W;
  S.H = H;
  S.T = 0;
  S.last = 0;
  S.lang = 'en';
  setScene(SC_LIST.findIndex((s) => s.id === id));
  startRound();
  S.banner = null;
}

const balloon = (o) => ({ x: 300, y: 300, vy: 1, r: 24, col: '#4fb3ff', gold: false, p: 0, pop: false, ...o });

beforeEach(() => {
  seedRandom(3);
  round();
});

describe('spawning', () => {
  test('a balloon starts below the screen; about one in five is golden and smaller', () => {
    for (let i = 0; i < 2000; i++) spawnBalloon();
    const gold = S.balloons.filter((b) => b.gold);
    within(gold.length / 2000, 0.19, 0.25, 'golden share');
    const cols = new Set();
    for (const b of S.balloons) {
      within(b.x, 0.3 * 1280, 0.92 * 1280, 'x');
      assert.equal(b.y, 850);
      within(b.vy, 0.9, 1.5, 'vy');
      within(b.p, 0, 9, 'p');
      assert.equal(b.pop, false);
      assert.equal(b.r, b.gold ? 24 * 0.85 : 24);
      if (b.gold) assert.equal(b.col, GOLD_COL);
      else cols.add(b.col);
    }
    assert.deepEqual([...cols].sort(), [...BCOL].sort());
  });

  test('the radius follows the short side of the window, never below 18 px (15.3 golden)', () => {
    for (const [W, H, r] of [
      [1280, 800, 24],
      [1920, 1080, 32.4],
      [800, 1400, 24],
      [500, 400, 18],
      [320, 240, 18],
    ]) {
      S.W = W;
      S.H = H;
      S.balloons.length = 0;
      for (let i = 0; i < 40; i++) spawnBalloon();
      for (const b of S.balloons) near(b.r, b.gold ? 0.85 * r : r, `${W} x ${H}`);
      assert.ok(S.balloons.some((b) => b.gold), 'a golden one among them');
    }
  });

  test('the first balloon comes 3 to 6 s into a round, the next ones 5 to 9 s apart, none outside a round', () => {
    for (let run = 0; run < 20; run++) {
      round();
      const times = [];
      let t = 0;
      for (let f = 0; f < 60 * 60; f++) {
        t += 1 / 60;
        const n = S.balloons.length;
        updateBalloons(0, 1 / 60); // no motion: nothing rises away
        if (S.balloons.length > n) times.push(t);
      }
      within(times[0], 3, 6 + 1 / 60, 'first');
      for (let i = 1; i < times.length; i++) within(times[i] - times[i - 1], 5 - 1e-9, 9 + 1 / 60, 'gap');
      assert.ok(times.length >= 6, `several during 60 s (${times.length})`);
    }
    S.running = false;
    const n = S.balloons.length;
    for (let f = 0; f < 60 * 20; f++) updateBalloons(0, 1 / 60);
    assert.equal(S.balloons.length, n, 'none spawned outside a round');
  });
});

describe('motion', () => {
  test('rises by vy, drifts with its phase and the wind, and leaves above -90 px or when popped', () => {
    S.running = false;
    S.T = 10;
    S.wind = 0.5;
    const a = balloon({ y: 200, vy: 1.2, p: 2 });
    const top = balloon({ y: -89.5, vy: 1.2 }); // -90.1 after this step
    const stays = balloon({ y: -89.3, vy: 1.2 }); // -89.9
    const popped = balloon({ pop: true });
    S.balloons.push(a, top, popped, stays);
    updateBalloons(0.5, 1 / 60);
    near(a.y, 200 - 0.6, 'rises');
    near(a.x, 300 + (0.5 * Math.sin(0.3 + 2) + 0.2) * 0.5, 'drifts');
    assert.deepEqual(S.balloons, [a, stays], 'the popped one and the one above -90 px are gone');

    // Balloons still up when the round ends keep rising until they leave the top.
    for (let f = 0; f < 400; f++) updateBalloons(1, 1 / 60);
    assert.equal(S.balloons.length, 0);
  });
});

describe('popping', () => {
  test('pays seconds and points with a popup, confetti and (golden) the banner, and nothing else', () => {
    for (const [gold, secs, pts, text, n] of [
      [false, 2, 10, '+2s  +10', 24],
      [true, 5, 25, '+5s  +25', 50],
    ]) {
      round();
      Object.assign(S, { score: 40, hits: 2, combo: 2, comboT: 1, shots: 3 });
      S.timeLeft = 30;
      const b = balloon({ gold, col: gold ? GOLD_COL : '#010203', x: 400, y: 500 });
      S.balloons.push(b);
      popBalloon(b);
      assert.equal(b.pop, true);
      assert.equal(S.timeLeft, 30 + secs);
      assert.equal(S.score, 40 + pts);
      assert.deepEqual([S.hits, S.combo, S.comboT, S.shots], [2, 2, 1, 3], 'no hit, no combo change');
      assert.deepEqual(S.pops, [{ x: 400, y: 490, text, t: 0, big: gold }]);
      assert.deepEqual(S.banner, gold ? { text: 'Golden balloon!', t: 0 } : null);
      assert.equal(S.parts.length, n);
      assert.ok(S.parts.every((p) => p.shape === 'conf' && p.x === 400 && p.y === 500));
      const own = S.parts.filter((p) => p.col === '#010203').length;
      if (gold) assert.ok(S.parts.every((p) => CONF_COLS.includes(p.col)), 'palette only');
      else assert.ok(own > 5 && own < 24, `some in the balloon's colour (${own})`);

      updateBalloons(0, 0);
      assert.deepEqual(S.balloons, [], 'gone by the next update');
    }
  });

  test('one projectile pops every balloon on its way and still strikes the target', () => {
    const { tg, ORG } = S;
    // Straight up from the launch point through two balloons to the board's centre.
    const b1 = balloon({ x: ORG.x, y: ORG.y - 150 });
    const b2 = balloon({ x: ORG.x + 10, y: ORG.y - 300, gold: true, col: GOLD_COL });
    const far = balloon({ x: ORG.x + 200, y: ORG.y - 200 });
    S.balloons.push(b1, b2, far);
    S.proj.push(newProjectile({ kind: S.sc.kind, x: ORG.x, y: ORG.y, vx: 0, vy: -20 }));
    for (let i = 0; i < 100 && S.proj.length; i++) updateProjectiles(0.5);
    assert.deepEqual([b1.pop, b2.pop, far.pop], [true, true, false]);
    assert.equal(S.timeLeft, 60 + 7);
    assert.equal(S.hits, 1, 'and the dart hit the board');
    assert.ok(S.score > 35, String(S.score));
    assert.ok(Math.abs(tg.bx - ORG.x) < 400);
  });

  test('bonus time lifts the clock above 60 and brings back the last-ten call', () => {
    let now = 1000;
    advance(now);
    popBalloon(balloon({ gold: true, col: GOLD_COL }));
    advance((now += 16));
    assert.ok(S.timeLeft > 64.9, `${S.timeLeft}`);
    assert.equal(S.running, true);

    S.timeLeft = 9.9;
    advance((now += 16));
    assert.equal(S.lastTen, true);
    popBalloon(balloon({ gold: true, col: GOLD_COL })); // 14.9 s
    advance((now += 16));
    assert.equal(S.lastTen, false, 're-armed');
    for (let f = 0; f < 320 && !S.lastTen; f++) advance((now += 16));
    assert.equal(S.lastTen, true, 'called again on reaching 10 s');
    near(S.timeLeft, 10, 'at 10 s', 0.02);
  });
});
