// The game's only loop: once per display frame it advances the clocks and timers, then redraws
// the whole play field from back to front.
//
// Three clocks come out of each frame: `raw` (real ms since the last frame, capped at 50, 0 on the
// first), `dt` (frame units, slowed to 0.35 in slow motion) for game motion, and `T` (the sum of
// unslowed frame units) for idle animation. Timers in seconds step by raw / 1000 and never slow.
import { S } from './state.js';
import { rnd } from './random.js';
import { endRound } from './round.js';
import { updateProjectiles, updateTarget } from './hits.js';
import { updateBalloons } from './balloons.js';
import { updateHud } from '../ui/hud.js';
import { applyUI, setUse3D } from '../ui/controls.js';
import { comment } from '../audio/commentary.js';
import { sfx } from '../audio/sfx.js';
import { GL } from '../gl/index.js';
import { BG, STAGE } from '../backdrops/index.js';
import { drawAim, drawReady, drawWindFlag } from '../draw/aim.js';
import { drawGrounded, drawProjectiles } from '../draw/projectiles.js';
import { drawTarget } from '../draw/target.js';
import { updateFace } from './face.js';
import { drawFaceFx } from '../draw/face.js';
import { drawBalloons } from '../draw/balloons.js';
import { updateParticles } from './effects.js';
import { drawBanner, drawParticles, updatePopups } from '../draw/effects.js';
import { drawVignette } from '../draw/vignette.js';

export const MAX_RAW = 50; // ms: a stalled frame moves nothing more than three frame units
export const FRAME_MS = 16.67;
export const SLOW = 0.35;
const IDLE_RETURN = 1400; // ms without aiming or flight before auto-hidden controls return
const WARM_FRAMES = 90;
const SLOW_EMA = 34; // ms, roughly below 30 frames per second
const SLOW_RUN = 120;

// Opt-in frame meter for the benchmark: per frame, the script time of the whole frame and of its
// updates (everything but drawing). It only reads the clock; it changes nothing that is drawn.
let meter = null;
let updMs = 0;
const METER_CAP = 100000;

/** Starts recording into m.samples ([total ms, update ms] per frame); null stops. */
export function setMeter(m) {
  meter = m;
  if (m && !Array.isArray(m.samples)) m.samples = [];
}

const stamp = () => (meter ? performance.now() : 0);
const charge = (t0) => {
  if (meter) updMs += performance.now() - t0;
};

/** Steps 1 to 3: the frame's raw time, the animation clock and slow motion. */
export function stepClocks(now) {
  const raw = Math.min(MAX_RAW, now - (S.last === 0 ? now : S.last));
  S.last = now;
  const dtRaw = raw / FRAME_MS;
  S.T += dtRaw;
  S.slowT = Math.max(0, S.slowT - raw / 1000);
  const dt = dtRaw * (S.slowT > 0 ? SLOW : 1);
  return { raw, dtRaw, dt };
}

/** The game is busy while the player aims or anything is in flight. */
const busy = () => S.aim != null || S.proj.some((p) => p.alive);

/** Steps 4 to 8: combo timer, auto-hide, reload, the round clock and the decays. */
export function stepTimers(raw, dtRaw) {
  const secs = raw / 1000;

  if (S.comboT > 0) {
    S.comboT -= secs;
    if (S.comboT <= 0) {
      S.combo = 0;
      updateHud();
    }
  }

  if (busy()) {
    S.idleT = 0;
    if (!S.autoHidden) {
      S.autoHidden = true;
      applyUI();
    }
  } else if (S.autoHidden) {
    S.idleT += raw;
    if (S.idleT > IDLE_RETURN) {
      S.autoHidden = false;
      applyUI();
    }
  }

  S.reloadT = Math.max(0, S.reloadT - secs);

  if (S.running) {
    S.timeLeft -= secs;
    const sec = Math.ceil(S.timeLeft);
    if (S.timeLeft <= 10 && !S.lastTen) {
      S.lastTen = true;
      comment('last10');
    } else if (S.timeLeft > 10.5) {
      // Bonus time lifted the clock well clear of ten: the call comes again on the way down.
      S.lastTen = false;
    }
    if (sec >= 1 && sec <= 5 && sec !== S.lastTick) {
      S.lastTick = sec;
      sfx('tock');
    } else if (sec > 5) {
      // Bonus time lifted the clock above the last five: every second ticks again on the way down.
      S.lastTick = 0;
    }
    if (S.timeLeft <= 0) {
      S.timeLeft = 0;
      endRound();
    }
    updateHud();
  }

  S.shakeAmt *= Math.pow(0.9, dtRaw);
  S.netW *= Math.pow(0.92, dtRaw);
}

/** The rules half of a frame (steps 1 to 8), without any drawing. */
export function advance(now) {
  const c = stepClocks(now);
  stepTimers(c.raw, c.dtRaw);
  return c;
}

/**
 * Light-mode watch over frames rendered in 3D: true once, after the warm-up, more than 120 frames
 * in a row had a smoothed frame time above 34 ms.
 */
export function watchSlowFrames(raw) {
  S.warm += 1;
  S.frameEMA += (raw - S.frameEMA) * 0.05;
  if (S.warm <= WARM_FRAMES) return false;
  S.slowFrames = S.frameEMA > SLOW_EMA ? S.slowFrames + 1 : 0;
  return S.slowFrames > SLOW_RUN;
}

// A scene's drawing hook is named in the scene table and looked up in its module's table.
const hook = (table, h) => (typeof h === 'function' ? h : h ? table[h] : null);

/** Steps 9 to 14: the 3D backdrop, then every layer of the play field, effects and the vignette. */
function render(c, now) {
  const { raw } = c;
  const g = S.g;
  let t0;

  // Cleared every frame: with the 3D backdrop on, it shows through; without it, a 2D backdrop
  // that leaves parts of the canvas open shows no earlier frame there.
  g.clearRect(0, 0, S.W, S.H);
  let show3D = S.use3D && GL.on;
  if (show3D) {
    GL.render(raw, now);
    t0 = stamp();
    const tooSlow = watchSlowFrames(raw);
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

  drawVignette(g, S.W, S.H);
}

/** Steps 10 to 12, inside the frame's saved drawing state. */
function drawLayers(c, show3D) {
  const { raw, dt } = c;
  const secs = raw / 1000;
  const g = S.g;
  const sc = S.sc;
  let t0;

  if (S.shakeAmt > 0.2) g.translate(rnd(-S.shakeAmt, S.shakeAmt), rnd(-S.shakeAmt, S.shakeAmt));

  if (!show3D) {
    const bg = hook(BG, sc.bg);
    if (bg) bg(S.T);
  }
  const stage = hook(STAGE, sc.stage);
  if (stage && !(sc.id === 'snow' && show3D)) stage(S.T);
  drawWindFlag();
  drawGrounded(dt);

  t0 = stamp();
  updateTarget(dt);
  updateFace(secs);
  charge(t0);
  drawTarget();

  t0 = stamp();
  updateBalloons(dt, secs);
  charge(t0);
  drawBalloons();

  t0 = stamp();
  updateProjectiles(dt);
  charge(t0);
  drawProjectiles();
  drawReady();
  drawFaceFx();

  t0 = stamp();
  updateParticles(dt);
  charge(t0);
  drawParticles();
  updatePopups(secs);
  drawBanner(secs);
  if (S.aim && S.running) drawAim();
}

/** The animation-frame callback: advances and redraws everything, then asks for the next frame. */
export function frame(now) {
  try {
    const t0 = stamp();
    updMs = 0;
    const c = advance(now);
    charge(t0);
    render(c, now);
    if (meter && meter.samples.length < METER_CAP) meter.samples.push([performance.now() - t0, updMs]);
  } finally {
    // A fault in one frame's work is reported by the browser as usual, but never ends the loop.
    requestAnimationFrame(frame);
  }
}
