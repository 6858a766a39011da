// The placement rules of the page's layers, on plain rectangles.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { BUBBLE_ROOM, COMM_PLACE_LOW, bannerSpot, clearOf, fitSize, fitTarget, homeRange, placeLayers } from '../src/core/layers.js';

describe('canvas texts', () => {
  test('shrink to 92 % of the window only when wider', () => {
    assert.equal(fitSize(56, 500, 1280), 56);
    assert.ok(Math.abs(fitSize(56, 1104, 600) - 28) < 1e-9);
  });

  test('move off a box to the nearer side that fits, below when none does', () => {
    const box = { x: 100, y: 100, w: 100, h: 40 };
    const cases = [
      // [top, h, x0, x1, lo, hi, want]
      [20, 30, 120, 180, -Infinity, Infinity, 20], // clear of it: unchanged
      [95, 30, 120, 180, -Infinity, Infinity, 66], // nearer above
      [120, 30, 120, 180, -Infinity, Infinity, 144], // nearer below
      [95, 30, 120, 180, 80, Infinity, 144], // above would leave its band
      [95, 30, 120, 180, 80, 150, 144], // neither fits: below
      [95, 30, 220, 300, -Infinity, Infinity, 95], // beside it
    ];
    for (const [top, h, x0, x1, lo, hi, want] of cases) assert.equal(clearOf(top, h, x0, x1, box, lo, hi), want);
  });
});

describe('the banner beside the target', () => {
  test('moves to the wider side, shrinking to fit, or below when no side holds half of it', () => {
    const target = { x: 500, y: 100, w: 200, h: 300 };
    // Clear of the target: where it was.
    assert.deepEqual(bannerSpot(50, 400, 40, 1280, 800, { ...target, y: 200 }), { x: 640, top: 30, k: 1 });
    // The left room, 684 px, is the wider: it holds all of a 400 px banner, centred in it.
    assert.deepEqual(bannerSpot(150, 400, 40, 1280, 800, { ...target, x: 700 }), { x: 8 + 684 / 2, top: 130, k: 1 });
    // Right room 564 px (wider) holds 564 / 800 of an 800 px one.
    const k = 564 / 800;
    assert.deepEqual(bannerSpot(150, 800, 40, 1280, 800, target), { x: 708 + 564 / 2, top: 150 - 20 * k, k });
    // In a 760 px window neither side holds half of 800 px: below the target.
    assert.deepEqual(bannerSpot(150, 800, 40, 760, 800, { ...target, x: 280 }), { x: 380, top: 404, k: 1 });
    // ... unless that leaves a 420 px high window: beside, on the wider side (264 px), small.
    assert.deepEqual(bannerSpot(150, 800, 40, 760, 420, { ...target, x: 280 }), { x: 8 + 264 / 2, top: 150 - 20 * (264 / 800), k: 264 / 800 });
  });
});

describe('the target home band', () => {
  const field = { top: 110, bottom: 620, comm: [20, 480], commBottom: 190 };
  test('keeps the bubble below the top row, and below the commentary box in its columns', () => {
    const board = { kind: 'circle', r: 100, bx: 900 };
    assert.deepEqual(homeRange(board, 800, field), { lo: 110 + BUBBLE_ROOM + 100, hi: 516 });
    // The bubble leans right: at 600 its left edge clears the box's 480, at 560 it does not.
    assert.equal(homeRange({ ...board, bx: 600 }, 800, field).lo, 110 + BUBBLE_ROOM + 100);
    assert.equal(homeRange({ ...board, bx: 560 }, 800, field).lo, 190 + BUBBLE_ROOM + 100);
    // Short of room under the box: the box's place gives way to the bars, never the top row.
    assert.deepEqual(homeRange({ ...board, bx: 560, r: 200 }, 800, field), { lo: 416, hi: 416 });
    // A rect target's half height; no room left: the top wins.
    assert.deepEqual(homeRange({ kind: 'rect', w: 100, h: 600, bx: 900 }, 800, field), { lo: 458, hi: 458 });
  });
});

describe('the page layers', () => {
  const at1280 = { W: 1280, H: 800, topBottom: 110, bottomTop: 620, banner: 73, card: { w: 290, h: 175 } };
  test('at 1280 x 800 the box keeps 122 px; the banner clears the top row', () => {
    const at = placeLayers({ ...at1280, comm: { h: 56, shown: false } });
    assert.equal(at.commTop, 122);
    // At 0.16 H (128 px) the banner's top half would lie across the HUD.
    assert.equal(at.field.banner, 110 + 8 + 73 / 2);
    assert.equal(placeLayers({ ...at1280, topBottom: 60, comm: { h: 56, shown: false } }).field.banner, 128);
    // The card fits centred in the window between the panels: it stays there.
    assert.deepEqual(at.card, { top: 0, bottom: 0, scale: 1 });
  });

  test('the banner stands below a showing line; the top row pushes the box down', () => {
    assert.equal(placeLayers({ ...at1280, comm: { h: 56, shown: true } }).field.banner, 122 + 56 + 8 + 73 / 2);
    assert.equal(placeLayers({ ...at1280, topBottom: 181, comm: { h: 56, shown: false } }).commTop, 193);
  });

  test('the card scales into the band left between the panels, or yields when too small', () => {
    const squeeze = (bottomTop) => placeLayers({ ...at1280, bottomTop, comm: { h: 0, shown: false } }).card.scale;
    assert.equal(squeeze(260), (260 - 8 - 118) / 175);
    assert.equal(squeeze(200), 0);
  });

  test('in a low window the box closes up and the banner keeps its band below it, line or not', () => {
    const low = { W: 480, H: 360, topBottom: 50, bottomTop: 275, banner: 32, card: { w: 320, h: 133 } };
    for (const shown of [false, true]) {
      const at = placeLayers({ ...low, comm: { h: 26, shown } });
      assert.equal(at.commTop, 56);
      assert.equal(at.field.banner, 56 + COMM_PLACE_LOW + 8 + 16);
      assert.equal(at.field.commBottom, 56 + COMM_PLACE_LOW + 8 + 32 + 4);
    }
    // Up to 720 px high while at most 700 px wide, up to 560 px high at any width.
    assert.equal(placeLayers({ ...low, H: 720, comm: { h: 26, shown: false } }).commTop, 56);
    assert.equal(placeLayers({ ...low, H: 721, comm: { h: 26, shown: false } }).commTop, 64);
    assert.equal(placeLayers({ ...low, W: 701, H: 561, comm: { h: 26, shown: false } }).commTop, 122);
    assert.equal(placeLayers({ ...low, W: 701, H: 560, comm: { h: 26, shown: false } }).commTop, 56);
  });
});

describe('the target fitted to a low window', () => {
  const field = { top: 52, bottom: 273, comm: [12, 468], commBottom: 140 };
  const free = 273 - 140 - BUBBLE_ROOM - 4;
  test('shrinks to the free height, to half its size at most; a higher window keeps it', () => {
    const cases = [
      [{ kind: 'circle', r: 62, bx: 345 }, 360, { r: free / 2 }],
      [{ kind: 'rect', w: 80, h: 110, bx: 288 }, 360, { w: (80 * free) / 110, h: free }],
      [{ kind: 'circle', r: 30, bx: 345 }, 360, { r: 30 }],
      [{ kind: 'circle', r: 200, bx: 345 }, 360, { r: 100 }],
      [{ kind: 'circle', r: 62, bx: 345 }, 721, { r: 62 }],
    ];
    for (const [tg, H, want] of cases) {
      const got = { ...tg };
      fitTarget(got, 480, H, field);
      for (const [k, v] of Object.entries(want)) assert.ok(Math.abs(got[k] - v) < 1e-9, `${JSON.stringify(tg)} at ${H}: ${k} ${got[k]}`);
    }
  });
});
