// Launches Debian's Chromium through playwright-core with a fresh profile, and gathers the
// page's errors so tests can assert there are none.
import { chromium } from 'playwright-core';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { limit, waitUntil } from './slow.js';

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

// One Chromium per set of switches in each test process, shared by the contexts that launch()
// opens on it: a context is a fresh profile of its own (storage, cookies, cache), at a fraction of
// the cost of starting the browser again. A browser left without contexts closes shortly after,
// unless a next launch() takes it up first, so a file that opens one context per test keeps one
// browser and the test process still ends.
const browsers = new Map(); // switches -> { browser: Promise<Browser>, users, idle }
const IDLE_CLOSE_MS = 300;

function takeBrowser(args) {
  const key = JSON.stringify(args);
  let entry = browsers.get(key);
  if (!entry) {
    const asRoot = process.getuid?.() === 0;
    entry = { users: 0, idle: null };
    entry.browser = chromium.launch({
      executablePath: findChromium(),
      headless: true,
      chromiumSandbox: !asRoot,
      timeout: limit(30_000),
      args: [...(asRoot ? ['--no-sandbox'] : []), ...args],
    });
    entry.browser.catch(() => browsers.delete(key));
    browsers.set(key, entry);
  }
  clearTimeout(entry.idle);
  entry.users++;
  const release = () => {
    if (--entry.users > 0) return;
    entry.idle = setTimeout(() => {
      browsers.delete(key);
      entry.browser.then((br) => br.close()).catch(() => {});
    }, IDLE_CLOSE_MS);
  };
  return { browser: entry.browser, release };
}

/**
 * Opens a headless Chromium context with a fresh, throw-away profile.
 *   viewport           { width, height }, default 1280 x 800
 *   javaScriptEnabled  false loads the markup without running any page script (evaluate still works)
 *   seed               number: Math.random becomes a seeded mulberry32 in every page
 *   clock              true or { time, pauseAt }: fake timers, Date, performance.now and
 *                      requestAnimationFrame, installed before any page loads; drive them with
 *                      page.clock.runFor(ms). true: paused from the start; { time }: runs with real
 *                      time until the test pauses it (page.clock.pauseAt); { time, pauseAt }:
 *                      paused at pauseAt before the page exists, however long the set-up takes
 *   webgl              true: WebGL available (software), so the 3D backdrops run; default false:
 *                      no WebGL, the game draws its 2D backdrops
 *   lowRes             true: the page's pixels at half the CSS size (device pixel ratio 0.5): the same
 *                      layout, coordinates and events at a quarter of the drawing, for a test that
 *                      reads no pixels (state, text, sound)
 *   args               extra Chromium switches
 *   ...rest            any other browser.newContext option (deviceScaleFactor, hasTouch, ...)
 * Resolves to { context, page, errors, unexpectedErrors(allowMissing), goto(url), frames(n), close() }.
 * errors collects, live, { type: 'console' | 'pageerror', text, url } for console errors and
 * uncaught exceptions of every page of the context. Every wait of the context (navigation,
 * locator actions, waitForFunction) is limited to limit(30 s), scaled for this machine.
 */
export async function launch({ viewport = { width: 1280, height: 800 }, seed, clock, webgl = false, lowRes = false, args = [], ...rest } = {}) {
  const shared = takeBrowser([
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
  ]);
  let context;
  try {
    context = await (await shared.browser).newContext({ viewport, ...(lowRes ? { deviceScaleFactor: 0.5 } : {}), ...rest });
  } catch (e) {
    shared.release();
    throw e;
  }
  try {
    return await prepare(context, shared.release, { seed, clock });
  } catch (e) {
    // A context that failed to get ready is closed here, or it would keep the test process alive.
    await context.close().catch(() => {});
    shared.release();
    throw e;
  }
}

/** The fake clock, the seed, the error log and the page of a new context; the object launch gives. */
async function prepare(context, release, { seed, clock }) {
  context.setDefaultTimeout(limit(30_000));
  context.setDefaultNavigationTimeout(limit(30_000));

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
    const { pauseAt, ...install } = clock;
    await context.clock.install(install);
    // Paused before the context has a page: a pause asked for later could land in the past of a
    // clock that ran on with real time while a slow machine set the page up.
    if (pauseAt !== undefined) await context.clock.pauseAt(pauseAt);
  }

  const page = await context.newPage();
  // A navigation that ran out of time may still be under way; the next one waits for it to end
  // (or for the same limit) rather than cutting it off, so one slow load fails one test only.
  let pending = null;
  let closed = false;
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
    async goto(url) {
      if (pending) await pending;
      pending = null;
      try {
        return await page.goto(url, { waitUntil: 'load' });
      } catch (e) {
        if (e.name === 'TimeoutError') pending = page.waitForLoadState('load').catch(() => {});
        throw e;
      }
    },
    /** Advances n animation frames of page (see runFrames), on the fake clock if one is installed. */
    frames: (n) => runFrames(page, n, { fakeClock: Boolean(clock) }),
    async close() {
      if (closed) return;
      closed = true;
      try { await context.close(); } finally { release(); }
    },
  };
}

/** One frame on the fake clock: 1000/60 ms, which its runFor rounds up to 17. */
export const FRAME_STEP = 17;

/**
 * Advances n animation frames: with a fake clock by running it FRAME_STEP ms per frame,
 * otherwise by waiting for n real requestAnimationFrame callbacks.
 */
export async function runFrames(page, n, { fakeClock = false } = {}) {
  if (fakeClock) {
    // One run of the clock over the n frames: the very timers and frames that n runs of 1000/60
    // ms each would fire (the clock rounds each run up to whole ms, so a frame is 17 ms), without
    // a round trip to the browser per frame.
    if (n > 0) await page.clock.runFor(FRAME_STEP * n);
    return;
  }
  await page.evaluate((count) => new Promise((res) => {
    let left = count;
    const step = () => (--left <= 0 ? res() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

/**
 * Waits until the page has had three.js run (or fail to load): the page asks for it only after
 * its first frames. Polled from here, since a test may hand out the page's frames and timers
 * itself. Throws when it has not happened within ms (scaled for this machine).
 */
export async function libLoaded(page, ms = 20_000) {
  const done = await waitUntil(() => page.evaluate(() => window.MH_PROBE.GL.E.lib === 'done'), { ms });
  if (!done) throw new Error('three.js did not load');
}
