// Photo cover fit and the photo's hand-made colour treatment, the ground shadow, debris aging.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { coverBox, filterPixels } from '../src/core/photoFit.js';
import { ageGrounded, debrisAlpha, shadowOf } from '../src/core/debris.js';

const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} vs ${b}`);

describe('photo cover fit', () => {
  // Box 200 × 100 (wide window) and 100 × 200 (tall window); photos wide, tall, square.
  const cases = [
    // photo, box, bias, expected { x, y, w, h }
    { p: [400, 100], box: [100, 100], bias: 0.5, want: { x: -200, y: -50, w: 400, h: 100 } }, // wide: crop sides equally
    { p: [400, 100], box: [100, 100], bias: 0.2, want: { x: -200, y: -50, w: 400, h: 100 } }, // bias moves nothing sideways
    { p: [100, 400], box: [100, 100], bias: 0.5, want: { x: -50, y: -200, w: 100, h: 400 } }, // tall: centred
    { p: [100, 400], box: [100, 100], bias: 0, want: { x: -50, y: -50, w: 100, h: 400 } }, // top at the box's top
    { p: [100, 400], box: [100, 100], bias: 0.2, want: { x: -50, y: -110, w: 100, h: 400 } }, // board
    { p: [100, 400], box: [100, 100], bias: 0.3, want: { x: -50, y: -140, w: 100, h: 400 } }, // cut-out
    { p: [100, 400], box: [100, 100], bias: 1, want: { x: -50, y: -350, w: 100, h: 400 } }, // bottom at the bottom
    { p: [600, 600], box: [200, 100], bias: 0.3, want: { x: -100, y: -80, w: 200, h: 200 } }, // square in a wide box
    { p: [600, 600], box: [100, 200], bias: 0.3, want: { x: -100, y: -100, w: 200, h: 200 } }, // square in a tall box
    { p: [600, 600], box: [160, 136], bias: 0.3, want: { x: -80, y: -68 - 24 * 0.3, w: 160, h: 160 } }, // cut-out window
  ];
  for (const c of cases) {
    test(`${c.p.join('×')} photo in ${c.box.join('×')} box, bias ${c.bias}`, () => {
      const b = coverBox(...c.p, ...c.box, c.bias);
      for (const k of ['x', 'y', 'w', 'h']) near(b[k], c.want[k], k);
      // Always covers the whole box.
      assert.ok(b.x <= -c.box[0] / 2 + 1e-9 && b.x + b.w >= c.box[0] / 2 - 1e-9);
      assert.ok(b.y <= -c.box[1] / 2 + 1e-9 && b.y + b.h >= c.box[1] / 2 - 1e-9);
    });
  }
  test('bias defaults to centring', () => {
    assert.deepEqual(coverBox(100, 400, 100, 100), coverBox(100, 400, 100, 100, 0.5));
  });
});

describe('hand-made photo treatment', () => {
  test('grey stays grey; contrast pushes away from mid-grey; brightness lifts; clamped', () => {
    const d = new Uint8ClampedArray([128, 128, 128, 255, 0, 0, 0, 200, 255, 255, 255, 255, 200, 200, 200, 255]);
    filterPixels(d);
    // Mid grey: contrast leaves 128 at ≈128, saturation does nothing to grey, brightness × 1.03.
    assert.deepEqual([...d.slice(0, 4)], [132, 132, 132, 255]);
    assert.deepEqual([...d.slice(4, 8)], [0, 0, 0, 200]); // black stays black, alpha untouched
    assert.deepEqual([...d.slice(8, 12)], [255, 255, 255, 255]); // white clamps
    // 200 → 200·1.08 − 10.2 = 205.8 → × 1.03 = 212
    assert.deepEqual([...d.slice(12, 16)], [212, 212, 212, 255]);
  });
  test('saturation: a colour moves away from its grey', () => {
    const d = new Uint8ClampedArray([200, 100, 100, 255]);
    filterPixels(d);
    assert.ok(d[0] > 200 * 1.08 - 10.2 && d[1] < 100 * 1.08 - 10.2 + 3, `${[...d]}`);
    assert.equal(d[1], d[2]);
  });
});

describe('ground shadow', () => {
  const cases = [
    // height above ground, rx, alpha
    [0, 12, 0.45],
    [-30, 12, 0.45], // below the line counts as on it
    [385, 8.15, 0.45],
    [500, 7, 1 - 500 / 700],
    [644, 5.56, 0.08],
    [700, 5, 0.08],
    [800, 4, 0.08],
    [2000, 4, 0.08],
  ];
  for (const [h, rx, alpha] of cases) {
    test(`${h} px above the ground`, () => {
      const s = shadowOf(h);
      near(s.rx, rx, 'rx');
      assert.equal(s.ry, 3);
      near(s.alpha, alpha, 'alpha');
    });
  }
});

describe('debris', () => {
  test('opacity: opaque down to a third of its life, then fading to nothing', () => {
    for (const [life, a] of [
      [1, 1],
      [1 / 3, 1],
      [0.2, 0.6000000000000001],
      [0.1, 0.30000000000000004],
      [0, 0],
      [-0.1, 0],
    ])
      near(debrisAlpha(life), a, `life ${life}`);
  });
  test('ages by 0.0035 per frame unit; opaque about 3.2 s, gone after about 4.8 s at 60 fps', () => {
    const list = [{ kind: 'puddle', life: 1 }];
    let frames = 0;
    let opaque = 0;
    while (list.length && frames < 1000) {
      ageGrounded(list, 1);
      frames++;
      if (list.length && debrisAlpha(list[0].life) === 1) opaque = frames;
    }
    assert.equal(frames, 286);
    assert.equal(opaque, 190);
  });
  test('slowed time ages slowly; only spent items are removed, the rest keep their order', () => {
    const list = [
      { id: 'a', life: 0.001 },
      { id: 'b', life: 0.5 },
      { id: 'c', life: 0.002 },
      { id: 'd', life: 1 },
    ];
    ageGrounded(list, 0.35);
    assert.deepEqual(
      list.map((d) => d.id),
      ['b', 'c', 'd'],
    );
    near(list[2].life, 1 - 0.0035 * 0.35, 'slowed life');
    ageGrounded(list, 1);
    assert.deepEqual(
      list.map((d) => d.id),
      ['b', 'd'],
    );
  });
});
