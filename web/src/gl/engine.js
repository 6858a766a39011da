// The renderer, the camera rig and the scene lifecycle of the 3D backdrop. Every failure here is
// caught and recorded in E.lastErr; the game then draws its 2D backdrop instead.
import { S } from '../core/state.js';
import { mulberry32 } from '../core/random.js';
import { E, DEG, LOW_DETAIL, clamp, randFx } from './builders.js';
import { feed, firstChoice, makeScale, ratio, restart, starved, stepsFor } from './scale.js';

const show = (v) => {
  if (E.glc) E.glc.style.display = v ? 'block' : 'none';
};

const fovFor = (w, h) => (w / h < 0.8 ? 70 : 55);

/**
 * Runs fn with Math.random drawing from the backdrop's stream. three.js takes a Math.random draw
 * for the id of every object, geometry, material and texture it makes; in the page Math.random is
 * also the game's generator, so without this, building a scene would shift the game's draws.
 */
function ownDraws(fn) {
  const keep = Math.random;
  Math.random = randFx;
  try {
    return fn();
  } finally {
    Math.random = keep;
  }
}

/**
 * Loads the 3D library (a script file beside the page) and calls `done` once it has run or failed
 * to load; at once when it is already there. The page asks for it only after its first frame, so
 * the 2D backdrop never waits for the library's start (a good part of a second on a slow machine).
 * The library takes Math.random draws as it starts (ids of objects it makes for itself): they come
 * from a generator of their own, so the game's draws and the backdrop's stream stay the same
 * whenever the file arrives. The page's own code never reads Math.random meanwhile: its generators
 * were taken when it started (core/random.js).
 */
export function load(src, done) {
  if (typeof THREE !== 'undefined' || typeof document === 'undefined') {
    E.lib = 'done';
    done();
    return;
  }
  E.lib = 'loading';
  const el = document.createElement('script');
  el.id = 'threeJs';
  el.src = src;
  const keep = Math.random;
  Math.random = mulberry32(0x3d3d3d);
  const end = () => {
    Math.random = keep;
    E.lib = 'done';
    done();
  };
  el.addEventListener('load', end, { once: true });
  el.addEventListener('error', end, { once: true });
  document.body.appendChild(el);
}

/**
 * Asks a scratch canvas for a WebGL context: false when the browser gives none. The renderer's
 * name tells nothing about speed (WebKit reports every renderer as the same GPU), so the
 * backdrop's resolution and multisampling follow measured frame times instead (scale.js).
 */
function probeWebGL() {
  const c = document.createElement('canvas');
  const gl = c.getContext('webgl2') || c.getContext('webgl') || c.getContext('experimental-webgl');
  if (!gl) return false;
  const lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  return true;
}

const makeRenderer = (canvas, antialias) =>
  ownDraws(() => new THREE.WebGLRenderer({ canvas, antialias, powerPreference: 'high-performance' }));

// The first renders are timed with a read-back of one pixel, which waits for the drawing to
// finish: what the machine costs per frame at the starting ratio, before any frame interval
// exists. The very first render compiles the scene's shaders and is left out; of the others the
// quickest counts, as a software rasteriser still compiles pipeline variants in its first frames
// and a read-back also waits for whatever compositing shares the graphics thread.
const PROBE_FROM = 2;
const PROBE_TO = 8;
const px = new Uint8Array(4);

function timedRender(scene, cam) {
  const gl = E.R.getContext();
  const t0 = performance.now();
  E.R.render(scene, cam);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return performance.now() - t0;
}

/** Applies the controller's ratio to the drawing buffer (the CSS size stays the window's). */
function applyRatio() {
  E.R.setPixelRatio(ratio(E.dyn));
  E.R.setSize(S.W, S.H, false);
}

/**
 * The measured first renders fix the starting step; when even the top step with multisampling
 * fits the budget in a wide window, the renderer is made once more on a fresh canvas with it
 * (a canvas keeps the context attributes it was first asked with).
 */
function decide() {
  const ms = Math.min(...E.probe.ms);
  const got = firstChoice(E.dyn, ms, E.R.getPixelRatio());
  E.probe.done = true;
  E.probe.cost = ms;
  if (got.aa && S.W > 700) {
    const old = E.glc;
    const c = old.cloneNode(false);
    old.replaceWith(c);
    // The new canvas is the one watched before the old one's context is let go on purpose.
    E.glc = c;
    E.R.dispose();
    E.R.forceContextLoss();
    E.R = makeRenderer(c, true);
    watchContext(c, E.rebuild);
  }
  applyRatio();
}

export const WARNING = '3D backdrop unavailable, using the 2D backdrop:';

// Set while the backdrop canvas's WebGL context is lost: nothing can be drawn until it is back.
let lostErr = null;

/**
 * A lost context (a driver reset, a GPU switch, memory reclaimed by the system) stops 3D at once,
 * as a failed frame does, with one warning if a backdrop was showing; until it is back, `set`
 * fails with the same error. Its default is prevented so that the browser may restore it; when it
 * does, `rebuild` builds the current scene again.
 */
function watchContext(canvas, rebuild) {
  if (!canvas || !canvas.addEventListener) return;
  canvas.addEventListener('webglcontextlost', (e) => {
    // A canvas given up for a multisampled one loses its context on purpose.
    if (canvas !== E.glc) return;
    e.preventDefault();
    lostErr = new Error('WebGL context lost');
    const wasOn = E.on;
    E.on = false;
    E.lastErr = lostErr;
    // Its buffers and programs went with the context: the scene is let go, not disposed (which
    // would hand the restored context objects that are not its own).
    E.scene = null;
    E.cur = null;
    show(false);
    if (wasOn) console.warn(WARNING, lostErr);
  });
  canvas.addEventListener('webglcontextrestored', () => {
    if (canvas !== E.glc) return;
    lostErr = null;
    if (E.ok) rebuild();
  });
}

/**
 * Renderer and camera; nothing (and no error) without three.js. `rebuild` is called when a lost
 * WebGL context comes back.
 */
export function init(rebuild = () => {}) {
  if (typeof document !== 'undefined' && !E.glc) E.glc = document.getElementById('gl');
  if (typeof THREE === 'undefined' || E.R) return;
  try {
    // Asked first so that a browser without WebGL gives one recorded error and no library noise.
    if (!probeWebGL()) throw new Error('WebGL is not available');
    const w = window.innerWidth;
    const h = window.innerHeight;
    // Without multisampling until the first renders have shown that the machine affords it.
    E.R = makeRenderer(E.glc, false);
    E.dyn = makeScale(stepsFor(window.devicePixelRatio));
    E.probe = { n: 0, ms: [], done: false, cost: 0 };
    ownDraws(() => {
      E.baseFov = fovFor(w, h);
      E.cam = new THREE.PerspectiveCamera(E.baseFov, w / h, 0.5, 1200);
    });
    E.ok = true;
    E.rebuild = rebuild;
    // After the renderer's own listeners, so it has its context back before a scene is rebuilt.
    watchContext(E.glc, rebuild);
  } catch (e) {
    E.ok = false;
    E.lastErr = e;
  }
}

/** Fits renderer and camera to W x H; the field of view snaps to the window's base value. */
export function resize() {
  if (!E.ok) return;
  E.baseFov = fovFor(S.W, S.H);
  // A new device pixel ratio (the window moved to another screen) opens other steps.
  const steps = stepsFor(S.DPR);
  if (steps[steps.length - 1] !== E.dyn.steps[E.dyn.steps.length - 1]) {
    const i = Math.min(E.dyn.i, steps.length - 1);
    E.dyn = makeScale(steps);
    E.dyn.i = i;
  }
  applyRatio();
  E.cam.aspect = S.W / S.H;
  E.cam.fov = E.baseFov;
  E.cam.updateProjectionMatrix();
}

/** Disposes every geometry and material in the scene graph (textures stay in the cache). */
export function dispose(scene) {
  scene.traverse((o) => {
    if (o.geometry) o.geometry.dispose();
    const m = o.material;
    if (Array.isArray(m)) for (const x of m) x.dispose();
    else if (m) m.dispose();
    if (o.isInstancedMesh) o.dispose();
  });
}

/** Replaces the current scene by what `build` makes; true when it is live. */
export function set(id, build) {
  if (!E.ok) return false;
  try {
    if (E.scene) dispose(E.scene);
    E.scene = null;
    E.cur = null;
    E.on = false;
    if (!build) throw new Error('no 3d scene for ' + id);
    if (lostErr) throw lostErr;
    E.built = [id, build];
    E.detailed = false;
    E.cur = ownDraws(build);
    E.on = true;
    // A new scene's first frames compile its shaders: they are not judged.
    restart(E.dyn);
  } catch (e) {
    E.on = false;
    E.cur = null;
    E.lastErr = e;
  }
  show(E.on);
  return E.on;
}

/**
 * Below the lowest resolution: the current scene is built again with coarser terrain, and so is
 * every scene after it for the page's life (the machine does not get faster). Light mode stays
 * the last resort, after this.
 */
function lessDetail() {
  E.detail = LOW_DETAIL;
  const [id, build] = E.built;
  set(id, build);
}

/** Disposes the scene, turns 3D off and hides the canvas. */
export function off() {
  if (E.scene) {
    try {
      dispose(E.scene);
    } catch (e) {
      // a scene that cannot be taken apart is dropped all the same
    }
  }
  E.scene = null;
  E.cur = null;
  E.on = false;
  show(false);
}

/**
 * Steps the rig and the scene and draws one frame; a throw stops 3D from this frame on. The
 * frame's interval feeds the resolution control.
 */
export function render(raw, t) {
  if (!E.ok || !E.on || !E.cur) return;
  const dtf = raw / 16.67;
  try {
    const { P, tl, ev, cam } = E;
    tl.x += (P.x - tl.x) * 0.06 * dtf;
    tl.y += (P.y - tl.y) * 0.06 * dtf;
    ev.hit *= Math.pow(0.93, dtf);
    ev.shake *= Math.pow(0.88, dtf);
    if (E.cur.fit && E.gInfo) E.cur.fit(E.gInfo);
    const pr = cam._par;
    const u1 = randFx();
    const u2 = randFx();
    cam.position.set(
      cam._b.x + tl.x * 2.4 * pr + (u1 - 0.5) * ev.shake * 0.5 * pr,
      cam._b.y - tl.y * 1.0 * pr + (u2 - 0.5) * ev.shake * 0.4 * pr,
      cam._b.z,
    );
    const fov = E.baseFov - ((ev.aim ? 5 : 0) + ev.hit * 2.5) * pr;
    cam.fov += (fov - cam.fov) * 0.1 * dtf;
    cam.updateProjectionMatrix();
    cam.lookAt(cam._l);
    const pr0 = E.probe;
    ownDraws(() => {
      E.cur.up(t, dtf);
      if (!pr0.done && ++pr0.n >= PROBE_FROM) pr0.ms.push(timedRender(E.scene, cam));
      else E.R.render(E.scene, cam);
    });
    if (!pr0.done) {
      if (pr0.n >= PROBE_TO) decide();
    } else if (feed(E.dyn, raw)) applyRatio();
    else if (E.detail === 1 && E.detailed && starved(E.dyn)) lessDetail();
  } catch (e) {
    E.on = false;
    E.lastErr = e;
    show(false);
  }
}

/** Camera kick and shake, then the scene's own reaction; works in every state. */
export function hit(s) {
  E.ev.hit = 1;
  E.ev.shake = Math.min(1.4, 0.6 * s);
  if (E.on && E.cur && E.cur.hit) {
    try {
      ownDraws(() => E.cur.hit(s));
    } catch (e) {
      E.lastErr = e;
    }
  }
}

export function ptr(x, y) {
  E.P.x = clamp((x / S.W - 0.5) * 2, -1, 1);
  E.P.y = clamp((y / S.H - 0.5) * 2, -1, 1);
}

/** 30 degrees of sideways tilt is full parallax; 45 degrees front to back is neutral. */
export function tilt(gx, by) {
  E.P.x = clamp(gx / 30, -1, 1);
  E.P.y = clamp((by - 45) / 30, -1, 1);
}

export { DEG };
