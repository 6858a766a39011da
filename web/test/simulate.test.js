// Whole rounds played headless by scripted players of every skill in every scene, at several
// window sizes and frame rates, every frame checked by the round player's invariants.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { starCount } from '../src/core/round.js';
import { playRound, InvariantError, SCENES, SKILLS } from '../../tools/simulate/player.js';

// Window sizes and frame intervals the rounds cycle through; most run at 20 frames a second,
// the game's coarsest step, so that the whole table takes seconds.
const SIZES = [
  [1280, 800],
  [1920, 1080],
  [800, 1400],
  [640, 480],
  [320, 240],
];
const FRAMES = [50, 50, 50, 1000 / 60, 1000 / 144];
const ROUNDS = 5;

describe('seeded rounds in every scene by every skill keep every invariant', () => {
  for (const scene of SCENES) {
    test(scene, () => {
      const best = {};
      for (const skill of SKILLS) {
        for (let i = 0; i < ROUNDS; i++) {
          const [W, H] = SIZES[i % SIZES.length];
          const r = playRound({ scene, skill, seed: 101 + i, W, H, frameMs: FRAMES[i], jitter: i === 4 ? 0.5 : 0, best });
          assert.equal(r.stars, starCount(r.hits), `${skill} ${i}: stars`);
          assert.ok(r.shots >= r.hits + r.misses, `${skill} ${i}: every hit and miss was a throw`);
          if (skill === 'perfect' && W >= 640) {
            assert.ok(r.hits >= 15, `${skill} ${i}: a perfect player earns three stars (${r.hits} hits)`);
          }
        }
      }
      assert.ok(best[scene] > 0, 'the best score was kept across rounds');
    });
  }
});

test('the same seed plays the same round', () => {
  const o = { scene: 'chappal', skill: 'noisy', seed: 9, W: 1000, H: 700, frameMs: 50 };
  assert.deepEqual(playRound(o), playRound(o));
});

test('the invariants catch a broken rule', () => {
  const proj = () => S.proj.find((p) => p.alive);
  const cases = [
    ['points from nowhere', () => (S.score += 7), /the score is \d+; the announcements account for/],
    ['a hit without its strike', () => (S.hits += 1), /hits, \d+ 3D kicks/],
    ['a clock below zero', () => (S.timeLeft = -0.01), /the clock reads -0.01/],
    ['a projectile gone astray', () => proj() && (proj().x = NaN), /at NaN/],
    ['a particle gone astray', () => S.parts.push({ x: Infinity, y: 0 }), /parts: an entry at Infinity/],
    ['a balloon outside a round', () => !S.running && S.balloons.push({ x: 1, y: 1 }), /balloon came up outside a round/],
    ['too many marks', () => S.marks.push(...Array.from({ length: 11 - S.marks.length }, () => ({}))), /11 marks/],
  ];
  for (const [what, harm, msg] of cases) {
    let done = false;
    const meddle = (f) => {
      if (done || f < 40 || (what === 'a projectile gone astray' && !proj())) return;
      if (what === 'a balloon outside a round' && S.running) return;
      harm();
      done = true;
    };
    assert.throws(
      () => playRound({ scene: 'darts', skill: 'noisy', seed: 3, frameMs: 50, meddle }),
      (e) => e instanceof InvariantError && msg.test(e.message),
      what,
    );
  }
});
