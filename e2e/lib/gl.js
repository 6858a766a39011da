// The 3D backdrop engine's test rig: the game in Chromium with software WebGL (SwiftShader), the
// probe on, and animation frames handed out by the test itself.
import { after, before } from 'node:test';
import { launch, libLoaded } from './browser.js';
import { startServer } from './server.js';

export const GL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
export const SPORT = ['archery', 'darts', 'football', 'snow', 'rocks', 'knives'];
export const WARNING = '3D backdrop unavailable, using the 2D backdrop:';
export const IDS = [...SPORT, 'holi', 'chappal', 'tomato', 'eggs'];

// Animation frames that the test hands out itself, each `ms` after the one before, so that every
// step is exactly one run of the frame loop at a chosen frame time; unless `still`, a pointer moves
// over the page before each frame, as a player's would (the resting card's tests need both).
function manualFrames() {
  const q = [];
  window.requestAnimationFrame = (cb) => q.push(cb);
  let now = 1000;
  window.stepFrames = (n, ms, still) => {
    for (let i = 0; i < n; i++) {
      now += ms;
      if (!still) window.dispatchEvent(new Event('pointermove'));
      for (const cb of q.splice(0, q.length)) cb(now);
    }
  };
}

/**
 * A browser on the game with the probe, the 3D setting at its default and hand-stepped frames:
 * `b.step(n, ms = 1000 / 60)`. `init` scripts run before any page script, `route` blocks or
 * rewrites requests; `b.warnings` collects console warnings as they come. `lowRes`: the page draws
 * at half resolution, for the tests that read only state (not the drawing buffer's size, how fast
 * the first renders are, or the resolution steps, which start from the device pixel ratio).
 */
async function open(url, { init = [], route, viewport, deviceScaleFactor, lowRes = false, waitLib = true } = {}) {
  const b = await launch({
    seed: 5,
    webgl: true, args: GL_ARGS,
    ...(viewport ? { viewport } : {}),
    ...(deviceScaleFactor ? { deviceScaleFactor } : { lowRes }),
  });
  b.warnings = [];
  b.context.on('console', (m) => {
    if (m.type() === 'warning') b.warnings.push(m.text());
  });
  await b.context.addInitScript(() => {
    window.MH_PROBE = {};
  });
  await b.context.addInitScript(manualFrames);
  for (const s of init) await (Array.isArray(s) ? b.context.addInitScript(s[0], s[1]) : b.context.addInitScript(s));
  if (route) await b.context.route(route.url, route.handler);
  await b.goto(url);
  b.step = (n, ms = 1000 / 60, still = false) => b.page.evaluate(([k, t, q]) => window.stepFrames(k, t, q), [n, ms, still]);
  await b.step(3);
  // The page asks for three.js after its first frames; the 3D backdrop starts once it has run.
  if (waitLib) await libLoaded(b.page);
  return b;
}

async function withGame(url, opts, fn) {
  const b = await open(url, opts);
  try {
    await fn(b, b.page);
  } finally {
    await b.close();
  }
}

/** Presses the scene's button in the scene bar; resolves to the scene now current. */
export const pickScene = (page, id) =>
  page.evaluate((i) => {
    document.querySelectorAll('#scenes .scene')[i].click();
    return window.MH_PROBE.S.sc.id;
  }, IDS.indexOf(id));

/**
 * Steps one frame (or runs `step`) and tells what showed in it: the
 * engine's state, the backdrop canvas's computed display, and how often the scene's 2D backdrop
 * hook ran in that frame (its drawing is swapped for a counter for this).
 */
export async function look(b, step = () => b.step(1)) {
  await b.page.evaluate(() => {
    const sc = window.MH_PROBE.S.sc;
    if (!sc.bgSpy) {
      sc.bgSpy = true;
      sc.bg = () => {
        window.bgCalls += 1;
      };
    }
    window.bgCalls = 0;
  });
  await step();
  return b.page.evaluate(() => {
    const { GL, E } = window.MH_PROBE.GL;
    const e = GL.err();
    return {
      on: GL.on,
      err: e ? String(e.message || e) : null,
      display: getComputedStyle(E.glc).display,
      bg2D: window.bgCalls,
      use3D: window.MH_PROBE.S.use3D,
    };
  });
}
/**
 * The asset server for this test file, started before its first test and stopped after its last,
 * and the rig on it: `open(opts)` gives a browser on the game (see above) and `withGame(opts, fn)`
 * runs fn(b, page) in one, closing it afterwards.
 */
export function glGames() {
  let server;
  before(async () => {
    server = await startServer();
  });
  after(async () => {
    await server?.close();
  });
  return {
    open: (opts) => open(server.url, opts),
    withGame: (opts, fn) => withGame(server.url, opts, fn),
  };
}
