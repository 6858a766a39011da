// Bonus balloons: spawning during a round, rising with the wind, and the bonus a pop pays.
// Their drawing is in draw/balloons.js; the projectile step decides when one is touched.
import { S } from './state.js';
import { pick, rand, rnd } from './random.js';
import { confetti } from './effects.js';
import { out } from './outlets.js';

/** Colours of the ordinary balloons, and the golden one's. */
export const BCOL = ['#ff5d73', '#4fb3ff', '#7be08a', '#c38bff', '#ffa24c'];
export const GOLD_COL = '#f5c242';
export const GOLD_CHANCE = 0.22;
export const MIN_R = 18;
export const TOP_OUT = -90; // px: a balloon whose centre rises above this is gone
// Seconds and points a pop pays.
export const BONUS = { plain: { s: 2, pts: 10 }, gold: { s: 5, pts: 25 } };

/** Appends a new balloon just below the bottom edge. */
export function spawnBalloon() {
  const gold = rand() < GOLD_CHANCE;
  const x = rnd(0.3 * S.W, 0.92 * S.W);
  const vy = rnd(0.9, 1.5);
  const r = Math.max(MIN_R, 0.03 * Math.min(S.W, S.H)) * (gold ? 0.85 : 1);
  const col = gold ? GOLD_COL : pick(BCOL);
  S.balloons.push({ x, y: S.H + 50, vy, r, col, gold, p: rnd(0, 9), pop: false });
}

/** Pops balloon b (touched by projectile p) and pays its bonus time and points. */
export function popBalloon(b, p) {
  b.pop = true;
  const bonus = b.gold ? BONUS.gold : BONUS.plain;
  S.timeLeft += bonus.s;
  S.score += bonus.pts;
  S.pops.push({ x: b.x, y: b.y - 10, text: `+${bonus.s}s  +${bonus.pts}`, t: 0, big: b.gold });
  if (b.gold) S.banner = { text: 'Golden balloon!', t: 0 };
  out.comment(b.gold ? 'gold' : 'balloon', { s: bonus.s });
  if (b.gold) confetti(b.x, b.y, 50);
  else confetti(b.x, b.y, 24, b.col);
  out.sfx('pop');
  out.buzz(25);
  out.updateHud();
}

/** Spawns during a round, moves every balloon by dt frame units, drops popped and risen ones. */
export function updateBalloons(dt, secs) {
  if (S.running) {
    S.balloonT -= secs;
    if (S.balloonT <= 0) {
      S.balloonT = rnd(5, 9);
      spawnBalloon();
    }
  }
  const list = S.balloons;
  let keep = 0;
  for (let i = 0; i < list.length; i++) {
    const b = list[i];
    b.y -= b.vy * dt;
    b.x += (0.5 * Math.sin(0.03 * S.T + b.p) + 0.4 * S.wind) * dt;
    if (!b.pop && b.y >= TOP_OUT) list[keep++] = b;
  }
  list.length = keep;
}
