import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST, HOLI } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { seedRandom } from '../src/core/random.js';
import { physics, velFrom, fire, aimAngle, previewPath } from '../src/core/flight.js';
import { pointerDown, pointerMove, pointerUp, pointerCancel } from '../src/core/flight.js';
import { readyShown, windLabel } from '../src/draw/aim.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);

function scene(id, W = 1280, H = 800) {
  S.W = W;
  S.H = H;
  setScene(SC_LIST.findIndex((s) => s.id === id));
  S.running = true;
  S.shakeAmt = 0;
}

beforeEach(() => seedRandom(11));

describe('velFrom', () => {
  test('a release within 10 px of the launch point throws straight up at the least power', () => {
    scene('darts');
    const { x, y } = S.ORG;
    for (const [dx, dy] of [
      [0, 0],
      [6, -7],
      [-9.9, 0],
    ]) {
      const v = velFrom(x + dx, y + dy);
      assert.equal(v.power, 0.3, `${dx},${dy}`);
      near(v.vx, 0, 'vx');
      near(v.vy, -21 * 0.78, 'vy');
    }
    // At exactly 10 px the direction is the pointer's own.
    const v = velFrom(x + 10, y);
    assert.ok(v.vx > 0 && v.vy === 0);
  });

  test('power grows with distance to 0.55 of the shorter side, clamped to 0.3 ... 1', () => {
    scene('rocks', 1280, 800);
    const full = 0.55 * 800;
    const cases = [
      [0.1 * full, 0.3],
      [0.5 * full, 0.5],
      [full, 1],
      [3 * full, 1],
    ];
    for (const [d, power] of cases) {
      const v = velFrom(S.ORG.x - d * 0.6, S.ORG.y - d * 0.8);
      near(v.power, power, `d=${d}`);
      const speed = 17 * (0.6 + 0.6 * power);
      near(Math.hypot(v.vx, v.vy), speed, `speed at d=${d}`);
      near(v.vx / v.vy, 0.75, 'direction toward the pointer');
    }
    // The shorter side rules: a tall window scales by its width.
    scene('rocks', 600, 1000);
    near(velFrom(S.ORG.x + 0.55 * 600 * 0.5, S.ORG.y).power, 0.5, 'tall window');
  });

  test('curl only in football', () => {
    S.curl = -0.5;
    scene('football');
    near(velFrom(100, 100).curl, -0.01, 'football');
    scene('archery');
    assert.equal(velFrom(100, 100).curl, 0);
    S.curl = 0;
  });
});

describe('physics', () => {
  test('drag, then gravity, then wind and curl, then position', () => {
    scene('archery');
    S.wind = 0.5;
    const p = { x: 10, y: 20, vx: 4, vy: -6, curl: 0.03 };
    physics(p, 2);
    const k = 0.9995 ** 2;
    const vx = 4 * k + 0.5 * 0.012 * 2 + 0.03 * 2;
    const vy = -6 * k + 0.11 * 2;
    near(p.vx, vx, 'vx');
    near(p.vy, vy, 'vy');
    near(p.x, 10 + vx * 2, 'x moves by the new speed');
    near(p.y, 20 + vy * 2, 'y moves by the new speed');
  });

  test('wind acts only where the scene has it', () => {
    scene('darts');
    S.wind = 1;
    const p = { x: 0, y: 0, vx: 0, vy: 0, curl: 0 };
    physics(p, 1);
    assert.equal(p.vx, 0);
  });
});

describe('fire', () => {
  test('a throw counts a shot and starts at the launch point along its velocity', () => {
    scene('darts');
    const v = velFrom(S.ORG.x + 100, S.ORG.y - 300);
    S.shakeAmt = 3;
    fire(v);
    assert.equal(S.shots, 1);
    const p = S.proj[0];
    assert.deepEqual(
      { kind: p.kind, x: p.x, y: p.y, vx: p.vx, vy: p.vy, spin: p.spin, trail: p.trail, alive: p.alive },
      { kind: 'dart', x: S.ORG.x, y: S.ORG.y, vx: v.vx, vy: v.vy, spin: 0, trail: [], alive: true },
    );
    near(p.rot, Math.atan2(v.vy, v.vx), 'rot');
    assert.equal(S.lastAng, p.rot);
    assert.deepEqual([p.bounces, p.col, p.brown, p.best, p.spent], [0, null, false, null, false]);
    assert.equal(S.reloadT, 0.35);
    assert.equal(S.shakeAmt, 3, 'shake is only raised to 1.5');
    fire(v);
    assert.equal(S.proj.length, 2, 'no limit on throws in the air');
  });

  test('Holi balloons take the next colour and pick another; a third of eggs are brown', () => {
    scene('holi');
    S.nextCol = HOLI[2];
    fire(velFrom(500, 300));
    assert.equal(S.proj[0].col, HOLI[2]);
    assert.ok(HOLI.includes(S.nextCol));

    scene('eggs');
    let brown = 0;
    for (let i = 0; i < 1000; i++) fire(velFrom(500, 300));
    for (const p of S.proj) brown += p.brown ? 1 : 0;
    assert.ok(brown > 240 && brown < 360, `brown ${brown}`);
    assert.ok(S.proj.every((p) => p.col === null));
  });

  test('the wind wanders by at most 0.35 per throw and stays within -1 ... 1', () => {
    scene('archery');
    S.wind = 0.9;
    let last = S.wind;
    let maxed = false;
    for (let i = 0; i < 300; i++) {
      fire(velFrom(500, 300));
      assert.ok(Math.abs(S.wind - last) <= 0.35 + 1e-12);
      assert.ok(S.wind >= -1 && S.wind <= 1);
      maxed ||= Math.abs(S.wind) === 1;
      last = S.wind;
    }
    assert.ok(maxed, 'the walk reaches the bounds and is clamped there');

    scene('darts');
    fire(velFrom(500, 300));
    assert.equal(S.wind, 0);
  });
});

describe('aiming', () => {
  test('the preview keeps every fourth step, starting after the first, and stops off screen', () => {
    scene('darts');
    const v = velFrom(S.ORG.x, 0); // straight up, full power, never leaves within 140 steps
    const pts = previewPath(v);
    assert.equal(pts.length, 35);
    const c = { x: S.ORG.x, y: S.ORG.y, vx: v.vx, vy: v.vy, curl: 0 };
    physics(c, 1);
    assert.deepEqual(pts[0], { x: c.x, y: c.y });
    for (let i = 0; i < 4; i++) physics(c, 1);
    assert.deepEqual(pts[1], { x: c.x, y: c.y });

    // Thrown steeply to the right: the last point kept is the first beyond W + 50, or earlier.
    scene('rocks');
    const side = previewPath(velFrom(S.W, S.ORG.y - 20));
    assert.ok(side.length < 35);
    const beyond = side.findIndex((p) => p.x > S.W + 50 || p.y > S.H);
    assert.ok(beyond === -1 || beyond === side.length - 1, 'nothing kept after leaving');
    assert.ok(side.slice(0, -1).every((p) => p.x <= S.W + 50 && p.y <= S.H));
  });

  test('the preview uses the wind of the moment before the throw', () => {
    scene('archery');
    S.wind = 1;
    const v = velFrom(S.ORG.x + 400, S.ORG.y - 300);
    const withWind = previewPath(v);
    S.wind = -1;
    const against = previewPath(v);
    const k = Math.min(withWind.length, against.length) - 1;
    assert.ok(k > 2 && withWind[k].x > against[k].x + 1);
    assert.equal(S.wind, -1, 'drawing the preview leaves the wind alone');
  });

  test('aim angle follows the pointer while aiming, else the last throw direction', () => {
    scene('darts');
    S.lastAng = 0.7;
    assert.equal(aimAngle(), 0.7);
    S.aim = { x: S.ORG.x + 10, y: S.ORG.y - 10 };
    near(aimAngle(), -Math.PI / 4, 'aiming');
    S.aim = null;
  });

  test('a press outside a round does nothing; a release throws once; a cancel never', () => {
    scene('darts');
    S.running = false;
    assert.equal(pointerDown(500, 300), false);
    assert.equal(S.aim, null);
    pointerUp(500, 300);
    assert.equal(S.shots, 0);

    S.running = true;
    pointerDown(100, 100);
    pointerMove(400, 200);
    assert.deepEqual(S.aim, { x: 400, y: 200 });
    pointerUp(600, 250); // only the release point counts
    assert.equal(S.aim, null);
    assert.equal(S.shots, 1);
    const want = velFrom(600, 250);
    near(S.proj[0].vx, want.vx, 'vx from the release point');
    pointerUp(600, 250);
    assert.equal(S.shots, 1, 'a second release without a press throws nothing');

    pointerDown(100, 100);
    pointerCancel();
    pointerUp(100, 100);
    assert.equal(S.shots, 1);

    // The round ends mid-drag: the release throws nothing.
    pointerDown(100, 100);
    S.running = false;
    pointerUp(300, 100);
    assert.equal(S.shots, 1);
  });

  test('the ready projectile waits for the reload and a clear launch point', () => {
    scene('darts');
    assert.equal(readyShown(), true);
    S.reloadT = 0.1;
    assert.equal(readyShown(), false);
    S.reloadT = 0;
    fire(velFrom(500, 300));
    S.reloadT = 0;
    assert.equal(readyShown(), false, 'the new throw still sits on the launch point');
    S.proj[0].x += 0.01;
    assert.equal(readyShown(), true);
    for (const id of ['football', 'archery']) {
      scene(id);
      assert.equal(readyShown(), false, id);
    }
    scene('darts');
    S.running = false;
    assert.equal(readyShown(), false);
  });

  test('wind label reads 0 to 12 mph with its direction', () => {
    assert.equal(windLabel(0), 'Wind 0 mph →');
    assert.equal(windLabel(-1), 'Wind 12 mph ←');
    assert.equal(windLabel(0.5), 'Wind 6 mph →');
    assert.equal(windLabel(-0.04), 'Wind 0 mph ←');
  });
});
