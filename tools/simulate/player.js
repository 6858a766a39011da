// The headless round player: whole seeded rounds of any scene at any window size, played by a
// scripted player through the same input rules the page uses, with every frame checked. It
// imports the game's rules (web/src/core) and nothing else, and listens at the rules' outlets
// for what a round announces, the way the page does.
//
//   playRound({ scene, skill, seed, W, H, frameMs, jitter }) → { score, hits, shots, misses, stars, ... }
//
// A broken rule throws an InvariantError naming the scene, skill, seed and frame.
import { S } from '../../web/src/core/state.js';
import { SC_LIST } from '../../web/src/core/scenes.js';
import { setScene } from '../../web/src/core/layout.js';
import { startRound, starCount, isNewBest, bestOf } from '../../web/src/core/round.js';
import { advance, updateLayers } from '../../web/src/core/loop.js';
import { physics, velFrom, pointerDown, pointerMove, pointerUp } from '../../web/src/core/flight.js';
import { TRAIL_MAX, STUCK_MAX, MARKS_MAX, GROUNDED_MAX, comboMult } from '../../web/src/core/hits.js';
import { BONUS } from '../../web/src/core/balloons.js';
import { mulberry32, seedRandom } from '../../web/src/core/random.js';
import { out } from '../../web/src/core/outlets.js';

export const SKILLS = ['perfect', 'noisy', 'random', 'hostile'];
export const SCENES = SC_LIST.map((s) => s.id);

const BASES = [10, 15, 20, 25, 30, 40, 50]; // every base a strike can score
const HIT_EVENTS = new Set(['hit', 'bull', 'streak', 'level']); // one of these per scored strike
const MISS_EVENTS = new Set(['miss', 'comboLost']);
const AFTER_SECS = 4; // the player plays on this long after the clock ran out
const CARD_FRAMES = 20; // frames on the scene card before the round starts
const FRAME_CAP = 100000; // no round runs this long: balloon time cannot lift the clock for ever

export class InvariantError extends Error {}

// The state as the page starts with it: every round starts from it, so a seed alone decides a round.
const FRESH = structuredClone(S);

function freshState() {
  for (const [k, v] of Object.entries(FRESH)) {
    if (Array.isArray(S[k])) S[k].length = 0; // the lists keep their identity
    else S[k] = structuredClone(v);
  }
}

// ----- the scripted players -----------------------------------------------------------------

/**
 * The release point whose throw passes closest to (tx, ty), by trial flights of copies of the
 * throw under the current scene, wind and window: a coarse sweep of directions and powers (or a
 * search around `from`, the last answer), then a shrinking pattern search.
 */
function solveRelease(tx, ty, from) {
  const { W, H, ORG, sc, tg } = S;
  const reach = 0.55 * Math.min(W, H);
  const sx = tg.kind === 'circle' ? tg.r : tg.w / 2;
  const sy = tg.kind === 'circle' ? tg.r : tg.h / 2;
  const floorY = sc.floor ? sc.floor * H : sc.gy ? sc.gy * H : Infinity;
  const miss = (a, p) => {
    const d = Math.max(10.5, p * reach);
    const v = velFrom(ORG.x + d * Math.cos(a), ORG.y + d * Math.sin(a));
    const c = { x: ORG.x, y: ORG.y, vx: v.vx, vy: v.vy, curl: v.curl };
    let best = Infinity;
    for (let i = 0; i < 400; i++) {
      physics(c, 1);
      const mx = Math.abs(c.x - tx) / sx;
      const my = Math.abs(c.y - ty) / sy;
      const m = mx > my ? mx : my;
      if (m < best) best = m;
      else if (best < 1) break; // past the closest point
      if (c.y > floorY || c.x < -80 || c.x > W + 80 || c.y > H + 120 || c.y < -500) break;
    }
    return best;
  };
  let a;
  let p;
  let m = Infinity;
  if (from) {
    a = from.a;
    p = from.p;
    m = miss(a, p);
  }
  if (!(m < 1)) {
    for (let i = 0; i <= 32; i++) {
      const ai = -Math.PI + (i / 32) * (Math.PI + 0.4);
      for (const pi of [0.3, 0.45, 0.6, 0.75, 0.9, 1]) {
        const mi = miss(ai, pi);
        if (mi < m) {
          a = ai;
          p = pi;
          m = mi;
        }
      }
    }
  }
  let da = 0.05;
  let dp = 0.08;
  while (da > 0.0005) {
    let moved = false;
    for (const [ea, ep] of [
      [da, 0],
      [-da, 0],
      [0, dp],
      [0, -dp],
    ]) {
      const pn = Math.min(1, Math.max(0.3, p + ep));
      const mn = miss(a + ea, pn);
      if (mn < m) {
        a += ea;
        p = pn;
        m = mn;
        moved = true;
      }
    }
    if (!moved) {
      da /= 2;
      dp /= 2;
    }
  }
  const d = Math.max(10.5, p * reach);
  return { a, p, x: ORG.x + d * Math.cos(a), y: ORG.y + d * Math.sin(a) };
}

/** A normal deviate from a uniform generator (Box-Muller). */
const gauss = (u) => Math.sqrt(-2 * Math.log(1 - u())) * Math.cos(2 * Math.PI * u());

// Release points a hostile player tries: not numbers, far away, on the launch point.
const HOSTILE = [
  () => [NaN, NaN],
  () => [NaN, 300],
  () => [400, NaN],
  () => [Infinity, -Infinity],
  () => [1e308, 1e308],
  () => [-1e308, 1e308],
  () => [-1e9, -1e9],
  () => [-50, S.H + 5000],
  () => [S.ORG.x, S.ORG.y],
  () => [S.ORG.x + 3, S.ORG.y - 2],
];

/**
 * A player of one skill: each frame it may press, move or release the pointer. It waits for the
 * ready projectile, thinks, drags for a while and lets go; the hostile one does none of that.
 */
function makePlayer(skill, u) {
  let plan = null; // { pressAt, releaseAt, x, y }
  let wait = 0;
  let last = null;
  const think = { perfect: 0.25, noisy: 0.4, random: 0.2, hostile: 0 }[skill];
  const sigma = () => 0.035 * Math.min(S.W, S.H);

  function aim() {
    if (skill === 'random') return [u() * S.W, u() * S.H];
    if (skill === 'hostile') {
      if (u() < 0.6) return HOSTILE[Math.floor(u() * HOSTILE.length)]();
      return [u() * 3 * S.W - S.W, u() * 3 * S.H - S.H];
    }
    const r = solveRelease(S.tg.x, S.tg.y, last);
    last = r;
    if (skill === 'perfect') return [r.x, r.y];
    return [r.x + sigma() * gauss(u), r.y + sigma() * gauss(u)];
  }

  return function act(secs, frameNo) {
    if (skill === 'hostile') {
      // Presses and releases in every state of the game, up to a throw a frame, at any point.
      const [x, y] = aim();
      if (u() < 0.5) pointerDown(x, y);
      if (u() < 0.3) pointerMove(...aim());
      if (u() < 0.5) pointerUp(x, y);
      if (u() < 0.1) pointerUp(...aim()); // a release with no press before it
      return;
    }
    if (!plan) {
      wait -= secs;
      if (!S.running || S.reloadT > 0 || wait > 0) return;
      const [x, y] = aim();
      const drag = Math.max(1, Math.round((0.1 + 0.2 * u()) / secs)); // 0.1 to 0.3 s
      plan = { pressAt: frameNo, releaseAt: frameNo + drag, x, y };
      pointerDown(S.ORG.x + 5, S.ORG.y + 5);
      return;
    }
    if (frameNo < plan.releaseAt) {
      const k = (frameNo - plan.pressAt) / (plan.releaseAt - plan.pressAt);
      pointerMove(S.ORG.x + k * (plan.x - S.ORG.x), S.ORG.y + k * (plan.y - S.ORG.y));
      return;
    }
    pointerUp(plan.x, plan.y);
    plan = null;
    wait = think * (0.5 + u());
  };
}

// ----- what the round announces --------------------------------------------------------------

/** Outlets that record what the rules announce and check each announcement as it comes. */
function listen(t, fail) {
  const score = (what, delta) => {
    const d = S.score - t.score;
    if (d !== delta) fail(`${what}: the score moved by ${d}, not ${delta}`);
    t.score = S.score;
  };
  return {
    updateHud() {},
    showOverlay(eyebrow, title, text, sc) {
      t.card = { sc, score: S.score, hits: S.hits, misses: S.misses };
    },
    showStars(n) {
      t.stars = n;
      if (n !== starCount(S.hits)) fail(`${n} stars for ${S.hits} hits`);
    },
    hideOverlay() {},
    showScene() {},
    applyUI() {},
    sfx(name) {
      if (name === 'whoosh') t.whoosh += 1;
      if (name === 'net') t.goals += 1;
    },
    comment(ev, vars) {
      if (HIT_EVENTS.has(ev)) t.strikes += 1;
      else if (MISS_EVENTS.has(ev)) t.missed += 1;
      else if (ev === 'balloon' || ev === 'gold') {
        t.balloons += 1;
        score(`a ${ev} balloon`, ev === 'gold' ? BONUS.gold.pts : BONUS.plain.pts);
      } else if (ev === 'end' || ev === 'best') {
        t.ended += 1;
        t.endCall = ev;
        if (!vars || vars.s !== S.score) fail(`the ${ev} call names ${vars && vars.s}, the score is ${S.score}`);
      }
    },
    speak(text) {
      if (typeof text !== 'string' || !text) fail(`the target says ${JSON.stringify(text)}`);
    },
    buzz(ms) {
      if (!(ms > 0 && ms < 1000)) fail(`vibration of ${ms} ms`);
    },
    hit3D(str) {
      if (!Number.isFinite(str)) fail(`a 3D kick of ${str}`);
      t.kicks += 1;
      if (S.sc.id === 'football' && str === 1.2) score('a goal', 5);
      else {
        const d = S.score - t.score;
        const paid = BASES.some((b) => Math.round(b * comboMult(S.combo)) === d);
        if (!paid) fail(`a strike paid ${d} at combo ${S.combo}`);
        t.score = S.score;
      }
    },
    goal3D(info) {
      if (info && !(Number.isFinite(info.y) && Number.isFinite(info.w))) fail(`goal line ${JSON.stringify(info)}`);
    },
    scene3D() {},
    resize3D() {},
  };
}

// ----- every frame ---------------------------------------------------------------------------

const bad = (v) => !Number.isFinite(v);

const LISTS = ['parts', 'balloons', 'pops', 'grounded'];

function checkFrame(t, fail, phase) {
  if (!(S.timeLeft >= 0)) fail(`the clock reads ${S.timeLeft}`);
  if (S.stuck.length > STUCK_MAX) fail(`${S.stuck.length} stuck items`);
  if (S.marks.length > MARKS_MAX) fail(`${S.marks.length} marks`);
  // Floor landings are capped; puddles on the ground go only as they fade.
  if (S.sc.floor && S.grounded.length > GROUNDED_MAX) fail(`${S.grounded.length} grounded items`);
  for (const d of S.grounded) if (!(d.life > 0 && d.life <= 1)) fail(`a grounded ${d.kind} of life ${d.life}`);
  if (!S.running && S.aim) fail('aiming outside a round');
  if (phase !== 'round' && S.balloons.length > t.balloonsUp) fail('a balloon came up outside a round');
  t.balloonsUp = S.balloons.length;

  const tg = S.tg;
  if (bad(tg.x) || bad(tg.y) || bad(tg.bx) || bad(tg.by) || bad(tg.rot) || bad(tg.rv)) fail('the target is not finite');
  const { ORG, face } = S;
  if (bad(ORG.x) || bad(ORG.y) || bad(face.look.x) || bad(face.look.y)) fail('the launch point or gaze is not finite');
  if (bad(S.score) || bad(S.T) || bad(S.shakeAmt) || bad(S.wind) || bad(S.slowT)) fail('a state value is not finite');
  for (const p of S.proj) {
    if (bad(p.x) || bad(p.y) || bad(p.vx) || bad(p.vy) || bad(p.rot)) {
      fail(`a ${p.kind} at ${p.x}, ${p.y} moving ${p.vx}, ${p.vy}`);
    }
    if (p.trail.length > TRAIL_MAX) fail(`a trail of ${p.trail.length}`);
  }
  for (const list of LISTS) {
    for (const q of S[list]) if (bad(q.x) || bad(q.y)) fail(`${list}: an entry at ${q.x}, ${q.y}`);
  }

  // Every change of score, hits and misses is one the outlets announced.
  if (S.score !== t.score) fail(`the score is ${S.score}; the announcements account for ${t.score}`);
  if (S.hits !== t.kicks) fail(`${S.hits} hits, ${t.kicks} 3D kicks`);
  if (S.hits !== t.strikes + t.goals) fail(`${S.hits} hits, ${t.strikes} strike calls and ${t.goals} goals`);
  if (S.misses !== t.missed) fail(`${S.misses} misses, ${t.missed} miss calls`);
  if (S.shots !== t.whoosh) fail(`${S.shots} shots, ${t.whoosh} throws heard`);
  if (phase !== 'card' && S.hits + S.misses > S.shots) fail(`${S.hits} hits and ${S.misses} misses from ${S.shots} shots`);
  if (phase !== 'round' && S.shots !== t.shotsAtEnd) fail('a throw outside a round');
}

// ----- a whole round -------------------------------------------------------------------------

/**
 * Plays one round of `scene` ('darts', ...) by a player of `skill` in a W x H window, frames
 * `frameMs` apart (varied by up to ±jitter of that), from `seed`. The best score map is kept in
 * `best` across calls when given; `meddle(frameNo)`, when given, runs after each frame's rules and
 * before its checks. Returns what the result card showed and what followed it.
 */
export function playRound(o) {
  const { scene, skill, seed = 1, W = 1280, H = 800, frameMs = 1000 / 60, jitter = 0, best = {}, meddle } = o;
  const idx = SC_LIST.findIndex((s) => s.id === scene);
  if (idx < 0) throw new Error(`no scene ${scene}`);
  if (!SKILLS.includes(skill)) throw new Error(`no skill ${skill}`);
  let frameNo = 0;
  const fail = (msg) => {
    throw new InvariantError(`${scene} ${skill} seed ${seed} ${W}x${H} frame ${frameNo}: ${msg}`);
  };

  // The rules' two timeouts (the start call, the target's hello) run on the round's own clock.
  let now = 1000;
  const timers = [];
  const realSetTimeout = globalThis.setTimeout;
  const saved = { ...out };

  seedRandom(seed);
  const u = mulberry32(seed * 7919 + 17);
  const t = {
    score: 0, kicks: 0, strikes: 0, goals: 0, missed: 0, whoosh: 0, balloons: 0, ended: 0,
    endCall: null, card: null, stars: null, balloonsUp: 0, shotsAtEnd: 0, hitsAtEnd: 0, missesAtEnd: 0,
  };
  try {
    globalThis.setTimeout = (fn, ms) => timers.push({ at: now + (ms || 0), fn });
    Object.assign(out, listen(t, fail));
    freshState();
    Object.assign(S, { W, H, bestMap: best, lang: 'en' });
    setScene(idx);
    t.missed = S.misses; // a scene switch keeps the miss count; the round resets it

    const act = makePlayer(skill, u);
    let phase = 'card';
    let after = 0;
    let cardScore = null;
    let storedBest = 0;
    const step = () => {
      const ms = frameMs * (1 + jitter * (2 * u() - 1));
      now += skill === 'hostile' && u() < 0.01 ? 800 : ms; // a stalled frame now and then
      frameNo += 1;
      const c = advance(now);
      updateLayers(c);
      for (let i = 0; i < timers.length; ) {
        if (timers[i].at <= now) timers.splice(i, 1)[0].fn();
        else i++;
      }
      if (meddle) meddle(frameNo);
      return c;
    };

    while (frameNo < CARD_FRAMES) {
      act(frameMs / 1000, frameNo);
      step();
      checkFrame(t, fail, phase);
    }

    storedBest = bestOf(scene);
    startRound();
    Object.assign(t, { score: 0, kicks: 0, strikes: 0, goals: 0, missed: 0, whoosh: 0, balloons: 0, card: null });
    phase = 'round';
    while (after < AFTER_SECS) {
      if (frameNo > FRAME_CAP) fail('the round never ends');
      act(frameMs / 1000, frameNo);
      const wasRunning = S.running;
      const c = step();
      if (wasRunning && !S.running) {
        phase = 'after';
        // The card is filled when the clock runs out; strikes later in the frame count after it.
        const card = t.card;
        if (t.ended !== 1 || !card) fail(`${t.ended} end calls, ${card ? 'a' : 'no'} result card`);
        if (card.sc !== card.score) fail(`the card shows ${card.sc}, the score is ${card.score}`);
        cardScore = card.score;
        t.shotsAtEnd = S.shots;
        t.hitsAtEnd = card.hits;
        t.missesAtEnd = card.misses;
        const wasBest = isNewBest(card.score, storedBest);
        if (t.endCall !== (wasBest ? 'best' : 'end')) {
          fail(`a ${t.endCall} call for ${card.score} after a best of ${storedBest}`);
        }
        if (bestOf(scene) !== (wasBest ? card.score : storedBest)) fail(`best ${bestOf(scene)} after ${card.score}`);
      } else if (!S.running) {
        after += c.raw / 1000;
      }
      checkFrame(t, fail, phase);
    }
    if (cardScore === null) fail('the round never ended');
    return {
      score: cardScore,
      stars: t.stars,
      hits: t.hitsAtEnd,
      shots: t.shotsAtEnd,
      misses: t.missesAtEnd,
      after: S.score - cardScore,
      frames: frameNo,
      balloons: t.balloons,
    };
  } finally {
    globalThis.setTimeout = realSetTimeout;
    Object.assign(out, saved);
  }
}
