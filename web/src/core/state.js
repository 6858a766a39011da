// The game state shared by every module: one object, created at load, living for the page's life.
// Nothing here touches the page: the canvas (`cv`, `g`) is attached at start-up by resize.
import { HOLI } from './scenes.js';

/** A fresh target record (also used by tests to start from known values). */
export function newTarget() {
  return {
    kind: 'circle', // 'circle' or 'rect', the scene's `target` after layout
    bx: 0, // home position (px)
    by: 0,
    x: 0, // current centre (px), derived each frame from the home
    y: 0,
    r: 60, // circle radius; kept as it was in rect scenes
    w: 120, // rect size; kept as it was in circle scenes
    h: 160,
    rot: 0, // springy wobble: rotation (rad) and its speed (rad per frame)
    rv: 0,
    flash: 0, // hit envelopes, 1 on a hit, decaying
    sq: 0,
    shake: 0,
    amp: 0, // the keeper's sideways swing (px), football only
    mv: 0, // current sway amplitude of the other targets (px)
  };
}

/** A projectile record: a throw just leaving (x, y), with the given fields set on top. */
export function newProjectile(fields) {
  return {
    kind: 'arrow',
    x: 0,
    y: 0,
    vx: 0,
    vy: 0,
    rot: 0,
    spin: 0,
    trail: [],
    alive: true,
    curl: 0,
    bounces: 0,
    col: null, // the Holi balloon's colour
    brown: false, // a brown egg
    best: null, // closest contact with the target so far
    spent: false, // a rebounding chappal: it flies and lands but strikes nothing
    ...fields,
  };
}

/** A fresh face record (its rules live in core/face.js, its drawing in draw/face.js). */
export function newFace() {
  return {
    mood: 'idle', // idle, ouch, dizzy or smug
    moodT: 0,
    blink: 0,
    blinkT: 3,
    look: { x: 0, y: 0 },
    dizzy: 0,
    bubble: null, // { text, t, d }
  };
}

const dpr = () => {
  const d = typeof window !== 'undefined' && window.devicePixelRatio ? window.devicePixelRatio : 1;
  return Math.min(2, d);
};

export const S = {
  // The play-field canvas and its 2D context; set by resize at start-up.
  cv: null,
  g: null,

  W: 0,
  H: 0,
  DPR: dpr(), // fixed at load

  sc: null, // current scene record (SC_LIST entry) and its index
  sIdx: 0,

  running: false,
  score: 0,
  hits: 0,
  shots: 0,
  misses: 0,
  combo: 0,
  comboT: 0, // seconds left before the combo lapses
  timeLeft: 60,
  level: 1,
  slowT: 0, // seconds of slow motion left
  shakeAmt: 0, // screen-shake amplitude (px)
  netW: 0, // football net wobble, 1 on a goal
  wind: 0, // -1 ... 1, positive blows to the right
  curl: 0, // the curl slider, -1 ... 1

  last: 0, // timestamp of the previous frame (ms)
  T: 0, // animation clock (frame units, never slowed)
  reloadT: 0, // seconds until the next projectile is shown ready
  lastAng: -0.3, // direction of the ready projectile when nobody aims
  balloonT: 6,
  lastTick: 0,
  lastTen: false,

  aim: null, // { x, y } during a drag
  ORG: { x: 0, y: 0 }, // launch point (px)
  G: null, // football goal frame { x, y, w, h }

  tg: newTarget(),
  face: newFace(),
  banner: null, // { text, t }
  nextCol: HOLI[0], // colour of the next Holi balloon
  bestMap: {},

  // Lists: projectiles, particles, popups, stuck items, marks, debris, balloons.
  proj: [],
  parts: [],
  pops: [],
  stuck: [],
  marks: [],
  grounded: [],
  balloons: [],

  // Decoration caches, refreshed by resize (bokeh is made on first use by its backdrop).
  bgR: { crowd: [], flakes: [], motes: [] },

  // 3D backdrop and its light-mode watch.
  use3D: true,
  frameEMA: 16.7,
  warm: 0,
  slowFrames: 0,

  // Controls visibility.
  manualOff: false,
  autoHidden: false,
  idleT: 0,

  // Settings.
  muted: false,
  lang: 'desi',
  voiceOn: false,
  commLang: 'hindi',
  cVoice: 'robo',
  photo: null,
};
