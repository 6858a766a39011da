import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  GRID_ROWS,
  gridRays,
  gridRows,
  makeBokeh,
  ensureBokeh,
  stepMote,
  moteLook,
  pineRow,
  sizedStore,
  clockHands,
} from '../src/core/scenery.js';
import { seedRandom } from '../src/core/random.js';
import { S } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { bowPull } from '../src/backdrops/props.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);

beforeEach(() => seedRandom(9));

describe('floor grid', () => {
  test('rays fan out from the vanishing point to a quarter of the width apart at the bottom', () => {
    const rays = gridRays(500, 300, 3, 1000, 800);
    assert.equal(rays.length, 7);
    assert.deepEqual(rays[0], [488, 300, -250, 800]);
    assert.deepEqual(rays[3], [500, 300, 500, 800]);
    assert.deepEqual(rays[6], [512, 300, 1250, 800]);
  });

  test('cross lines crowd toward the horizon and fade there', () => {
    const hy = 400;
    const H = 800;
    const rows = gridRows(hy, 0, H);
    assert.equal(rows.length, GRID_ROWS);
    // [k, y, opacity] at t = 0: p = k / 12, y = hy + p^2.2 (H - hy), opacity min(1, 1.6 p).
    const cases = [
      [0, 400, 0],
      [1, 400 + Math.pow(1 / 12, 2.2) * 400, 1.6 / 12],
      [6, 400 + Math.pow(0.5, 2.2) * 400, 0.8],
      [8, 400 + Math.pow(8 / 12, 2.2) * 400, 1],
      [11, 400 + Math.pow(11 / 12, 2.2) * 400, 1],
    ];
    for (const [k, y, o] of cases) {
      near(rows[k].y, y, `row ${k} y`);
      near(rows[k].o, o, `row ${k} opacity`);
    }
    const gaps = rows.slice(1).map((r, k) => r.y - rows[k].y);
    assert.ok(gaps.every((d, k) => k === 0 || d > gaps[k - 1]), 'spacing grows toward the viewer');
  });

  test('rows slide toward the viewer by one spacing every 50 frame units; a constant t keeps them still', () => {
    const H = 800;
    const at = (t) => gridRows(300, t, H).map((r) => r.y);
    const base = at(0);
    const half = at(25);
    for (let k = 0; k < GRID_ROWS; k++) {
      assert.ok(half[k] > base[k], `row ${k} moved down`);
      if (k < GRID_ROWS - 1) assert.ok(half[k] < base[k + 1], `row ${k} stays short of the next`);
      near(at(50)[k], base[k], `row ${k} after one spacing`, 1e-6);
      near(at(1000)[k], base[k], `row ${k} after twenty spacings`, 1e-6);
    }
    assert.deepEqual(at(0), gridRows(300, 0, H).map((r) => r.y));
    // Before the clock's start (never in play, but the rule holds): still inside the band.
    assert.ok(at(-10).every((y) => y >= 300 && y <= H));
  });
});

describe('light motes', () => {
  test('are made once, 60 of them in their ranges, and kept by later calls', () => {
    const bgR = {};
    const list = ensureBokeh(bgR);
    assert.equal(list.length, 60);
    const inR = (v, a, b) => v >= a && v < b;
    assert.ok(list.every((b) => inR(b.x, 0, 1) && inR(b.y, 0, 1) && inR(b.z, 0, 1) && inR(b.p, 0, 9)));
    const copy = structuredClone(list);
    assert.equal(ensureBokeh(bgR), list);
    assert.deepEqual(bgR.bokeh, copy);
  });

  test('rise by their nearness times the drift, and wrap through the top and the bottom', () => {
    const cases = [
      // [z, y before, drift, y after]: rising, sinking, out at the top, out at the bottom
      [0, 0.5, 1, 0.5 - 0.0003],
      [1, 0.5, 2.7, 0.5 - 0.0008 * 2.7],
      [0.5, 0.5, -1.3, 0.5 + 0.00055 * 1.3],
      [1, 0.0005, 0.7, 1],
      [1, 0.9995, -1.3, 0],
    ];
    for (const [z, y, drift, want] of cases) {
      const b = { x: 0.5, y, z, p: 0 };
      stepMote(b, 0, drift);
      near(b.y, want, `z ${z} y ${y} drift ${drift}`);
      near(b.x, 0.5, 'no sway at phase 0 and t 0');
    }
  });

  test('with a sinking drift every mote keeps inside the window for good', () => {
    const list = makeBokeh();
    let wrapped = 0;
    for (let t = 0; t < 3000; t++) {
      for (const b of list) {
        const was = b.y;
        stepMote(b, t, -1.3);
        if (b.y < was) wrapped += 1;
        assert.ok(b.y >= 0 && b.y <= 1);
      }
    }
    assert.ok(wrapped > 0, 'some motes left at the bottom and came back at the top');
  });

  test('near motes are larger, and a mote at the trough of its twinkle is not drawn', () => {
    assert.equal(moteLook({ z: 0, p: 0 }, 0).r, 2);
    assert.equal(moteLook({ z: 1, p: 0 }, 0).r, 9);
    // sin(0.03 t + p) = -1 gives alpha 0.2 - 0.25 < 0.
    assert.ok(moteLook({ z: 0.5, p: -Math.PI / 2 }, 0).a <= 0);
    near(moteLook({ z: 0.5, p: Math.PI / 2 }, 0).a, 0.45, 'peak alpha');
  });
});

describe('pine rows', () => {
  test('19 trees at the same relative places at every size, scaled to the window', () => {
    const a = pineRow(560, 0.12, 1280, 800);
    const b = pineRow(420, 0.12, 600, 600);
    assert.equal(a.length, 19);
    assert.deepEqual(pineRow(560, 0.12, 1280, 800), a, 'the same in every frame');
    a.forEach(([x, h], i) => {
      near(x / 1280, b[i][0] / 600, `tree ${i} x`);
      near(h / 800, b[i][1] / 600, `tree ${i} height`);
      assert.ok(h >= 0.65 * 0.12 * 800 - 1e-9 && h <= 0.12 * 800 + 1e-9);
    });
    // Tree -1 stands left of the window and tree 17 right of it, so the row covers every edge.
    assert.ok(a[0][0] < 0 && a[18][0] > 1280);
  });

  test('what is built for one size is kept until the size changes, then built anew', () => {
    const store = sizedStore();
    let built = 0;
    const make = () => ({ n: ++built });
    const first = store.get('pines', 1280, 800, make);
    assert.equal(store.get('pines', 1280, 800, make), first);
    assert.notEqual(store.get('other', 1280, 800, make), first);
    const resized = store.get('pines', 1000, 800, make);
    assert.notEqual(resized, first);
    assert.equal(store.get('pines', 1000, 800, make), resized);
    assert.notEqual(store.get('pines', 1000, 700, make), resized);
    assert.equal(built, 4);
  });
});

describe('wall clock', () => {
  test('hands at 12:30 and other times, angle 0 at twelve, clockwise', () => {
    const deg = (r) => Math.round(((r * 180) / Math.PI) * 1000) / 1000;
    const cases = [
      // [h, m, s, hour deg, minute deg, second deg]
      [12, 30, 0, 15, 180, 0],
      [0, 30, 0, 15, 180, 0],
      [15, 45, 30, 112.5, 270, 180],
      [23, 59, 59.9, 359.5, 354, 354],
    ];
    for (const [h, m, s, hd, md, sd] of cases) {
      const got = clockHands(h, m, s);
      assert.deepEqual([deg(got.hour), deg(got.minute), deg(got.second)], [hd, md, sd], `${h}:${m}:${s}`);
    }
  });
});

describe('bow', () => {
  test('the string is drawn back by half the radius at full power, 0.15 of it at the weakest, not at all at rest', () => {
    Object.assign(S, { W: 1280, H: 800, sc: SC_LIST.find((c) => c.id === 'archery'), ORG: { x: 128, y: 640 } });
    const R = 0.08 * S.H;
    const cases = [
      // [aim point, pull]
      [null, 0],
      [{ x: 1100, y: 300 }, 0.04 * S.H],
      [{ x: 130, y: 641 }, 0.15 * R],
      [{ x: 128 + 0.55 * 800 * 0.6, y: 640 }, 0.3 * R],
    ];
    try {
      for (const [aim, pull] of cases) {
        S.aim = aim;
        near(bowPull(R), pull, `aim ${JSON.stringify(aim)}`);
      }
    } finally {
      S.aim = null;
    }
  });
});
