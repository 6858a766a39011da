// Fitting the play field to the window, placing each scene's target and launch point, and
// switching scenes.
import { S } from './state.js';
import { SC_LIST, CROWD_COLS } from './scenes.js';
import { rnd, pick, rand } from './random.js';
import { $, TAU } from './util.js';
import { Lx } from './phrases.js';
import { out } from './outlets.js';
import { clampHome, fitTarget, freeHeight } from './layers.js';

/**
 * Fills the decoration caches with fresh random entries for the current size: `crowd` (x, y and
 * phase p as fractions, colour c), `flakes` (x, y px, radius r, fall speed s, phase d) and
 * `motes` (x, y px, radius r, speed s). These are the names the backdrops read.
 */
export function fillDecorations() {
  const { W, H, bgR } = S;
  bgR.crowd = [];
  for (let i = 0; i < 240; i++) bgR.crowd.push({ x: rand(), y: rand(), p: rand(), c: pick(CROWD_COLS) });
  bgR.flakes = [];
  for (let i = 0; i < 160; i++) {
    bgR.flakes.push({ x: rnd(0, W), y: rnd(0, H), r: rnd(0.6, 2.6), s: rnd(0.4, 1.6), d: rnd(0, TAU) });
  }
  bgR.motes = [];
  for (let i = 0; i < 70; i++) bgR.motes.push({ x: rnd(0, W), y: rnd(0, H), r: rnd(0.6, 2.2), s: rnd(0.1, 0.5) });
}

/** Fits the play-field canvas to the window, refreshes the decorations and re-lays the scene. */
export function resize() {
  if (!S.cv) {
    S.cv = $('c');
    S.g = S.cv.getContext('2d');
  }
  S.W = window.innerWidth;
  S.H = window.innerHeight;
  const { cv, g, W, H, DPR } = S;
  cv.width = Math.round(W * DPR);
  cv.height = Math.round(H * DPR);
  cv.style.width = W + 'px';
  cv.style.height = H + 'px';
  g.setTransform(DPR, 0, 0, DPR, 0, 0);
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = 'high';
  out.resize3D();
  fillDecorations();
  if (S.sc) layoutScene();
}

/** The football goal frame for a window of W x H. */
export function goalFrame(W, H) {
  const gw = W < 700 ? Math.min(0.9 * W, 460) : Math.min(0.56 * W, 680);
  const gh = 0.46 * gw;
  return { x: W / 2 - gw / 2, y: 0.55 * H - gh, w: gw, h: gh };
}

/** Places launch point, goal frame and target for the current scene and resets the target's motion. */
export function layoutScene() {
  const { W, H, sc, tg } = S;
  const m = Math.min(W, H);
  const narrow = W < 700;
  S.ORG = { x: sc.origin[0] * W, y: sc.origin[1] * H };
  S.G = null;
  tg.kind = sc.target;

  const home = (bx, by) => {
    tg.bx = bx;
    tg.by = by;
  };
  const rect = (w, hk) => {
    tg.w = w;
    tg.h = hk * w;
  };
  switch (sc.id) {
    case 'archery':
      tg.r = narrow ? 0.13 * W : 0.085 * m;
      home(0.72 * W, 0.45 * H);
      break;
    case 'darts':
      home(0.5 * W, 0.36 * H);
      // The big board shrinks where the panels leave it less height than it needs.
      tg.r = Math.max(0.1 * m, Math.min(narrow ? Math.min(0.36 * W, 0.3 * H) : 0.24 * m, freeHeight(tg, H) / 2));
      break;
    case 'football': {
      const G = (S.G = goalFrame(W, H));
      tg.r = 0.26 * G.h;
      home(G.x + G.w / 2, G.y + 0.36 * G.h);
      tg.amp = 0.22 * G.w;
      break;
    }
    case 'snow':
      rect(Math.min(0.2 * W, 260), 0.78);
      home(0.72 * W, 0.42 * H);
      break;
    case 'rocks':
      tg.r = 0.075 * m;
      home(0.72 * W, 0.44 * H);
      break;
    case 'knives':
      rect(Math.min(0.18 * W, 200), 1.5);
      home(0.72 * W, 0.44 * H);
      break;
    case 'holi':
      tg.r = narrow ? 0.15 * W : 0.11 * m;
      home(0.7 * W, 0.42 * H);
      break;
    case 'chappal':
      rect(Math.min(0.22 * W, 250), 0.72);
      home(0.68 * W, 0.5 * H);
      break;
    case 'tomato':
      rect(Math.min(0.17 * W, 210), 1.35);
      home(0.6 * W, 0.44 * H);
      break;
    case 'eggs':
      rect(Math.min(0.17 * W, 210), 1.35);
      home(0.6 * W, 0.42 * H);
      break;
  }

  fitTarget(tg, W, H);
  tg.x = tg.bx;
  tg.y = tg.by;
  tg.rot = tg.rv = tg.flash = tg.sq = tg.shake = tg.mv = 0;
  keepTarget(true);

  const up = sc.grav > 0.15 ? 0.25 : 0.08;
  S.lastAng = Math.atan2(tg.by - S.ORG.y, tg.bx - S.ORG.x) - up;
}

/**
 * Keeps the target's home inside the play field's free band (below the top panels with room for
 * its bubble, above the bottom bars); the goal frame moves with the keeper. `always` tells the 3D
 * backdrop where the goal stands even when nothing moved.
 */
export function keepTarget(always) {
  const { tg, H } = S;
  const d = clampHome(tg, H) - tg.by;
  tg.by += d;
  tg.y += d;
  if (S.G) S.G.y += d;
  if (d || always) out.goal3D(S.G ? { y: S.G.y + S.G.h, w: S.G.w } : null);
}

/** Clears marks, debris and balloons and resets level, reload, balloon timer, tick and face. */
export function resetExtras() {
  S.marks.length = 0;
  S.grounded.length = 0;
  S.balloons.length = 0;
  S.level = 1;
  S.reloadT = 0;
  S.balloonT = rnd(3, 6);
  S.lastTick = 0;
  const f = S.face;
  f.mood = 'idle';
  f.moodT = 0;
  f.dizzy = 0;
  f.bubble = null;
}

/** Makes scene i current: stops any round, clears the play field and shows the scene card. */
export function setScene(i) {
  S.sIdx = i;
  S.sc = SC_LIST[i];
  out.showScene(i);

  S.running = false;
  S.aim = null;
  S.proj.length = 0;
  S.parts.length = 0;
  S.pops.length = 0;
  S.stuck.length = 0;
  S.banner = null;

  S.combo = 0;
  S.slowT = 0;
  S.score = S.hits = S.shots = 0;
  S.timeLeft = 60;
  resetExtras();

  S.wind = S.sc.wind ? rnd(-1, 1) : 0;

  layoutScene();
  out.updateHud();

  S.warm = 0;
  S.slowFrames = 0;

  if (S.use3D) out.scene3D(S.sc);

  out.showOverlay('Scene', S.sc.name, S.sc.tip, null, Lx('begin'));
}
