// The few computed rules of the painted scenery, apart from any canvas: where the lines of a
// perspective floor grid lie, how the light motes drift and wrap, where the trees of a pine row
// stand, and where the room clock's hands point. The backdrops draw from these.
import { randFx as rand } from './random.js'; // the backdrops' stream: made only where the 2D backdrop draws
import { TAU } from './util.js';

/** Number of cross lines of a floor grid. */
export const GRID_ROWS = 12;

/**
 * The rays of a floor grid with vanishing point (vx, hy) in a W x H window: 2n + 1 segments
 * [x0, y0, x1, y1] for i = -n ... n, from (vx + 4i, hy) to (vx + 0.25 W i, H).
 */
export function gridRays(vx, hy, n, W, H) {
  const rays = [];
  for (let i = -n; i <= n; i++) rays.push([vx + 4 * i, hy, vx + 0.25 * W * i, H]);
  return rays;
}

/**
 * The cross lines of a floor grid below the horizon hy at time t: twelve { y, o } with o the
 * line's share of the grid's opacity. They crowd toward the horizon, fade there, and slide toward
 * the viewer by one spacing every 50 frame units.
 */
export function gridRows(hy, t, H) {
  const off = (((0.02 * t) % 1) + 1) % 1;
  const rows = [];
  for (let k = 0; k < GRID_ROWS; k++) {
    const p = (k + off) / GRID_ROWS;
    rows.push({ y: hy + Math.pow(p, 2.2) * (H - hy), o: Math.min(1, 1.6 * p) });
  }
  return rows;
}

/** Number of light motes shared by the sport backdrops. */
export const BOKEH_COUNT = 60;

/** The light motes: x, y in [0, 1) as fractions of the window, nearness z in [0, 1), phase p in [0, 9). */
export function makeBokeh() {
  const list = [];
  for (let i = 0; i < BOKEH_COUNT; i++) list.push({ x: rand(), y: rand(), z: rand(), p: 9 * rand() });
  return list;
}

/** Makes bgR.bokeh once; later calls keep the motes where they are. */
export function ensureBokeh(bgR) {
  if (!bgR.bokeh) bgR.bokeh = makeBokeh();
  return bgR.bokeh;
}

/**
 * One drawn frame of a mote's drift at time t: it rises by (0.0003 + 0.0005 z) x drift (a negative
 * drift sinks it) and sways sideways; leaving through the top it comes back at the bottom and the
 * other way round.
 */
export function stepMote(b, t, drift) {
  b.y -= (0.0003 + 0.0005 * b.z) * drift;
  b.x += 0.0004 * Math.sin(0.01 * t + b.p);
  if (b.y < 0) b.y = 1;
  else if (b.y > 1) b.y = 0;
}

/** A mote's radius (px) and alpha at time t; an alpha at or below 0 means it is not drawn. */
export function moteLook(b, t) {
  return { r: 2 + 7 * b.z, a: 0.2 + 0.25 * Math.sin(0.03 * t + b.p) };
}

/**
 * A row of 19 pine trees standing on y = base in a W x H window, each [x, h]: tree i = -1 ... 17
 * at x = i W / 16 + 0.3 (W / 16) sin(12.9 i), height H scale (0.65 + 0.35 |sin(7.7 i)|). The row
 * depends on nothing but its arguments, so it is the same in every frame.
 */
export function pineRow(base, scale, W, H) {
  const step = W / 16;
  const trees = [];
  for (let i = -1; i <= 17; i++) {
    trees.push([i * step + 0.3 * step * Math.sin(12.9 * i), H * scale * (0.65 + 0.35 * Math.abs(Math.sin(7.7 * i)))]);
  }
  return trees;
}

/**
 * A store of things made for one window size: get(key, make) returns what make() built for the
 * current W x H, building anew once the size has changed (a resize).
 */
export function sizedStore() {
  let w = -1;
  let h = -1;
  let items = new Map();
  return {
    get(key, W, H, make) {
      if (W !== w || H !== h) {
        w = W;
        h = H;
        items = new Map();
      }
      let v = items.get(key);
      if (v === undefined) {
        v = make();
        items.set(key, v);
      }
      return v;
    },
  };
}

/**
 * The wall clock's hand angles (rad, 0 at twelve o'clock, clockwise) for a local time: the hour
 * hand moves on with the minutes, the second hand jumps once a second.
 */
export function clockHands(hours, minutes, seconds) {
  return {
    hour: (((hours % 12) + minutes / 60) / 12) * TAU,
    minute: (minutes / 60) * TAU,
    second: (Math.floor(seconds) / 60) * TAU,
  };
}
