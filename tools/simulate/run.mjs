// make simulate: plays seeded rounds of every scene by every skill of scripted player and prints,
// per scene and skill, the distribution of the score on the result card and the share of rounds
// reaching each star, as a Markdown table.
//
//   node tools/simulate/run.mjs [--rounds N] [--size WxH] [--fps F]
//
// Rounds are seeded 1 ... N, so the table is the same on every run. Scenes play in parallel, one
// worker thread each. Any broken invariant stops the run with its message.
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { playRound, SCENES, SKILLS } from './player.js';
import { SC_LIST } from '../../web/src/core/scenes.js';

function options(argv) {
  const o = { rounds: 100, W: 1280, H: 800, fps: 60 };
  for (let i = 0; i < argv.length; i += 2) {
    const [k, v] = [argv[i], argv[i + 1]];
    if (k === '--rounds') o.rounds = Number(v);
    else if (k === '--size') [o.W, o.H] = v.split('x').map(Number);
    else if (k === '--fps') o.fps = Number(v);
    else throw new Error(`unknown option ${k} (--rounds N, --size WxH, --fps F)`);
  }
  if (!(o.rounds >= 1 && o.W >= 0 && o.H >= 0 && o.fps > 0)) throw new Error('bad options');
  return o;
}

/** The value at share q (0 ... 1) of the sorted list, by nearest rank. */
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
const pct = (n, of) => `${Math.round((100 * n) / of)} %`;

/** One row per skill of `scene`: score median, 10th and 90th percentile, shares of 1, 2, 3 stars. */
function playScene(scene, o) {
  const rows = [];
  for (const skill of SKILLS) {
    const best = {};
    const scores = [];
    const stars = [0, 0, 0, 0];
    for (let seed = 1; seed <= o.rounds; seed++) {
      const r = playRound({ scene, skill, seed, W: o.W, H: o.H, frameMs: 1000 / o.fps, best });
      scores.push(r.score);
      stars[r.stars] += 1;
    }
    scores.sort((a, b) => a - b);
    const atLeast = (n) => stars.slice(n).reduce((a, b) => a + b, 0);
    rows.push({
      scene,
      skill,
      median: quantile(scores, 0.5),
      p10: quantile(scores, 0.1),
      p90: quantile(scores, 0.9),
      one: pct(atLeast(1), o.rounds),
      two: pct(atLeast(2), o.rounds),
      three: pct(atLeast(3), o.rounds),
    });
  }
  return rows;
}

if (!isMainThread) {
  parentPort.postMessage(playScene(workerData.scene, workerData.o));
} else {
  const o = options(process.argv.slice(2));
  const t0 = performance.now();
  const results = await Promise.all(
    SCENES.map(
      (scene) =>
        new Promise((done, fail) => {
          const w = new Worker(new URL(import.meta.url), { workerData: { scene, o } });
          w.once('message', done);
          w.once('error', fail);
        }),
    ),
  );
  const name = Object.fromEntries(SC_LIST.map((s) => [s.id, s.name]));
  const lines = [
    `${o.rounds} seeded rounds per scene and player, ${o.W} x ${o.H}, ${o.fps} frames a second: the score`,
    'on the result card, and the share of rounds reaching one, two and three stars (1, 8 and 15 hits).',
    '',
    '| Scene | Player | Median | 10th pct | 90th pct | ★ | ★★ | ★★★ |',
    '|---|---|--:|--:|--:|--:|--:|--:|',
  ];
  for (const rows of results) {
    for (const r of rows) {
      const cells = [r.skill === SKILLS[0] ? name[r.scene] : '', r.skill, r.median, r.p10, r.p90, r.one, r.two, r.three];
      lines.push(`| ${cells.join(' | ')} |`);
    }
  }
  console.log(lines.join('\n'));
  console.error(`${SCENES.length * SKILLS.length * o.rounds} rounds in ${((performance.now() - t0) / 1000).toFixed(1)} s`);
}
