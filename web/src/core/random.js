// The page's one source of randomness. Everything random (rnd, pick, shake offsets, mark seeds,
// spawn timers) draws from here, so tests can make a run repeatable with seedRandom().
// Math.random as the page found it: the 3D library's loader lends Math.random to a generator of
// its own for a moment (gl/engine.js), which must never become the game's.
const base = Math.random;
let next = base;

/** Mulberry32: small, fast, and good enough for gameplay randomness; a generator of [0, 1). */
export function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Uniform in [0, 1). */
export const rand = () => next();
/** Uniform in [a, b). */
export const rnd = (a, b) => a + next() * (b - a);
/** A uniformly chosen element of list. */
export const pick = (list) => list[Math.floor(next() * list.length)];

/** Makes every later draw repeatable from `seed`; with no seed, back to Math.random. */
export function seedRandom(seed) {
  next = seed === undefined ? base : mulberry32(seed);
}

// The backdrops' own stream, for what the 3D backdrop draws every frame (camera shake, flickers,
// particles) and what a 2D backdrop draws as it goes (a snowflake placed anew): which backdrop
// shows, and for how many frames, then never shifts the game's draws above, so a seeded run plays
// the same with the 3D backdrop on or off. A fixed seed, so that taking it costs the game's
// generator nothing; seedFx sets another.
let nextFx = mulberry32(0x9e3779b9);

/** Uniform in [0, 1), from the backdrop's stream. */
export const randFx = () => nextFx();
/** Uniform in [a, b), from the backdrop's stream. */
export const rndFx = (a, b) => a + nextFx() * (b - a);

/** Makes the backdrop's stream repeatable from `seed`. */
export function seedFx(seed) {
  nextFx = mulberry32(seed);
}
