// Launches Debian's Chromium through playwright-core with a fresh profile, and gathers the
// page's errors so tests can assert there are none.
import { chromium } from 'playwright-core';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

/** Chromium's path: $CHROMIUM, else the first chromium (or chromium-browser) on PATH. */
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
      const p = join(dir || '.', name);
      try { accessSync(p, constants.X_OK); return p; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (Debian package "chromium")');
}

// Math.random replaced by mulberry32(seed); runs before any page script.
function seedMathRandom(seed) {
  let a = seed >>> 0;
  Math.random = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pathOf = (url) => { try { return new URL(url).pathname; } catch { return ''; } };

/**
 * Opens a headless Chromium with a fresh, throw-away profile.
 *   viewport           { width, height }, default 1280 x 800
 *   javaScriptEnabled  false loads the markup without running any page script (evaluate still works)
 *   seed               number: Math.random becomes a seeded mulberry32 in every page
 *   clock              true or { time }: fake timers, Date, performance.now and requestAnimationFrame,
 *                      installed before any page loads; drive them with page.clock.runFor(ms).
 *                      true: paused from the start; { time }: runs with real time until the test
 *                      pauses it (page.clock.pauseAt)
 *   webgl              true: WebGL available (software), so the 3D backdrops run; default false:
 *                      no WebGL, the game draws its 2D backdrops
 *   args               extra Chromium switches
 *   ...rest            any other launchPersistentContext option (deviceScaleFactor, hasTouch, ...)
 * Resolves to { context, page, errors, unexpectedErrors(allowMissing), goto(url), frames(n), close() }.
 * errors collects, live, { type: 'console' | 'pageerror', text, url } for console errors and
 * uncaught exceptions of every page of the context.
 */
export async function launch({ viewport = { width: 1280, height: 800 }, seed, clock, webgl = false, args = [], ...rest } = {}) {
  const asRoot = process.getuid?.() === 0;
  const profile = mkdtempSync(join(tmpdir(), 'moodhurl-e2e-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(),
      headless: true,
      chromiumSandbox: !asRoot,
      viewport,
      args: [
        ...(asRoot ? ['--no-sandbox'] : []),
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        // Audio may start without a click first, as the Linux host allows: the page makes its
        // audio context at start-up, which a browser waiting for a gesture refuses with a warning.
        '--autoplay-policy=no-user-gesture-required',
        // Software WebGL makes every frame of a 3D backdrop cost tens of milliseconds here; a test
        // of anything else plays the game as a browser without WebGL does, on the 2D backdrops.
        ...(webgl ? [] : ['--disable-3d-apis']),
        ...args,
      ],
      ...rest,
    });
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }

  const errors = [];
  context.on('console', (msg) => {
    if (msg.type() === 'error') errors.push({ type: 'console', text: msg.text(), url: msg.location()?.url || '' });
  });
  context.on('weberror', (err) => {
    const e = err.error();
    errors.push({ type: 'pageerror', text: `${e.name}: ${e.message}`, url: '' });
  });

  if (seed !== undefined) await context.addInitScript(seedMathRandom, seed);
  // The scene card rests on a still frame after a few seconds without input; tests step their
  // frames without any, so the page is told to stay awake (the resting card's own test lifts it).
  await context.addInitScript(() => {
    window.MH_AWAKE = true;
  });
  if (clock === true) {
    // Installed, the fake clock would still follow real time until paused, and frames would fire
    // between a test's steps as fast as the machine allows. Paused at its start, it moves only
    // when the test runs it. (With a start time given, the test pauses it where it wants.)
    await context.clock.install();
    await context.clock.pauseAt(Date.now() + 1);
  } else if (clock) {
    await context.clock.install(clock);
  }

  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    errors,
    /**
     * errors without the failed loads of the listed paths (e.g. ['vo.js']) and without the
     * browser's own request for /favicon.ico, which the page never asks for.
     */
    unexpectedErrors(allowMissing = []) {
      const allowed = new Set(['/favicon.ico', ...allowMissing.map((p) => '/' + p.replace(/^\//, ''))]);
      return errors.filter((e) => !(e.type === 'console' && /^Failed to load resource/.test(e.text) && allowed.has(pathOf(e.url))));
    },
    /** page.goto, waiting for the load event. */
    goto: (url) => page.goto(url, { waitUntil: 'load' }),
    /** Advances n animation frames of page (see runFrames), on the fake clock if one is installed. */
    frames: (n) => runFrames(page, n, { fakeClock: Boolean(clock) }),
    async close() {
      try { await context.close(); } finally { rmSync(profile, { recursive: true, force: true }); }
    },
  };
}

/**
 * Advances n animation frames: with a fake clock by running it 1000/60 ms per frame, otherwise
 * by waiting for n real requestAnimationFrame callbacks.
 */
export async function runFrames(page, n, { fakeClock = false } = {}) {
  if (fakeClock) {
    for (let i = 0; i < n; i++) await page.clock.runFor(1000 / 60);
    return;
  }
  await page.evaluate((count) => new Promise((res) => {
    let left = count;
    const step = () => (--left <= 0 ? res() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}
