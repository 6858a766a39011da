// The README's pictures of a round in progress, taken from the real build: the page served by the
// build's asset server, in headless Chromium at 1280 x 800, on a fake clock with seeded randomness
// so a rerun gives the same pictures.
//   make build && node tools/screenshots.mjs [--only name,name] [--out dir]
// Writes docs/screenshots/<name>.jpg. To add a picture, add an entry to SHOTS.
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, startServer } from '../e2e/lib/index.js';
import { SC_LIST } from '../web/src/core/scenes.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const W = 1280;
const H = 800;

// One entry per picture:
//   name     file name (without .jpg)
//   scene    the scene's id in the scene table
//   use3D    show the 3D backdrop where the scene has one (default false: the 2D backdrop)
//   throws   release points as fractions of the window, thrown one after another
//   gap      frames between throws (default 40)
//   aim      a point (fractions) where the pointer is held down, aiming, for the picture
//   settle   frames after the last throw before the picture (default 20)
const SHOTS = [
  { name: 'archery', scene: 'archery', throws: [[0.6, 0.42], [0.62, 0.44]], gap: 70, aim: [0.5, 0.48], settle: 50 },
  { name: 'penalty', scene: 'football', throws: [[0.42, 0.38], [0.58, 0.4], [0.45, 0.36]], gap: 60, settle: 110 },
  { name: 'holi', scene: 'holi', throws: [[0.62, 0.4], [0.66, 0.44], [0.6, 0.46]], gap: 30, settle: 12 },
  { name: 'snow-3d', scene: 'snow', use3D: true, throws: [[0.6, 0.42], [0.64, 0.4]], gap: 50, settle: 30 },
];

const args = process.argv.slice(2);
const opt = (name) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : undefined;
};
const only = opt('only')?.split(',');
const outDir = resolve(opt('out') || join(root, 'docs/screenshots'));
mkdirSync(outDir, { recursive: true });

// The fake clock runs animation frames on a 16 ms beat: one frame per 16 ms step.
const frames = async (page, n) => {
  for (let i = 0; i < n; i++) await page.clock.runFor(16);
};

const server = await startServer();
try {
  for (const shot of SHOTS) {
    if (only && !only.includes(shot.name)) continue;
    const i = SC_LIST.findIndex((s) => s.id === shot.scene);
    if (i < 0) throw new Error(`${shot.name}: no scene ${shot.scene}`);
    const b = await launch({ webgl: true, viewport: { width: W, height: H }, seed: 21, clock: { time: new Date('2026-03-14T07:00:00Z') } });
    try {
      const { page } = b;
      await b.context.clock.pauseAt(new Date('2026-03-14T07:00:01Z'));
      await b.context.addInitScript((on) => localStorage.setItem('zt_3d', on ? '1' : '0'), Boolean(shot.use3D));
      await b.goto(server.url);
      await frames(page, 5);
      await page.evaluate((k) => document.querySelectorAll('#scenes .scene')[k].click(), i);
      await page.evaluate(() => document.getElementById('ovBtn').click());
      await frames(page, 30);
      const px = ([fx, fy]) => [fx * W, fy * H];
      for (const t of shot.throws || []) {
        const [x, y] = px(t);
        // The press starts on open play field near the release point; only the release counts.
        await page.mouse.move(x - 20, y + 20);
        await page.mouse.down();
        await page.mouse.move(x, y, { steps: 2 });
        await page.mouse.up();
        await frames(page, shot.gap ?? 40);
      }
      if (shot.aim) {
        const [x, y] = px(shot.aim);
        await page.mouse.move(x - 20, y + 20);
        await page.mouse.down();
        await page.mouse.move(x, y, { steps: 2 });
      }
      await frames(page, shot.settle ?? 20);
      const file = join(outDir, `${shot.name}.jpg`);
      await page.screenshot({ path: file, type: 'jpeg', quality: 85, animations: 'disabled' });
      if (shot.aim) await page.mouse.up();
      const errors = b.unexpectedErrors(['vo.js']);
      if (errors.length) throw new Error(`${shot.name}: page errors ${JSON.stringify(errors)}`);
      console.log(`wrote ${file}`);
    } finally {
      await b.close();
    }
  }
} finally {
  await server.close();
}
