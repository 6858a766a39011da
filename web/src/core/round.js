// The round: its start, its end with the result card's contents, and the best score per scene.
import { S } from './state.js';
import { Lx } from './phrases.js';
import { pick, rnd } from './random.js';
import { load, save } from './storage.js';
import { layoutScene, resetExtras } from './layout.js';
import { say } from './face.js';
import { confetti } from './effects.js';
import { out } from './outlets.js';

export const ROUND_SECS = 60;
export const BEST_KEY = 'zt_best';

/** Whole-percent accuracy; 0 before the first shot. */
export const accuracy = (hits, shots) => (shots > 0 ? Math.round((100 * hits) / shots) : 0);

/** Index into the tier lines (best first): 12+ hits, 6 to 11, 1 to 5, none. */
export const tierIndex = (hits) => (hits >= 12 ? 0 : hits >= 6 ? 1 : hits >= 1 ? 2 : 3);

/** Stars earned: 15+ hits three, 8 to 14 two, 1 to 7 one, none zero. */
export const starCount = (hits) => (hits >= 15 ? 3 : hits >= 8 ? 2 : hits >= 1 ? 1 : 0);

/** A new best must beat the stored one; equalling it is not enough, and 0 never is. */
export const isNewBest = (score, stored) => score > 0 && score > (stored || 0);

/**
 * The best-score map from its stored JSON text. Anything unreadable counts as empty; entries that
 * are not finite numbers are dropped, the others kept.
 */
export function parseBest(text) {
  const map = {};
  if (!text) return map;
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    return map;
  }
  if (!data || typeof data !== 'object' || Array.isArray(data)) return map;
  for (const [id, v] of Object.entries(data)) {
    if (id !== '__proto__' && typeof v === 'number' && Number.isFinite(v)) map[id] = v;
  }
  return map;
}

/** The stored best scores, read once at start-up. */
export const loadBest = () => parseBest(load(BEST_KEY));

/** The best score of a scene, 0 when it has none. */
export const bestOf = (id) => S.bestMap[id] || 0;

/**
 * What the result card shows for a finished round, in the current display language, and whether
 * it is a new best for its scene.
 */
export function roundResult(score, hits, shots, storedBest) {
  const acc = accuracy(hits, shots);
  const newBest = isNewBest(score, storedBest);
  return {
    acc,
    newBest,
    stars: starCount(hits),
    eyebrow: Lx('timeUp'),
    title: Lx(newBest ? 'best' : 'nice'),
    text: `${Lx('tiers')[tierIndex(hits)]} ${Lx('stats')(hits, shots, acc)}`,
    score,
    btn: Lx('again'),
  };
}

/** Starts a fresh round in the current scene, abandoning any round in progress. */
export function startRound() {
  S.proj.length = 0;
  S.parts.length = 0;
  S.pops.length = 0;
  S.stuck.length = 0;
  S.banner = null;

  S.score = S.hits = S.shots = S.combo = 0;
  S.timeLeft = ROUND_SECS;
  S.slowT = 0;
  S.misses = 0;
  resetExtras();

  S.wind = S.sc.wind ? rnd(-1, 1) : 0;

  layoutScene();
  S.running = true;

  out.hideOverlay();
  out.updateHud();

  S.banner = { text: pick(Lx('cry')), t: 0 };
  S.lastTen = false;

  // Both calls check only that some round runs: a quick restart gets them again from this start.
  setTimeout(() => {
    if (S.running) out.comment('start');
  }, 200);
  setTimeout(() => {
    if (S.running) say(pick(Lx(S.photo ? 'helloPhoto' : 'hello')));
  }, 1300);
}

/** Ends the round when the clock runs out: scores it, stores a new best, shows the result card. */
export function endRound() {
  S.running = false;
  S.aim = null;

  const id = S.sc.id;
  const r = roundResult(S.score, S.hits, S.shots, bestOf(id));
  if (r.newBest) {
    S.bestMap[id] = S.score;
    save(BEST_KEY, JSON.stringify(S.bestMap));
  }

  out.showOverlay(r.eyebrow, r.title, r.text, r.score, r.btn);
  out.showStars(r.stars);

  if (r.newBest) {
    confetti(S.W / 2, 0.35 * S.H, 120);
    out.sfx('chime');
  }
  out.comment(r.newBest ? 'best' : 'end', { s: S.score });
  out.updateHud();
}
