import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S, newProjectile } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import { setScene } from '../src/core/layout.js';
import { seedRandom } from '../src/core/random.js';
import { LINES } from '../src/core/phrases.js';
import {
  updateProjectiles,
  updateTarget,
  metric,
  scoreFor,
  tryHit,
  onHit,
  missed,
  relocate,
  bounceOffGoal,
  milestoneCrossed,
} from '../src/core/hits.js';
import { BUBBLE_ROOM } from '../src/core/layers.js';
import { halfHeight } from '../src/core/face.js';

const near = (a, b, msg, eps = 1e-9) => assert.ok(Math.abs(a - b) < eps, `${msg}: ${a} != ${b}`);

function scene(id, W = 1280, H = 800) {
  S.W = W;
  S.H = H;
  S.T = 0;
  S.lang = 'en';
  setScene(SC_LIST.findIndex((s) => s.id === id));
  S.running = true;
  S.misses = 0;
  S.shakeAmt = 0;
}

const shot = (o) => newProjectile({ kind: S.sc.kind, ...o });

// Flies the projectiles with the target standing still until none is left (or frames run out).
function fly(frames = 400) {
  for (let i = 0; i < frames && S.proj.length; i++) updateProjectiles(1);
}

beforeEach(() => seedRandom(7));

describe('contact metric and points', () => {
  test('circle and rect zones at their boundaries', () => {
    scene('archery');
    const circle = [
      [0, 50, 'DEAD CENTER', 1.6],
      [0.1399, 50, 'DEAD CENTER', 1.6],
      [0.14, 30, null, 1],
      [0.3199, 30, null, 1],
      [0.32, 20, null, 1],
      [0.5999, 20, null, 1],
      [0.6, 10, null, 1],
      [1, 10, null, 1],
    ];
    for (const [m, base, label, str] of circle) assert.deepEqual(scoreFor(m), { base, label, str }, `circle m=${m}`);

    scene('darts');
    assert.equal(scoreFor(0.05).label, 'BULLSEYE');

    scene('knives');
    const rect = [
      [0, 40, 'CENTER'],
      [0.2999, 40, 'CENTER'],
      [0.3, 25, null],
      [0.5999, 25, null],
      [0.6, 15, null],
      [1, 15, null],
    ];
    for (const [m, base, label] of rect) assert.deepEqual(scoreFor(m), { base, label, str: 0.8 }, `rect m=${m}`);
  });

  test('metric: radius-scaled distance for circles, the larger axis ratio for rects', () => {
    scene('archery');
    Object.assign(S.tg, { x: 500, y: 300, r: 80, rot: 1 });
    near(metric({ x: 548, y: 364 }), 1, 'circle edge (3-4-5)');
    near(metric({ x: 500, y: 300 }), 0, 'centre');

    scene('knives');
    Object.assign(S.tg, { x: 500, y: 300, w: 100, h: 200, rot: 0.5 });
    near(metric({ x: 550, y: 300 }), 1, 'side edge');
    near(metric({ x: 520, y: 390 }), 0.9, 'y ratio dominates');
    // A corner is inside: the rect's own shape, not a circle through its corners.
    near(metric({ x: 549, y: 399 }), 0.99, 'near corner');
  });
});

describe('best-contact striking', () => {
  test('an off-centre pass is scored where the path came closest, one frame after that point', () => {
    scene('archery');
    const tg = S.tg;
    // A straight, level flight (no gravity, drag or wind) passing half a radius above the centre.
    S.sc = { ...S.sc, grav: 0, drag: 1, wind: false };
    const p = shot({ x: tg.x - 3 * tg.r, y: tg.y - 0.5 * tg.r, vx: 7, vy: 0 });
    S.proj.push(p);
    const seen = [];
    for (let i = 0; i < 200 && p.alive; i++) {
      updateProjectiles(1);
      seen.push({ x: p.x, y: p.y, m: metric(p), alive: p.alive });
    }
    assert.equal(S.hits, 1);
    const strikeFrame = seen.findIndex((s) => !s.alive);
    const inside = seen.slice(0, strikeFrame).filter((s) => s.m <= 1);
    const best = inside.reduce((a, b) => (b.m < a.m ? b : a));
    assert.equal(seen[strikeFrame - 1].m, best.m, 'struck the frame after the closest approach');
    // Stuck where the best contact was, and paid by its metric, not by the edge it entered at.
    const st = S.stuck.at(-1);
    near(st.lx, best.x - tg.x, 'stuck x');
    near(st.ly, -0.5 * tg.r, 'stuck y');
    assert.equal(S.score, 20);
    assert.equal(scoreFor(inside[0].m).base, 10, 'the first touch would have paid only 10');
  });

  test('a single frame inside the target is scored at that contact when it leaves', () => {
    scene('darts');
    const tg = S.tg;
    // Fast and high: one step lands just inside near the top edge, the next is outside again.
    const p = shot({ x: tg.x - 120, y: tg.y - 0.95 * tg.r, vx: 100, vy: 0 });
    S.proj.push(p);
    updateProjectiles(1);
    assert.ok(p.best && p.alive, 'inside: remembered, flying on');
    const at = { ...p.best };
    updateProjectiles(1);
    assert.ok(metric(p.trail.at(-1)) > 1, 'the second step left the target');
    assert.equal(p.alive, false);
    assert.equal(S.hits, 1);
    assert.deepEqual([p.x, p.y], [at.x, at.y], 'moved back to the contact');
    assert.equal(S.score, scoreFor(at.m).base);
  });

  test('a contact no closer than the best so far strikes at once', () => {
    scene('knives');
    const tg = S.tg;
    // Level flight through the top band of the board: once |dx| is the smaller ratio the metric
    // stays at 0.8, so the second frame at 0.8 is "no longer getting closer".
    S.sc = { ...S.sc, grav: 0, drag: 1 };
    const p = shot({ x: tg.x - tg.w, y: tg.y - 0.4 * tg.h, vx: 6, vy: 0 });
    S.proj.push(p);
    const ms = [];
    for (let i = 0; i < 100 && p.alive; i++) {
      updateProjectiles(1);
      ms.push(metric(p.trail.at(-1)));
    }
    assert.equal(S.hits, 1);
    near(ms.at(-1), 0.8, 'struck on the first repeat of the flat metric');
    near(ms.at(-2), 0.8, 'after the first frame at 0.8');
    assert.ok(ms.at(-3) > 0.8);
  });

  test('a football strikes the keeper at first touch', () => {
    scene('football');
    const tg = S.tg;
    // From below the keeper, in the lower half of the goal mouth (no goal there).
    const p = shot({ x: tg.x, y: tg.y + tg.r + 2 });
    assert.equal(tryHit(p), false);
    p.y -= 4;
    assert.equal(tryHit(p), true);
    assert.equal(p.alive, false);
    assert.equal(S.score, 10, 'edge contact pays the outer ring, no waiting for a closer point');
    // Exactly on the rim still counts as the target's area.
    Object.assign(tg, { x: 640, y: 500, r: 50 });
    assert.equal(tryHit(shot({ x: 640, y: 550 })), true);
    assert.equal(S.score, 10 + 11, 'outer ring again, second in a row');
  });
});

describe('goal frame', () => {
  test('posts push the ball inward at half speed; the crossbar sends a falling ball up', () => {
    const G = { x: 100, y: 100, w: 400, h: 200 };
    const cases = [
      // [name, before, after]
      ['left post from outside', { x: 97, y: 200, vx: 6, vy: 1 }, { x: 105, y: 200, vx: 3, vy: 1 }],
      ['left post from inside', { x: 103, y: 200, vx: -6, vy: 1 }, { x: 105, y: 200, vx: 3, vy: 1 }],
      ['right post', { x: 502, y: 150, vx: -8, vy: 0 }, { x: 495, y: 150, vx: -4, vy: 0 }],
      ['crossbar from above', { x: 300, y: 97, vx: 1, vy: 4 }, { x: 300, y: 105, vx: 1, vy: -2 }],
      ['crossbar while rising', { x: 300, y: 103, vx: 1, vy: -4 }, { x: 300, y: 103, vx: 1, vy: -4 }],
      ['post above the frame', { x: 100, y: 100, vx: 6, vy: 1 }, { x: 100, y: 100, vx: 6, vy: 1 }],
      ['left post, 5 px out', { x: 95, y: 200, vx: 6, vy: 0 }, { x: 105, y: 200, vx: 3, vy: 0 }],
      ['left post, beyond 5 px', { x: 94.9, y: 200, vx: 6, vy: 0 }, { x: 94.9, y: 200, vx: 6, vy: 0 }],
      ['crossbar, 5 px above', { x: 300, y: 95, vx: 0, vy: 4 }, { x: 300, y: 105, vx: 0, vy: -2 }],
      ['crossbar, beyond 5 px', { x: 300, y: 94.9, vx: 0, vy: 4 }, { x: 300, y: 94.9, vx: 0, vy: 4 }],
      ['crossbar at the post', { x: 100, y: 98, vx: 0, vy: 4 }, { x: 100, y: 98, vx: 0, vy: 4 }],
      ['open mouth', { x: 300, y: 200, vx: 3, vy: -3 }, { x: 300, y: 200, vx: 3, vy: -3 }],
    ];
    for (const [name, before, after] of cases) {
      const p = { ...before };
      bounceOffGoal(p, G);
      assert.deepEqual(p, after, name);
    }
  });

  test('a goal needs the upper half of the mouth and keeps flying below it', () => {
    scene('football');
    const G = S.G;
    S.tg.x = -1000; // keeper out of the way
    const low = shot({ x: G.x + 0.3 * G.w, y: G.y + 0.7 * G.h });
    assert.equal(tryHit(low), false);
    assert.ok(low.alive);
    assert.equal(S.score, 0);

    const high = shot({ x: G.x + 0.3 * G.w, y: G.y + 0.4 * G.h });
    S.combo = 4;
    S.netW = 0;
    S.shakeAmt = 8;
    assert.equal(tryHit(high), true);
    assert.equal(S.shakeAmt, 3, 'a goal sets the shake, whatever it was');
    assert.equal(high.alive, false);
    assert.equal(S.netW, 1);
    assert.deepEqual([S.score, S.hits, S.combo, S.comboT], [5, 1, 5, 3.2], 'five points, no multiplier');
    assert.equal(S.banner.text, 'GOAL!');
    assert.equal(S.level, 1, 'a goal makes no level check');
  });

  test('the goal counts only strictly inside the upper half of the mouth', () => {
    scene('football');
    const G = S.G;
    S.tg.x = -1000;
    const mid = G.y + 0.5 * G.h;
    const cases = [
      // [name, x, y, goal]
      ['just inside the top left', G.x + 0.5, G.y + 0.5, true],
      ['on the left post', G.x, G.y + 10, false],
      ['on the right post', G.x + G.w, G.y + 10, false],
      ['on the crossbar', G.x + 50, G.y, false],
      ['just above the middle', G.x + 50, mid - 0.5, true],
      ['at the middle', G.x + 50, mid, false],
    ];
    for (const [name, x, y, goal] of cases) {
      assert.equal(tryHit(shot({ x, y })), goal, name);
    }
  });

  test('a ball dropping onto the crossbar is a goal in the same frame', () => {
    scene('football');
    const G = S.G;
    S.tg.x = -1000;
    const p = shot({ x: G.x + 0.2 * G.w, y: G.y - 3, vx: 0, vy: 2 });
    S.proj.push(p);
    updateProjectiles(1);
    assert.equal(p.alive, false);
    assert.equal(S.score, 5);
  });
});

describe('a scored strike', () => {
  test('the combo multiplier grows by 0.1 per hit up to 1.9', () => {
    scene('archery');
    const pts = [];
    for (let i = 0; i < 12; i++) {
      const before = S.score;
      onHit(shot({ x: 600, y: 300 }), 10, null, 1);
      pts.push(S.score - before);
    }
    assert.deepEqual(pts, [10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19, 19]);
    // Rounding: 25 x 1.1 = 27.5 rounds up.
    scene('knives');
    onHit(shot({ x: 600, y: 300 }), 25, null, 0.8);
    onHit(shot({ x: 600, y: 300 }), 25, null, 0.8);
    assert.equal(S.score, 25 + 28);
  });

  test('milestones: the first threshold reached or passed by this hit', () => {
    const cases = [
      [90, 99, null],
      [90, 100, 100],
      [100, 120, null],
      [240, 260, 250],
      [80, 260, 100],
      [990, 1010, 1000],
      [1000, 2000, null],
    ];
    for (const [b, a, want] of cases) assert.equal(milestoneCrossed(b, a), want, `${b} -> ${a}`);
  });

  test('one headline: label, then milestone, then streak, then maybe a phrase', () => {
    const p = () => shot({ x: 600, y: 300 });
    scene('archery');
    S.score = 90;
    S.combo = 2; // this hit makes 3: a streak too
    onHit(p(), 50, 'DEAD CENTER', 1.6);
    assert.equal(S.banner.text, 'DEAD CENTER', 'label beats milestone and streak');
    assert.ok(LINES.en.big.includes(S.pops[1].text));
    near(S.pops[1].y, 300 - 42, 'phrase above the hit');
    assert.deepEqual(S.pops[0], { x: 600, y: 290, text: '+60', t: 0, big: true });

    scene('archery');
    S.score = 95;
    S.combo = 2;
    onHit(p(), 10, null, 1);
    assert.equal(S.banner.text, 'Milestone 100!', 'milestone beats streak');

    scene('archery');
    S.combo = 5;
    onHit(p(), 10, null, 1);
    assert.match(S.banner.text, /^.+ 6 in a row$/);
    assert.ok(LINES.en.streak.some((s) => S.banner.text.startsWith(s)));
  });

  test('a bullseye slows time and shakes harder; rect targets never slow time', () => {
    scene('darts');
    onHit(shot({ x: 600, y: 300, vx: 3 }), 50, 'BULLSEYE', 1.6);
    assert.equal(S.slowT, 0.55);
    near(S.shakeAmt, 6.4, 'shake');
    assert.equal(S.face.dizzy, 1.8);
    near(S.tg.rv, 0.064, 'wobble with the shot');

    scene('tomato');
    S.shakeAmt = 5;
    onHit(shot({ x: 600, y: 300, vx: -3 }), 40, 'CENTER', 0.8);
    assert.equal(S.slowT, 0);
    assert.equal(S.shakeAmt, 5, 'a weaker hit keeps a stronger shake');
    near(S.tg.rv, -0.032, 'wobble against a leftward shot');

    scene('rocks');
    onHit(shot({ x: 600, y: 300, vx: 0 }), 10, null, 1);
    near(S.tg.rv, -0.08, 'the gong swings twice as hard; vx 0 counts as leftward');
  });

  test('level-ups every six hits; a labelled strike keeps its banner', () => {
    scene('archery');
    S.hits = 5;
    S.combo = 0;
    onHit(shot({ x: 600, y: 300 }), 50, 'DEAD CENTER', 1.6);
    assert.equal(S.level, 2);
    assert.equal(S.banner.text, 'DEAD CENTER');

    scene('archery');
    S.hits = 11;
    S.level = 2;
    S.combo = 5; // the sixth in a row: streak banner, then replaced by the level banner
    onHit(shot({ x: 600, y: 300 }), 10, null, 1);
    assert.equal(S.level, 3);
    assert.equal(S.banner.text, 'Level 3 · it moves!');

    onHit(shot({ x: 600, y: 300 }), 10, null, 1);
    assert.equal(S.level, 3, 'no level change at 13 hits');
  });

  test('a chappal strike throws back a spent chappal that never scores or misses', () => {
    scene('chappal');
    const tg = S.tg;
    S.combo = 2;
    S.proj.push(shot({ x: tg.x - tg.w, y: tg.y, vx: 12, vy: 0 }));
    for (let i = 0; i < 40 && S.hits === 0; i++) updateProjectiles(1);
    assert.equal(S.hits, 1);
    assert.equal(S.proj.length, 1);
    const back = S.proj[0];
    assert.equal(back.spent, true);
    assert.ok(back.vx < 0 && back.vy < 0, 'thrown back and up');

    const after = { score: S.score, hits: S.hits, combo: S.combo, misses: S.misses };
    S.tg.x = back.x; // even flying through the target's centre it cannot strike
    S.tg.y = back.y;
    fly();
    assert.equal(S.proj.length, 0, 'it fell, bounced and died');
    assert.deepEqual({ score: S.score, hits: S.hits, combo: S.combo, misses: S.misses }, after);
    assert.equal(S.grounded.length, 0);
  });

  test('stuck items keep 24, marks 10, floor debris 12, puddles without a cap', () => {
    scene('darts');
    for (let i = 0; i < 30; i++) onHit(shot({ x: 600 + i, y: 300, rot: i }), 10, null, 1);
    assert.equal(S.stuck.length, 24);
    assert.equal(S.marks.length, 0);
    const tgRot = S.tg.rot;
    near(S.stuck[0].rot, 6 - tgRot, 'the six oldest dropped');
    // Stored in the target's frame: offset from its centre, angle less its own tilt.
    S.tg.rot = 0.25;
    const { x, y } = S.tg;
    onHit(shot({ x: x - 12, y: y + 9, rot: 1 }), 10, null, 1);
    const st = S.stuck.at(-1);
    assert.deepEqual([st.lx, st.ly, st.wob], [-12, 9, 1]);
    near(st.rot, 0.75, 'angle relative to the target');

    scene('snow');
    for (let i = 0; i < 13; i++) onHit(shot({ x: 600 + i, y: 300 }), 15, null, 0.8);
    assert.equal(S.marks.length, 10);
    assert.equal(S.stuck.length, 0);
    assert.ok(S.marks.every((m) => m.type === 'splat' && m.drip === 0));
    assert.ok(S.marks.every((m) => m.rot >= -0.7 && m.rot < 0.7 && m.s >= 0.85 && m.s < 1.15 && m.seed >= 0 && m.seed < 9));

    scene('knives');
    const fy = 0.94 * S.H;
    for (let i = 0; i < 15; i++) S.proj.push(shot({ x: 50 + i, y: fy - 1, vy: 5 }));
    updateProjectiles(1);
    assert.equal(S.grounded.length, 12);
    assert.equal(S.grounded[0].x, 53, 'oldest three dropped');
    assert.ok(S.grounded.every((d) => d.y === fy && d.kind === 'knife'));
    assert.equal(S.misses, 15);
    const rising = shot({ x: 300, y: fy + 20, vy: -6 });
    S.proj.push(rising);
    updateProjectiles(1);
    assert.ok(rising.alive, 'below the floor but rising: not landed');

    scene('tomato');
    const gy = 0.96 * S.H;
    for (let i = 0; i < 15; i++) S.proj.push(shot({ x: 50 + i, y: gy - 1, vy: 5 }));
    updateProjectiles(1);
    assert.equal(S.grounded.length, 15);
    assert.ok(S.grounded.every((d) => d.kind === 'puddle' && d.col === '#c8261f' && d.y === gy));
  });

  test('each marking scene leaves its own mark where it was hit; only Holi marks keep a colour', () => {
    const cases = [
      ['snow', 'splat'],
      ['holi', 'holi'],
      ['tomato', 'tomato'],
      ['chappal', 'chappal'],
      ['eggs', 'egg'],
      ['football', 'bandage'],
      ['rocks', 'bandage'],
    ];
    for (const [id, type] of cases) {
      scene(id);
      const { x, y } = S.tg;
      const col = id === 'holi' ? '#2f7bff' : null;
      onHit(shot({ x: x + 7, y: y - 5, col }), 10, null, 1);
      const m = S.marks[0];
      assert.deepEqual([m.type, m.col, m.drip, m.lx, m.ly], [type, col, 0, 7, -5], id);
    }
  });

  test('a run of four turns even a plain hit dizzy', () => {
    for (const [comboBefore, dizzy] of [
      [2, 0],
      [3, 1.8],
    ]) {
      scene('archery');
      S.combo = comboBefore;
      onHit(shot({ x: 600, y: 300 }), 10, null, 1);
      assert.equal(S.face.dizzy, dizzy, `hit number ${comboBefore + 1} in a row`);
    }
  });
});

describe('landings and misses', () => {
  test('turning: tumbling by the scene spin, rolling in football, else along the flight', () => {
    const cases = [
      // [scene, vx, expected rot after one step from rot 1, expected spin from 0]
      ['chappal', 3, 1 + 0.32, 0.3],
      ['chappal', -3, 1 - 0.32, 0.3],
      ['eggs', 0, 1 + 0.14, 0.3],
      ['football', 3, 1, 0.3 + 0.05 * 3 * 0.998],
      ['darts', 3, null, 0.3],
    ];
    for (const [id, vx, rot, spin] of cases) {
      scene(id);
      S.tg.x = -5000;
      const p = shot({ x: 300, y: 100, vx, vy: -2, rot: 1 });
      S.proj.push(p);
      updateProjectiles(1);
      near(p.rot, rot ?? Math.atan2(p.vy, p.vx), `${id} vx=${vx} rot`);
      near(p.spin, spin, `${id} vx=${vx} spin`);
      assert.equal(p.trail.length, 1);
    }
  });

  test('the trail keeps the last 18 positions, newest last', () => {
    scene('darts');
    S.tg.x = -5000;
    const p = shot({ x: 300, y: 400, vx: 2, vy: -3 });
    S.proj.push(p);
    const seen = [];
    for (let i = 0; i < 25; i++) {
      updateProjectiles(1);
      seen.push({ x: p.x, y: p.y });
    }
    assert.deepEqual(p.trail, seen.slice(-18));
  });

  test('a Holi balloon splashes a puddle of its own colour', () => {
    scene('holi');
    S.proj.push(shot({ x: 300, y: 0.92 * S.H - 1, vy: 5, col: '#18c964' }));
    updateProjectiles(1);
    assert.deepEqual(S.grounded, [{ kind: 'puddle', col: '#18c964', x: 300, y: 0.92 * S.H, rot: 0, life: 1 }]);
  });

  test('ground: egg puddles keep the shell colour, bouncing scenes bounce until the third touch', () => {
    scene('eggs');
    S.proj.push(shot({ x: 300, y: 0.96 * S.H - 1, vy: 5, brown: true }));
    updateProjectiles(1);
    assert.deepEqual(S.grounded, [{ kind: 'eggpuddle', brown: true, x: 300, y: 0.96 * S.H, rot: 0, life: 1 }]);
    assert.equal(S.misses, 1);

    scene('football');
    S.tg.x = -1000;
    const gy = 0.92 * S.H;
    const p = shot({ x: 100, y: gy - 1, vx: 0, vy: 30 });
    S.proj.push(p);
    const touches = [];
    for (let i = 0; i < 600 && p.alive; i++) {
      const b = p.bounces;
      updateProjectiles(1);
      if (p.bounces > b || !p.alive) touches.push({ vy: p.vy, alive: p.alive, bounces: p.bounces });
    }
    assert.equal(touches.length, 3);
    near(touches[0].vy, -0.45 * (30 * 0.998 + 0.2), 'first bounce at 0.45');
    assert.deepEqual(touches.map((t) => t.alive), [true, true, false]);
    assert.equal(S.misses, 1, 'one miss at the end, none per bounce');
  });

  test('a weak bounce is the last one', () => {
    scene('chappal');
    const gy = 0.92 * S.H;
    const p = shot({ x: 300, y: gy - 0.1, vx: 2, vy: 2.4 });
    S.proj.push(p);
    updateProjectiles(1); // |vy| after the bounce = 0.45 * ~2.57 < 1.2
    assert.equal(p.alive, false);
    assert.equal(p.bounces, 1);
    near(p.vx, 2 * 0.998 * 0.85, 'sideways speed kept at 0.85');
    assert.equal(S.misses, 1);
  });

  test('with no floor or ground a dart is a miss only off screen', () => {
    scene('darts');
    S.tg.x = -5000;
    const cases = [
      [{ x: 100, y: S.H + 119 }, true],
      [{ x: 100, y: S.H + 121 }, false],
      [{ x: -79, y: 300 }, true],
      [{ x: -81, y: 300 }, false],
      [{ x: S.W + 81, y: 300 }, false],
      [{ x: 100, y: -499 }, true],
      [{ x: 100, y: -501 }, false],
    ];
    for (const [pos, alive] of cases) {
      S.proj.length = 0;
      // Placed so that one step (drag and gravity applied to a zero speed) lands where wanted.
      const p = shot({ x: pos.x, y: pos.y - 0.05, vx: 0, vy: 0 });
      S.proj.push(p);
      updateProjectiles(1);
      assert.equal(p.alive, alive, JSON.stringify(pos));
    }
  });

  test('a miss breaks the combo, and every third miss consoles', () => {
    scene('archery');
    S.combo = 4;
    S.comboT = 2;
    missed(shot({}));
    assert.deepEqual([S.combo, S.comboT, S.misses], [0, 0, 1]);
    assert.deepEqual(S.pops[0], { x: 640, y: 0.34 * 800, text: 'Combo broken', t: 0, big: false });

    S.pops.length = 0;
    S.combo = 1;
    missed(shot({}));
    assert.equal(S.pops.length, 0, 'a single hit is no combo to break');
    S.combo = 2;
    missed(shot({}));
    assert.equal(S.pops[0].text, 'Combo broken', 'two in a row is a combo');
    assert.ok(LINES.en.miss.includes(S.pops[1].text), 'the third miss consoles');
    assert.equal(S.pops[1].y, 0.3 * 800);

    S.misses = 0;
    missed(shot({ spent: true }));
    assert.equal(S.misses, 0);
  });

  test('a projectile appended during the pass is stepped in the same pass', () => {
    scene('chappal');
    const tg = S.tg;
    // Inside the target and already past its closest point: commits this frame and throws one back.
    const p = shot({ x: tg.x + 0.1 * tg.w, y: tg.y, vx: 5, vy: 0, best: { m: 0, x: tg.x, y: tg.y, rot: 0 } });
    S.proj.push(p);
    updateProjectiles(1);
    const back = S.proj[0];
    assert.equal(back.trail.length, 1, 'the rebound took its first step already');
  });
});

describe('target motion', () => {
  test('relocate clamps the home, favouring the lower bound when the bounds cross', () => {
    const cases = [
      // [scene, W, bx before, lowest and highest bx after]
      ['archery', 1280, 1400, [1280 - 0.085 * 800 - 20, 1280 - 0.085 * 800 - 20]],
      ['archery', 1280, 0, [640, 640]],
      ['darts', 1280, 0, [384, 384]],
      ['tomato', 1280, 2000, [1280 - 105 - 20, 1280 - 105 - 20]],
      ['archery', 1280, 900, [900 - 128, 900 + 128]],
    ];
    for (const [id, W, bx, [lo, hi]] of cases) {
      scene(id, W, 800);
      S.tg.bx = bx;
      S.tg.by = 10;
      relocate();
      assert.ok(S.tg.bx >= lo - 1e-9 && S.tg.bx <= hi + 1e-9, `${id} W=${W} bx=${S.tg.bx}`);
      // Never so high that the bubble above the target leaves the window.
      assert.equal(S.tg.by, Math.max(0.25 * 800, BUBBLE_ROOM + halfHeight(S.tg)));
      S.tg.by = 700;
      relocate();
      assert.equal(S.tg.by, 0.56 * 800);
    }
    // Lower bound above the upper one: a wide rect on a narrow window.
    scene('knives', 200, 800);
    S.tg.w = 300;
    S.tg.bx = 50;
    relocate();
    assert.equal(S.tg.bx, 100);

    scene('football');
    const { bx, by } = S.tg;
    relocate();
    assert.deepEqual([S.tg.bx, S.tg.by], [bx, by], 'the keeper keeps its place');
  });

  test('sway grows with the level up to 0.15 W and only during a round', () => {
    scene('archery');
    S.level = 9;
    updateTarget(1);
    near(S.tg.mv, 0.02 * 5 * 1280 * 0.03, 'eases 2 % of the way per frame');
    for (let i = 0; i < 2000; i++) updateTarget(1);
    near(S.tg.mv, 5 * 1280 * 0.03, 'widest sway', 1e-6);
    S.T = Math.PI / 2 / (0.018 + 0.004 * 9); // the sway quickens with the level
    updateTarget(0);
    near(S.tg.x, S.tg.bx + S.tg.mv, 'at the crest of the sway', 1e-6);

    scene('darts');
    S.level = 3;
    for (let i = 0; i < 2000; i++) updateTarget(1);
    near(S.tg.mv, 2 * 1280 * 0.012, 'darts sway', 1e-6);
    S.running = false;
    for (let i = 0; i < 2000; i++) updateTarget(1);
    near(S.tg.mv, 0, 'no sway outside a round', 1e-6);
  });

  test('the target stays inside the window however it sways', () => {
    scene('snow', 700, 800);
    S.level = 6;
    S.tg.mv = 10000;
    for (let i = 0; i < 300; i++) {
      S.T = i * 7;
      updateTarget(0);
      assert.ok(S.tg.x >= S.tg.w / 2 + 10 - 1e-9 && S.tg.x <= 700 - S.tg.w / 2 - 10 + 1e-9);
    }
  });

  test('drips grow to their scaled caps; reactions decay; stuck items stop quivering', () => {
    scene('tomato');
    S.marks.push({ type: 'tomato', drip: 0 }, { type: 'egg', drip: 0 }, { type: 'splat', drip: 0 });
    S.stuck.push({ wob: 1 });
    Object.assign(S.tg, { flash: 1, sq: 1, shake: 1 });
    updateTarget(2);
    near(S.marks[0].drip, 0.18, 'tomato drip rate');
    near(S.marks[1].drip, 0.12, 'egg drip rate');
    near(S.tg.flash, 0.88 ** 2, 'flash');
    near(S.tg.sq, 0.9 ** 2, 'squash');
    near(S.tg.shake, 0.85 ** 2, 'shake');
    near(S.stuck[0].wob, 0.94 ** 2, 'wobble');
    for (let i = 0; i < 2000; i++) updateTarget(1);
    const k = Math.min(1.4, Math.max(0.55, S.tg.w / 2 / 60));
    near(S.marks[0].drip, 34 * k, 'tomato cap');
    near(S.marks[1].drip, 40 * k, 'egg cap');
    assert.equal(S.marks[2].drip, 0, 'splats do not drip');
  });

  test('the target bobs gently, less in the quarry', () => {
    const cases = [
      // [scene, T, expected y - by]
      ['rocks', Math.PI / 2 / 0.04, 2],
      ['snow', Math.PI / 2 / 0.03, 5],
    ];
    for (const [id, T, dy] of cases) {
      scene(id);
      S.T = T;
      updateTarget(1);
      near(S.tg.y - S.tg.by, dy, id);
    }
  });

  test('the keeper swings at all times; the spring wobble settles', () => {
    scene('football');
    S.running = false;
    S.T = Math.PI / 2 / 0.02;
    updateTarget(1);
    near(S.tg.x, S.tg.bx + S.tg.amp, 'full swing');
    Object.assign(S.tg, { rot: 0.1, rv: 0.02 });
    updateTarget(1);
    near(S.tg.rv, 0.02 + (-0.18 * 0.1 - 0.12 * 0.02), 'spring pull and damping');
    near(S.tg.rot, 0.1 + S.tg.rv, 'turned by the new speed');
    S.tg.rv = 0.1;
    for (let i = 0; i < 600; i++) updateTarget(1);
    assert.ok(Math.abs(S.tg.rot) < 1e-3 && Math.abs(S.tg.rv) < 1e-3);
  });
});
