// What becomes of every projectile in flight (landings, bounces, the goal frame, strikes, goals
// and misses), how strikes are scored, and how the target moves.
import { S, newProjectile } from './state.js';
import { MARK_TYPE } from './scenes.js';
import { physics } from './flight.js';
import { clamp } from './util.js';
import { rnd, rand, pick } from './random.js';
import { Lx } from './phrases.js';
import { popBalloon } from './balloons.js';
import { setMood, say, markK } from './face.js';
import { burstAt, confetti, gulal } from './effects.js';
import { out } from './outlets.js';

export const TRAIL_MAX = 18;
export const STUCK_MAX = 24;
export const MARKS_MAX = 10;
export const GROUNDED_MAX = 12;
export const COMBO_SECS = 3.2;
export const MILESTONES = [100, 250, 500, 1000];

const popup = (x, y, text, big = false) => S.pops.push({ x, y, text, t: 0, big });
const showBanner = (text) => {
  S.banner = { text, t: 0 };
};
// Half the target's width: its radius, or half a rect's width.
const halfWidth = (tg) => (tg.kind === 'circle' ? tg.r : tg.w / 2);
const streakHit = (combo) => combo >= 3 && combo % 3 === 0;

/** Advances and resolves every live projectile, then removes the dead ones. */
export function updateProjectiles(dt) {
  const { sc, proj } = S;
  // A projectile appended during the pass (a rebounding chappal) is reached later in the same pass.
  for (let i = 0; i < proj.length; i++) {
    const p = proj[i];
    if (!p.alive) continue;

    physics(p, dt);

    p.trail.push({ x: p.x, y: p.y });
    if (p.trail.length > TRAIL_MAX) p.trail.shift();

    if (sc.id === 'football') p.spin += 0.05 * p.vx * dt;
    else if (sc.spin) p.rot += sc.spin * dt * (p.vx >= 0 ? 1 : -1);
    else p.rot = Math.atan2(p.vy, p.vx);
    p.spin += 0.3 * dt;

    for (const b of S.balloons) {
      if (!b.pop && Math.hypot(b.x - p.x, b.y - p.y) < b.r + 8) popBalloon(b);
    }

    if (sc.floor) {
      const fy = sc.floor * S.H;
      if (p.y > fy && p.vy > 0) {
        S.grounded.push({ kind: p.kind, x: p.x, y: fy, rot: p.rot, life: 1 });
        if (S.grounded.length > GROUNDED_MAX) S.grounded.shift();
        burstAt(p.x, fy, '#8a6a48', 10, 'dot');
        out.sfx('thunk');
        missed(p);
        continue;
      }
    }

    if (sc.gy) {
      const gy = sc.gy * S.H;
      if (p.y > gy) {
        p.y = gy;
        const tomato = p.kind === 'tomato';
        const egg = p.kind === 'egg';
        const col = p.col || (tomato ? '#e0342b' : egg ? '#ffc61a' : '#c6a878');
        burstAt(p.x, gy, col, p.col || tomato || egg ? 16 : 6, 'dot');
        if (p.kind === 'gubbara' || tomato) {
          S.grounded.push({ kind: 'puddle', col: tomato ? '#c8261f' : p.col, x: p.x, y: gy, rot: 0, life: 1 });
          out.sfx(tomato ? 'squish' : 'splash');
        }
        if (egg) {
          S.grounded.push({ kind: 'eggpuddle', brown: p.brown, x: p.x, y: gy, rot: 0, life: 1 });
          burstAt(p.x, gy, p.brown ? '#e2b07a' : '#fbf7ee', 8, 'shard');
          out.sfx('crack');
        } else if (p.kind === 'chappal' && p.bounces === 0) {
          out.sfx('thwack');
        }
        if (!sc.bounce) {
          missed(p);
          continue;
        }
        p.vy *= -0.45;
        p.vx *= 0.85;
        p.bounces += 1;
        if (p.bounces > 2 || Math.abs(p.vy) < 1.2) {
          missed(p);
          continue;
        }
      }
    }

    if (sc.id === 'football' && S.G) bounceOffGoal(p, S.G);

    if (!p.spent && tryHit(p)) continue;

    if (p.x < -80 || p.x > S.W + 80 || p.y > S.H + 120 || p.y < -500) missed(p);
  }

  let n = 0;
  for (const p of proj) if (p.alive) proj[n++] = p;
  proj.length = n;
}

/** Posts push a ball back inward at half speed; the crossbar sends a falling ball back up. */
export function bounceOffGoal(p, G) {
  const inMouthY = p.y > G.y && p.y < G.y + G.h;
  if (Math.abs(p.x - G.x) <= 5 && inMouthY) {
    p.vx = Math.abs(p.vx) * 0.5;
    p.x = G.x + 5;
  }
  if (Math.abs(p.x - (G.x + G.w)) <= 5 && inMouthY) {
    p.vx = -Math.abs(p.vx) * 0.5;
    p.x = G.x + G.w - 5;
  }
  if (p.x > G.x && p.x < G.x + G.w && Math.abs(p.y - G.y) <= 5 && p.vy > 0) {
    p.vy = -Math.abs(p.vy) * 0.5;
    p.y = G.y + 5;
  }
}

/** Distance of p from the target's centre on the target's scale: 0 at the centre, 1 on the edge. */
export function metric(p) {
  const tg = S.tg;
  if (tg.kind === 'circle') return Math.hypot(p.x - tg.x, p.y - tg.y) / tg.r;
  return Math.max(Math.abs(p.x - tg.x) / (tg.w / 2), Math.abs(p.y - tg.y) / (tg.h / 2));
}

/** Base points, headline label (or null) and strength for a contact metric. */
export function scoreFor(m) {
  if (S.tg.kind === 'circle') {
    if (m < 0.14) return { base: 50, label: S.sc.id === 'darts' ? 'BULLSEYE' : 'DEAD CENTER', str: 1.6 };
    return { base: m < 0.32 ? 30 : m < 0.6 ? 20 : 10, label: null, str: 1 };
  }
  if (m < 0.3) return { base: 40, label: 'CENTER', str: 0.8 };
  return { base: m < 0.6 ? 25 : 15, label: null, str: 0.8 };
}

/**
 * Whether p struck the target (or scored a goal) this frame. Thrown objects are scored where
 * their path came closest to the centre: while they keep getting closer they fly on, and the
 * strike is made once they stop closing in or leave the target's area. A football strikes the
 * keeper at first touch, and scores a goal in the upper half of the mouth.
 */
export function tryHit(p) {
  const m = metric(p);
  if (S.sc.id !== 'football') {
    if (m <= 1) {
      if (!p.best || m < p.best.m) {
        p.best = { m, x: p.x, y: p.y, rot: p.rot };
        return false;
      }
      return commitHit(p);
    }
    return p.best ? commitHit(p) : false;
  }
  if (m <= 1) {
    const s = scoreFor(m);
    onHit(p, s.base, s.label, s.str);
    return true;
  }
  const G = S.G;
  if (G && p.x > G.x && p.x < G.x + G.w && p.y > G.y && p.y < G.y + 0.5 * G.h) {
    S.netW = 1;
    goalScored(p);
    return true;
  }
  return false;
}

/** Moves p to its closest contact and scores it there. */
export function commitHit(p) {
  const b = p.best;
  p.x = b.x;
  p.y = b.y;
  p.rot = b.rot;
  const s = scoreFor(b.m);
  onHit(p, s.base, s.label, s.str);
  return true;
}

/** The combo multiplier: 1.0 for the first hit, +0.1 per further hit, 1.9 from the tenth on. */
export const comboMult = (combo) => 1 + 0.1 * Math.min(combo - 1, 9);

/** The first milestone reached by going from score `before` to `after`, or null. */
export const milestoneCrossed = (before, after) => MILESTONES.find((t) => after >= t && before < t) ?? null;

// Particles of a strike, by scene; the chappal also throws a spent chappal back.
function hitParticles(p) {
  const { x, y } = p;
  switch (S.sc.id) {
    case 'holi':
      burstAt(x, y, p.col, 30, 'dot');
      gulal(x, y, p.col);
      break;
    case 'tomato':
      burstAt(x, y, '#e0342b', 26, 'dot');
      burstAt(x, y, '#ffd34d', 10, 'dot');
      burstAt(x, y, '#c8261f', 8, 'shard');
      break;
    case 'eggs':
      burstAt(x, y, '#ffc61a', 16, 'dot');
      burstAt(x, y, 'rgba(255,250,235,.9)', 14, 'dot');
      burstAt(x, y, p.brown ? '#e2b07a' : '#fbf7ee', 12, 'shard');
      break;
    case 'chappal':
      burstAt(x, y, '#d9c7a8', 18, 'dot');
      S.proj.push(
        newProjectile({ kind: 'chappal', x, y, vx: -0.25 * p.vx + rnd(-1, 1), vy: -rnd(3, 6), rot: p.rot, spent: true }),
      );
      break;
    case 'snow':
      burstAt(x, y, '#e8f4ff', 22, 'shard');
      break;
    case 'rocks':
      burstAt(x, y, '#e8f4ff', 34, 'shard');
      break;
    default:
      burstAt(x, y, '#e7b96a', 22, 'dot');
  }
}

/** Everything a scored strike of p does: points, headline, effects, reaction, level, move. */
export function onHit(p, base, label, str) {
  const { sc, tg } = S;
  const strong = str > 1.2;

  S.combo += 1;
  S.comboT = COMBO_SECS;
  const pts = Math.round(base * comboMult(S.combo));
  const before = S.score;
  S.score += pts;
  S.hits += 1;
  const milestone = milestoneCrossed(before, S.score);

  popup(p.x, p.y - 10, '+' + pts, base >= 40);

  if (label) {
    showBanner(label);
    popup(p.x, p.y - 42, pick(Lx('big')));
  } else if (milestone) {
    showBanner(`${Lx('milestone')} ${milestone}!`);
  } else if (streakHit(S.combo)) {
    showBanner(`${pick(Lx('streak'))} ${S.combo} ${Lx('inRow')}`);
  } else if (rand() < 0.6) {
    popup(p.x, p.y - 42, pick(Lx('hit')));
  }

  if (strong) S.slowT = 0.55;
  S.shakeAmt = Math.max(S.shakeAmt, 4 * str);
  out.hit3D(str);

  tg.flash = tg.sq = tg.shake = 1;
  tg.rv += 0.04 * str * (p.vx > 0 ? 1 : -1) * (sc.id === 'rocks' ? 2 : 1);

  hitParticles(p);
  out.sfx(sc.sfx);

  const lx = p.x - tg.x;
  const ly = p.y - tg.y;
  if (sc.stick) {
    S.stuck.push({ kind: p.kind, lx, ly, rot: p.rot - tg.rot, wob: 1 });
    if (S.stuck.length > STUCK_MAX) S.stuck.shift();
  } else {
    const rot = rnd(-0.7, 0.7);
    const s = rnd(0.85, 1.15);
    const seed = rnd(0, 9);
    S.marks.push({ type: MARK_TYPE[sc.id], col: p.col || null, drip: 0, lx, ly, rot, s, seed });
    if (S.marks.length > MARKS_MAX) S.marks.shift();
  }

  const dizzy = strong || S.combo >= 4;
  setMood(dizzy ? 'dizzy' : 'ouch', strong ? 1.6 : 0.7);
  if (dizzy) S.face.dizzy = 1.8;

  if (label) say(pick(Lx('bigouch')));
  else if (rand() < 0.45) say(pick(Lx('ouch')));

  out.buzz(strong ? 45 : 18);

  const newLevel = 1 + Math.floor(S.hits / 6);
  if (newLevel > S.level) {
    S.level = newLevel;
    if (!label) showBanner(`Level ${newLevel} · ${Lx('level')}`);
    out.sfx('chime');
    out.comment('level', { n: newLevel });
  } else if (label) {
    out.comment('bull');
  } else if (streakHit(S.combo)) {
    out.comment('streak', { n: S.combo });
  } else {
    out.comment('hit');
  }

  if (milestone) confetti(S.W / 2, 0.2 * S.H, 60);

  p.alive = false;
  relocate();
  out.updateHud();
}

/** A football in the upper half of the goal: 5 points, no multiplier, no target reaction. */
export function goalScored(p) {
  S.score += 5;
  S.hits += 1;
  S.combo += 1;
  S.comboT = COMBO_SECS;
  popup(p.x, p.y, 'GOAL +5');
  showBanner('GOAL!');
  S.shakeAmt = 3;
  out.hit3D(1.2);
  burstAt(p.x, p.y, '#ffffff', 20, 'dot');
  out.sfx('net');
  p.alive = false;
  out.updateHud();
}

/** A projectile that came down or left the screen without striking. */
export function missed(p) {
  p.alive = false;
  if (p.spent) return;
  S.misses += 1;
  out.comment(S.combo >= 3 ? 'comboLost' : 'miss');
  if (S.combo > 1) popup(S.W / 2, 0.34 * S.H, Lx('comboBroken'));
  S.combo = 0;
  S.comboT = 0;
  if (rand() < 0.7) {
    setMood('smug', 1.3);
    say(pick(Lx('taunt')));
    out.sfx('boing');
  }
  if (S.misses % 3 === 0) popup(S.W / 2, 0.3 * S.H, pick(Lx('miss')));
  out.updateHud();
}

/** Jumps the target's home after a strike (the keeper stays put). */
export function relocate() {
  const { sc, tg, W, H } = S;
  if (sc.id === 'football') return;
  const lower = sc.id === 'darts' || sc.id === 'tomato' || sc.id === 'eggs' ? 0.3 * W : 0.5 * W;
  // clamp favours the lower bound when the bounds cross (a very narrow window).
  tg.bx = clamp(tg.bx + rnd(-0.1, 0.1) * W, lower, W - halfWidth(tg) - 20);
  tg.by = clamp(tg.by + rnd(-0.08, 0.08) * H, 0.25 * H, 0.56 * H);
}

const DRIP_MAX = { holi: 26, tomato: 34, egg: 40 };

/** Moves the target and decays its reactions, the stuck items' wobble and grows the drips. */
export function updateTarget(dt) {
  const { sc, tg, T, W } = S;
  if (sc.id === 'football') {
    tg.x = tg.bx + Math.sin(0.02 * T) * tg.amp;
    tg.y = tg.by + 3 * Math.sin(0.05 * T);
  } else {
    const want = S.running ? Math.min(S.level - 1, 5) * W * (sc.id === 'darts' ? 0.012 : 0.03) : 0;
    tg.mv += (want - tg.mv) * 0.02 * dt;
    const half = halfWidth(tg);
    tg.x = clamp(tg.bx + Math.sin(T * (0.018 + 0.004 * S.level)) * tg.mv, half + 10, W - half - 10);
    tg.y = sc.id === 'rocks' ? tg.by + 2 * Math.sin(0.04 * T) : tg.by + 5 * Math.sin(0.03 * T);
  }

  const wk = Math.pow(0.94, dt);
  for (const s of S.stuck) if (s.wob) s.wob *= wk;

  let k = 0;
  for (const m of S.marks) {
    const cap = DRIP_MAX[m.type];
    if (!cap) continue;
    k = k || markK();
    const lim = cap * k;
    if (m.drip < lim) m.drip = Math.min(lim, m.drip + (m.type === 'egg' ? 0.06 : 0.09) * dt);
  }

  tg.rv += (-0.18 * tg.rot - 0.12 * tg.rv) * dt;
  tg.rot += tg.rv * dt;

  tg.flash *= Math.pow(0.88, dt);
  tg.shake *= Math.pow(0.85, dt);
  tg.sq *= Math.pow(0.9, dt);
}
