// The game's only loop: once per display frame it advances the rules' clocks and timers, then
// redraws the whole play field from back to front, each layer right after the rules updated it.
// The rules' half is core/loop.js; this file adds the 3D backdrop, the drawing and the meter.
import { S } from './core/state.js';
import { rnd } from './core/random.js';
import { advance, updateLayers, watchSlowFrames } from './core/loop.js';
import { setUse3D } from './ui/controls.js';
import { GL } from './gl/index.js';
import { BG, STAGE } from './backdrops/index.js';
import { drawAim, drawReady, drawWindFlag } from './draw/aim.js';
import { drawGrounded, drawProjectiles } from './draw/projectiles.js';
import { drawTarget } from './draw/target.js';
import { drawFaceFx } from './draw/face.js';
import { drawBalloons } from './draw/balloons.js';
import { drawBanner, drawParticles, updatePopups } from './draw/effects.js';
import { drawVignette } from './draw/vignette.js';
import { park, resting } from './ui/idle.js';
import { cardShown } from './ui/hud.js';
import { noteFrame } from './ui/lean.js';

// Opt-in frame meter for the benchmark: per frame, the script time of the whole frame and of its
// updates (everything but drawing). It only reads the clock; it changes nothing that is drawn.
let meter = null;
let updMs = 0;
let drawMs = 0; // drawing inside the rules' layer updates, taken off their time
const METER_CAP = 100000;

/** Starts recording into m.samples ([total ms, update ms, frame time] per frame); null stops. */
export function setMeter(m) {
  meter = m;
  if (m && !Array.isArray(m.samples)) m.samples = [];
  if (m && !m.parts) m.parts = {};
}

const stamp = () => (meter ? performance.now() : 0);
// The meter's running total per part of the frame (ms), for the benchmark's breakdown.
const tally = (name, t0) => {
  if (meter) meter.parts[name] = (meter.parts[name] || 0) + performance.now() - t0;
};
const charge = (t0) => {
  if (meter) updMs += performance.now() - t0;
};
// A layer's drawing, its time kept apart from the updates around it.
const drawn = (name, paint) => (arg) => {
  const t0 = stamp();
  paint(arg);
  if (meter) drawMs += performance.now() - t0;
  tally(name, t0);
};

// What the frame draws after each layer's update, back to front.
const LAYERS = {
  ground: drawn('ground', (dt) => {
    drawWindFlag();
    drawGrounded(dt);
  }),
  target: drawn('target', drawTarget),
  balloons: drawn('balloons', drawBalloons),
  projectiles: drawn('projectiles', () => {
    drawProjectiles();
    drawReady();
    drawFaceFx();
  }),
  effects: drawn('effects', (secs) => {
    drawParticles();
    updatePopups(secs);
    drawBanner(secs);
  }),
};

// A scene's drawing hook is named in the scene table and looked up in its module's table.
const hook = (table, h) => (typeof h === 'function' ? h : h ? table[h] : null);

/** Steps 9 to 14: the 3D backdrop, then every layer of the play field, effects and the vignette. */
function render(c, now) {
  const { raw } = c;
  const g = S.g;
  let t0;

  // Cleared when the 3D backdrop shows through, when the scene has no 2D backdrop, or when the
  // field shakes (the shifted backdrop leaves a strip of its edge open). Otherwise the 2D
  // backdrop paints every pixel opaque, so clearing the window first would be wasted work.
  let show3D = S.use3D && GL.on;
  t0 = stamp();
  if (show3D || !hook(BG, S.sc.bg) || shaking()) g.clearRect(0, 0, S.W, S.H);
  tally('clear', t0);
  if (show3D) {
    t0 = stamp();
    GL.render(raw, now);
    tally('gl', t0);
    t0 = stamp();
    // Light mode is the last resort: only in a round, once the backdrop already draws at its
    // lowest resolution and still misses.
    const tooSlow = watchSlowFrames(raw, S.running && GL.atFloor());
    charge(t0);
    if (tooSlow) setUse3D(false, true);
    show3D = S.use3D && GL.on;
  }

  g.save();
  try {
    drawLayers(c, show3D);
  } finally {
    g.restore(); // ends the shake offset, also when a layer failed
  }

  t0 = stamp();
  drawVignette(cardShown()); // the card's dim comes with it
  tally('vignette', t0);
}

const shaking = () => S.shakeAmt > 0.2;

/** Steps 10 to 12, inside the frame's saved drawing state. */
function drawLayers(c, show3D) {
  const g = S.g;
  const sc = S.sc;

  if (shaking()) {
    // The shift lands on whole device pixels: a fractional one would make every window-sized
    // layer the frame copies (the backdrop's, the stage's) a resampling rather than a plain copy,
    // which on a canvas drawn by the CPU took a shaking frame 20 to 30 ms longer. It is added to
    // the transform in device pixels, as a translation by CSS pixels comes back a hair off the
    // whole pixel at ratios such as 1.5.
    const dx = Math.round(rnd(-S.shakeAmt, S.shakeAmt) * S.DPR);
    const dy = Math.round(rnd(-S.shakeAmt, S.shakeAmt) * S.DPR);
    const m = g.getTransform();
    g.setTransform(m.a, m.b, m.c, m.d, m.e + dx, m.f + dy);
  }

  let t0 = stamp();
  if (!show3D) {
    const bg = hook(BG, sc.bg);
    if (bg) bg(S.T);
  }
  tally('backdrop', t0);
  t0 = stamp();
  const stage = hook(STAGE, sc.stage);
  if (stage && !(sc.id === 'snow' && show3D)) stage(S.T);
  tally('stage', t0);

  t0 = stamp();
  drawMs = 0;
  updateLayers(c, LAYERS);
  if (meter) updMs += performance.now() - t0 - drawMs;

  t0 = stamp();
  if (S.aim && S.running) drawAim();
  tally('aim', t0);
}

/** The animation-frame callback: advances and redraws everything, then asks for the next frame. */
export function frame(now) {
  // The resting card keeps its last frame and the clocks stand still with it, until input.
  if (resting(now)) {
    S.last = now;
    park(frame);
    return;
  }
  try {
    const start = performance.now();
    const t0 = stamp();
    updMs = 0;
    const c = advance(now);
    charge(t0);
    render(c, now);
    const end = performance.now();
    noteFrame(end - start, now);
    if (meter && meter.samples.length < METER_CAP) meter.samples.push([end - t0, updMs, now]);
  } finally {
    // A fault in one frame's work is reported by the browser as usual, but never ends the loop.
    requestAnimationFrame(frame);
  }
}
