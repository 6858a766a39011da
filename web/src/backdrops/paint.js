// The canvas helpers every backdrop paints with: sky gradients, soft glows, floor bands, light
// shafts, perspective floor grids and plain polygons; and the per-size store that keeps gradients
// and still layers from one frame to the next.
//
// Colours named `rgb` are three components as text ("255,240,190"); the helpers add the alpha.
// Gradients that depend on the window's size are made once per size; glows and shafts are drawn
// through a transform from one gradient per colour, so a moving or breathing light makes none.
import { S } from '../core/state.js';
import { gridRays, gridRows, sizedStore } from '../core/scenery.js';

// Where the helpers paint: the play field, or a still layer while it is being made.
let into = null;
/** The context the helpers draw on. */
export const ctx = () => into || S.g;

const store = sizedStore();
/** What make() built for the current window size (made anew after a resize). */
export const perSize = (key, make) => store.get(key, S.W, S.H, make);

/**
 * A still layer: paint(), run once per window size, scene and key, draws through the helpers onto
 * a transparent canvas at the play field's pixel ratio; every frame after that the layer is only
 * copied onto the play field (a new pixel ratio paints it afresh). A layer covers the band from
 * y0 to y1 (default the whole window). Only the current scene's layers are kept. `how`, when
 * given, is { alpha, op }: the copy's opacity and composite operation, so a light whose strength
 * breathes can be one layer copied at a changing alpha.
 */
let layers = new Map();
let layersFor = '';
export function layer(key, paint, y0 = 0, y1 = S.H, how) {
  put(held(key, () => band(y0, y1), paint, 0), how);
}

/**
 * A still soft glow (glowAt's) as a layer, copied at `k` times its alpha: a floor light or a fire
 * that stays where it is costs a copy of its band a frame, not a window-sized radial fill; a
 * flickering one only changes k.
 */
export function glowLayer(key, x, y, r, rgb, a, k = 1) {
  if (k > 0) layer(key, () => glowAt(x, y, r, rgb, a), y - r, y + r, { alpha: Math.min(1, k) });
}

/** Frames between two paintings of a backdrop's slowly drifting parts (slowLayer): 15 a second. */
export const SLOW_STEP = 4;

/**
 * A slow layer: the parts of a backdrop that drift slowly (clouds, distant ridges, a twinkling
 * crowd), shown as they are at the animation time t held at a multiple of `step` frames, and
 * copied onto the field every frame. paint(t) draws them through the helpers. At a step of 4
 * they move at 15 steps a second, each step a pixel or two, while the play field itself keeps
 * every frame.
 *
 * Painting a whole layer at once would make every fourth frame a long one, so a slow layer has
 * a second canvas on which the next step is painted ahead, a band of rows at a time, spread over
 * the frames of the current step; when the clock reaches the next step the two change places.
 * After a jump of the clock (or on the first frame) the layer is painted whole.
 */
export function slowLayer(key, step, t, paint, y0 = 0, y1 = S.H) {
  const at = heldAt(t, step);
  const store = current();
  let sl = store.get(key);
  if (!sl) {
    sl = { shown: band(y0, y1), next: band(y0, y1), done: 0 };
    sl.shown.at = sl.next.at = NaN;
    store.set(key, sl);
  }
  if (sl.shown.at !== at) {
    if (sl.next.at === at) {
      paintRows(sl.next, paint, sl.done, BANDS); // whatever the frames of the step left over
      [sl.shown, sl.next] = [sl.next, sl.shown];
    } else {
      sl.shown.at = at;
      paintRows(sl.shown, paint, 0, BANDS);
    }
    sl.next.at = step > 0 ? at + step : NaN;
    sl.done = 0;
  }
  // The bands of the next step due by now, spread evenly over this step's frames.
  if (sl.next.at === at + step) {
    const due = Math.min(BANDS, Math.floor(((t - at) / step) * BANDS) + 1);
    if (due > sl.done) {
      paintRows(sl.next, paint, sl.done, due);
      sl.done = due;
    }
  }
  put(sl.shown);
}

// Bands a slow layer's next step is painted in.
const BANDS = 4;

// Paints bands [from, to) of BANDS of a layer's canvas afresh for its time cv.at; a paint that
// fails leaves the canvas to be painted whole again (at NaN, it matches no time).
function paintRows(cv, paint, from, to) {
  if (to <= from) return;
  const { DPR } = S;
  const r0 = Math.floor((from * cv.height) / BANDS);
  const r1 = Math.floor((to * cv.height) / BANDS);
  const at = cv.at;
  const lg = cv.getContext('2d');
  lg.save();
  lg.setTransform(1, 0, 0, 1, 0, 0);
  lg.clearRect(0, r0, cv.width, r1 - r0);
  lg.beginPath();
  lg.rect(0, r0, cv.width, r1 - r0);
  lg.clip();
  lg.setTransform(DPR, 0, 0, DPR, -cv.left * DPR, -cv.top * DPR);
  cv.at = NaN;
  const was = into;
  into = lg;
  try {
    paint(at);
    cv.at = at;
  } finally {
    into = was;
    lg.restore();
  }
}

/**
 * A sprite: a small still picture w x h px, painted through the helpers once per window size,
 * pixel ratio and scene like a still layer (with its own top-left corner as the origin), to be
 * copied with putSprite. `at`, when given, is what the picture shows (compared by identity, passed
 * to paint): a new one paints it afresh.
 */
export function sprite(key, w, h, paint, at = 0) {
  return held(key, () => canvasAt(0, 0, w, h), paint, at);
}

/**
 * What make() gives, kept with the layers: made once per window size, pixel ratio and scene
 * (for lists of sprites, looked up once a frame rather than once each).
 */
export function kept(key, make) {
  const store = current();
  let v = store.get(key);
  if (v === undefined) {
    v = make();
    store.set(key, v);
  }
  return v;
}

/**
 * Copies a sprite with its top-left corner at (x, y). Where the drawing is only moved (at the
 * field's pixel ratio, not turned or scaled), the copy lands on the nearest whole device pixel,
 * a plain copy rather than a resampling: for things that move a pixel at a time. Otherwise it is
 * drawn through the transform. `m` is the context's transform, for a caller putting many.
 */
export function putSprite(sp, x, y, m = ctx().getTransform()) {
  const g = ctx();
  const { DPR } = S;
  if (m.b === 0 && m.c === 0 && m.a === DPR && m.d === DPR) {
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.drawImage(sp, Math.round(m.e + DPR * x), Math.round(m.f + DPR * y));
    g.setTransform(m);
  } else g.drawImage(sp, x, y, sp.width / DPR, sp.height / DPR);
}

/** The multiple of step at or below t: the animation time a slow layer shows. */
export const heldAt = (t, step) => (step > 0 && Number.isFinite(t) ? Math.floor(t / step) * step : t);

// The layers of the current window size, pixel ratio and scene (a change drops them all).
function current() {
  const { W, H, DPR } = S;
  const owner = `${W}x${H}@${DPR}:${S.sc ? S.sc.id : ''}`;
  if (owner !== layersFor) {
    layersFor = owner;
    layers = new Map();
  }
  return layers;
}

// The picture under key, (re)painted when missing or when it was painted for another time;
// make() gives a new canvas for it.
function held(key, make, paint, at) {
  const layers = current();
  let cv = layers.get(key);
  if (cv && cv.at === at) return cv;
  if (!cv) {
    cv = make();
    layers.set(key, cv);
  }
  cv.at = at;
  paintRows(cv, paint, 0, BANDS);
  return cv;
}

// A canvas for the box from (x, y), w x h px, on whole device pixels; left and top say where
// it lies (px).
function canvasAt(x, y, w, h) {
  const { DPR } = S;
  const cv = document.createElement('canvas');
  cv.width = Math.max(1, Math.ceil(w * DPR));
  cv.height = Math.max(1, Math.ceil(h * DPR));
  cv.left = x;
  cv.top = y;
  return cv;
}

// The window-wide band from y0 to y1, its edges on whole device pixels so the copy is not
// resampled.
function band(y0, y1) {
  const { W, H, DPR } = S;
  const top = Math.max(0, Math.floor(y0 * DPR));
  const bottom = Math.min(Math.round(H * DPR), Math.ceil(y1 * DPR));
  const cv = canvasAt(0, top / DPR, W, 1);
  cv.width = Math.round(W * DPR);
  cv.height = Math.max(1, bottom - top);
  return cv;
}

// Copies a layer onto what is being drawn; `how` may set the copy's alpha and its composite
// operation ('lighter' for light added to what is there).
function put(cv, how) {
  const { DPR } = S;
  const g = ctx();
  if (!how) {
    g.drawImage(cv, cv.left, cv.top, cv.width / DPR, cv.height / DPR);
    return;
  }
  g.save();
  if (how.alpha !== undefined) g.globalAlpha *= how.alpha;
  if (how.op) g.globalCompositeOperation = how.op;
  g.drawImage(cv, cv.left, cv.top, cv.width / DPR, cv.height / DPR);
  g.restore();
}

/** A vertical gradient from y = 0 to y = H through the stops [offset, colour]. */
export function skyGrad(stops) {
  return perSize('sky:' + stops.join(), () => {
    const gr = ctx().createLinearGradient(0, 0, 0, S.H);
    for (const [o, c] of stops) gr.addColorStop(o, c);
    return gr;
  });
}

// Gradients of one colour at full alpha over the unit length, kept for the page's life: a radial
// one from the centre to radius 1, a vertical one from y = 0 to y = 1.
const unit = new Map();
function unitGrad(kind, rgb) {
  const key = kind + rgb;
  let gr = unit.get(key);
  if (!gr) {
    const g = ctx();
    gr = kind === 'r' ? g.createRadialGradient(0, 0, 0, 0, 0, 1) : g.createLinearGradient(0, 0, 0, 1);
    gr.addColorStop(0, `rgba(${rgb},1)`);
    gr.addColorStop(1, `rgba(${rgb},0)`);
    unit.set(key, gr);
  }
  return gr;
}

/** A soft round glow: rgb at alpha a in the centre fading to nothing at radius r. */
export function glowAt(x, y, r, rgb, a) {
  if (a <= 0 || r <= 0) return;
  const g = ctx();
  g.save();
  g.translate(x, y);
  g.scale(r, r);
  g.globalAlpha = a;
  g.fillStyle = unitGrad('r', rgb);
  g.fillRect(-1, -1, 2, 2);
  g.restore();
}

/** The band from hy to the bottom, c1 at hy blending to c2 at the bottom. */
export function floorFill(hy, c1, c2) {
  const g = ctx();
  g.fillStyle = perSize(`floor:${hy},${c1},${c2}`, () => {
    const gr = g.createLinearGradient(0, hy, 0, S.H);
    gr.addColorStop(0, c1);
    gr.addColorStop(1, c2);
    return gr;
  });
  g.fillRect(0, hy, S.W, S.H - hy);
}

/**
 * A light shaft, added to what is there: the trapezoid from 2w wide at (x, topY) to 8w wide at
 * (bx, bottomY), rgb at alpha a at the top fading to nothing at the bottom.
 */
export function beam(x, topY, bx, bottomY, w, rgb, a) {
  const h = bottomY - topY;
  if (a <= 0 || h === 0) return;
  const g = ctx();
  g.save();
  g.globalCompositeOperation = 'lighter';
  g.globalAlpha = a;
  g.translate(0, topY);
  g.scale(1, h);
  g.fillStyle = unitGrad('v', rgb);
  g.beginPath();
  g.moveTo(x - w, 0);
  g.lineTo(x + w, 0);
  g.lineTo(bx + 4 * w, 1);
  g.lineTo(bx - 4 * w, 1);
  g.closePath();
  g.fill();
  g.restore();
}

/**
 * A perspective floor grid, 1 px lines in rgb at alpha a: 2n + 1 rays converging on (vx, hy) and
 * twelve cross lines that crowd and fade toward the horizon and slide toward the viewer as t grows.
 */
export function vanishGrid(vx, hy, rgb, a, t, n) {
  if (a <= 0) return;
  const g = ctx();
  const { W, H } = S;
  // The rays never move: outside a layer they are a still layer of their own, since stroking
  // long slanted lines costs far more than copying them.
  if (into) gridRaysAt(vx, hy, rgb, a, n);
  else layer(`rays:${vx},${hy},${rgb},${a},${n}`, () => gridRaysAt(vx, hy, rgb, a, n), hy - 1, H);
  g.save();
  g.lineWidth = 1;
  g.strokeStyle = `rgba(${rgb},${a})`;
  for (const { y, o } of gridRows(hy, t, H)) {
    if (o <= 0) continue;
    g.globalAlpha = o;
    g.beginPath();
    g.moveTo(0, y);
    g.lineTo(W, y);
    g.stroke();
  }
  g.restore();
}

function gridRaysAt(vx, hy, rgb, a, n) {
  const g = ctx();
  g.save();
  g.lineWidth = 1;
  g.strokeStyle = `rgba(${rgb},${a})`;
  g.beginPath();
  for (const [x0, y0, x1, y1] of gridRays(vx, hy, n, S.W, S.H)) {
    g.moveTo(x0, y0);
    g.lineTo(x1, y1);
  }
  g.stroke();
  g.restore();
}

/** Fills the closed polygon through the points [x, y]. */
export function poly(pts, fill) {
  const g = ctx();
  g.fillStyle = fill;
  g.beginPath();
  g.moveTo(pts[0][0], pts[0][1]);
  for (let i = 1; i < pts.length; i++) g.lineTo(pts[i][0], pts[i][1]);
  g.closePath();
  g.fill();
}

/** Fills a rectangle in one colour. */
export function rect(x, y, w, h, fill) {
  const g = ctx();
  g.fillStyle = fill;
  g.fillRect(x, y, w, h);
}

/** Fills a disc. */
export function disc(x, y, r, fill) {
  const g = ctx();
  g.fillStyle = fill;
  g.beginPath();
  g.arc(x, y, r, 0, Math.PI * 2);
  g.fill();
}

/** Adds a rounded rectangle to the current path. */
export function roundRectPath(x, y, w, h, r) {
  const g = ctx();
  const k = Math.max(0, Math.min(r, w / 2, h / 2));
  g.moveTo(x + k, y);
  g.arcTo(x + w, y, x + w, y + h, k);
  g.arcTo(x + w, y + h, x, y + h, k);
  g.arcTo(x, y + h, x, y, k);
  g.arcTo(x, y, x + w, y, k);
  g.closePath();
}

/** A horizontal gradient from x0 to x1 through the colours, evenly spaced. */
export function hGrad(x0, x1, cols) {
  const gr = ctx().createLinearGradient(x0, 0, x1, 0);
  cols.forEach((c, i) => gr.addColorStop(i / (cols.length - 1), c));
  return gr;
}
