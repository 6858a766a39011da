// The rules' half of every frame: the clocks, the timers, and the update of each layer of the play
// field in the order the frame draws them (web/src/frame.js is the frame; it draws each layer right
// after its update). Nothing here draws, so whole rounds also play under node.
//
// Three clocks come out of each frame: `raw` (real ms since the last frame, capped at 50, 0 on the
// first), `dt` (frame units, slowed to 0.35 in slow motion) for game motion, and `T` (the sum of
// unslowed frame units) for idle animation. Timers in seconds step by raw / 1000 and never slow.
import { S } from './state.js';
import { endRound } from './round.js';
import { updateProjectiles, updateTarget } from './hits.js';
import { updateBalloons } from './balloons.js';
import { updateFace } from './face.js';
import { updateParticles, agePopups, ageBanner } from './effects.js';
import { ageGrounded } from './debris.js';
import { out } from './outlets.js';

export const MAX_RAW = 50; // ms: a stalled frame moves nothing more than three frame units
export const FRAME_MS = 16.67;
export const SLOW = 0.35;
const IDLE_RETURN = 1400; // ms without aiming or flight before auto-hidden controls return
const WARM_FRAMES = 90;
const SLOW_EMA = 34; // ms, roughly below 30 frames per second
const SLOW_RUN = 120;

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
      out.updateHud();
    }
  }

  if (busy()) {
    S.idleT = 0;
    if (!S.autoHidden) {
      S.autoHidden = true;
      out.applyUI();
    }
  } else if (S.autoHidden) {
    S.idleT += raw;
    if (S.idleT > IDLE_RETURN) {
      S.autoHidden = false;
      out.applyUI();
    }
  }

  S.reloadT = Math.max(0, S.reloadT - secs);

  if (S.running) {
    S.timeLeft -= secs;
    const sec = Math.ceil(S.timeLeft);
    if (S.timeLeft <= 10 && !S.lastTen) {
      S.lastTen = true;
      out.comment('last10');
    } else if (S.timeLeft > 10.5) {
      // Bonus time lifted the clock well clear of ten: the call comes again on the way down.
      S.lastTen = false;
    }
    if (sec >= 1 && sec <= 5 && sec !== S.lastTick) {
      S.lastTick = sec;
      out.sfx('tock');
    } else if (sec > 5) {
      // Bonus time lifted the clock above the last five: every second ticks again on the way down.
      S.lastTick = 0;
    }
    if (S.timeLeft <= 0) {
      S.timeLeft = 0;
      endRound();
    }
    out.updateHud();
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
 * in a row had a smoothed frame time above 34 ms. Only frames that `count` make up the run (the
 * frame passes false outside a round, or while the backdrop can still lower its resolution); any
 * other frame ends it, while the smoothed time goes on.
 */
export function watchSlowFrames(raw, count = true) {
  S.warm += 1;
  S.frameEMA += (raw - S.frameEMA) * 0.05;
  if (S.warm <= WARM_FRAMES) return false;
  S.slowFrames = count && S.frameEMA > SLOW_EMA ? S.slowFrames + 1 : 0;
  return S.slowFrames > SLOW_RUN;
}

/**
 * What drawing a layer also does to the state: debris, popups and the banner age as they are drawn.
 * Play without drawing (under node) goes through these in place of the frame's drawing.
 */
export const UNDRAWN = {
  ground: (dt) => ageGrounded(S.grounded, dt),
  target() {},
  balloons() {},
  projectiles() {},
  effects(secs) {
    agePopups(secs);
    ageBanner(secs);
  },
};

/**
 * Steps 10 to 12's rules: the target and its face, the balloons, the projectiles and the particles
 * are updated in turn, back to front, and `draw` paints each layer right after its update (the
 * grounded debris before anything moves). The frame passes its drawing; play without drawing
 * passes nothing.
 */
export function updateLayers(c, draw = UNDRAWN) {
  const { raw, dt } = c;
  const secs = raw / 1000;

  draw.ground(dt);

  updateTarget(dt);
  updateFace(secs);
  draw.target();

  updateBalloons(dt, secs);
  draw.balloons();

  updateProjectiles(dt);
  draw.projectiles();

  updateParticles(dt);
  draw.effects(secs);
}
