// Shared pieces of the 3D backdrops: the engine state the scene builders read, and the
// construction utilities they compose their scenes with.
//
// How a scene builder fits in (outdoor.js and indoor.js hold the six builders):
// - outdoor.js exports `archery`, `snow`, `rocks`; indoor.js exports `football`, `darts`,
//   `knives`. index.js puts them in its builder table under those scene ids.
// - A builder takes no arguments. It runs after the previous scene was disposed, calls
//   `base(...)` first (which makes E.scene and places E.cam), adds its content, may then change
//   the rig fields E.cam._b, E.cam._l, E.cam._par, and returns its controller:
//     { up(t, dtf), hit(s)?, fit(info)? }
//   up: t = frame timestamp in ms, dtf = frame units (elapsed ms / 16.67, at most 3);
//   hit: s = hit strength (1.6, 1, 0.8, 1.2); fit: info = { y, w } of the 2D goal line, CSS px,
//   called before the engine places the camera.
// - Read-only for builders: E.P (parallax target, x and y in [-1, 1]), E.ev.hit (1 right after a
//   hit, decaying), E.ev.aim (the player aims), E.baseFov (degrees); S.W, S.H, S.wind from
//   core/state.js. Randomness only through the rnd/rand exported here: they draw from the
//   backdrop's own stream in core/random.js (rndFx/randFx), so that building scenes and rendering
//   frames never shifts the game's own seeded draws; the 3D backdrop being on or off then changes
//   nothing in how a seeded round plays.
// - Everything the utilities below make is added to E.scene at once; adding it to a group
//   afterwards moves it there. Colours are 0xrrggbb numbers (or CSS strings, as three.js takes).
// - Textures only through ctex/tex (cached for the page's life, never disposed); every geometry
//   and material hanging in E.scene is disposed at the next switch, so builders keep no other
//   graphics objects alive.
import { randFx, rndFx } from '../core/random.js';
import { TX, ctex, tex } from './textures.js';

// The 3D scenes draw from the backdrop's own stream (see core/random.js), under the usual names.
export const rand = randFx;
export const rnd = rndFx;
export { randFx, rndFx, TX, ctex, tex };
export { clamp, sst, lerp, mix, hsh, vn, fbm } from './noise.js';

export const DEG = Math.PI / 180;

/** The engine's state, one record for the page's life. */
export const E = {
  glc: typeof document !== 'undefined' ? document.getElementById('gl') : null, // the backdrop canvas
  R: null, // renderer
  cam: null, // the one perspective camera, with the rig fields _b, _l, _par
  scene: null,
  cur: null, // controller of the current scene
  ok: false, // renderer and camera exist
  on: false, // a scene is live and drawn
  baseFov: 55,
  lastErr: null,
  gInfo: null, // { y, w } of the 2D goal line, or null
  P: { x: 0, y: 0 }, // parallax target
  tl: { x: 0, y: 0 }, // its smoothed copy
  ev: { hit: 0, shake: 0, aim: false },
  dyn: null, // the resolution controller (scale.js)
  probe: null, // the timed first renders: { n, ms, done, cost }
  built: null, // [id, builder] of the current scene, to build it again
  detail: 1, // share of the terrain's grid kept: LOW_DETAIL once the lowest resolution is too slow
  detailed: false, // whether the current scene has terrain whose detail can be lowered
  lib: '', // three.js as the page loads it: '' (not asked for), 'loading', 'done' (loaded or failed)
};

/** The terrain's share of grid lines on a machine too slow even at the lowest resolution. */
export const LOW_DETAIL = 0.5;

/**
 * A new scene with linear fog and background `fog`; the camera at pos = [x, y, z], looking `dist`
 * ahead and tilted so the far horizon lies 62 % down the window.
 */
export function base(fog, near, far, pos, dist) {
  const sc = new THREE.Scene();
  sc.fog = new THREE.Fog(fog, near, far);
  sc.background = new THREE.Color(fog);
  E.scene = sc;
  const c = E.cam;
  c.position.set(pos[0], pos[1], pos[2]);
  c._b = c.position.clone();
  c._par = 1;
  const k = 0.24 * Math.tan((E.baseFov / 2) * DEG);
  c._l = new THREE.Vector3(0, pos[1] + dist * k, pos[2] - dist);
  c.lookAt(c._l);
  return sc;
}

/** A mesh at (x, y, z), added to the scene. */
export function mk(geo, mat, x = 0, y = 0, z = 0) {
  const m = new THREE.Mesh(geo, mat);
  m.position.set(x, y, z);
  E.scene.add(m);
  return m;
}

/** An additive glow sprite of world size `size`, untouched by fog. */
export function glow(color, size, op) {
  const s = new THREE.Sprite(
    new THREE.SpriteMaterial({
      map: tex('glow'),
      color,
      transparent: true,
      opacity: op,
      blending: THREE.AdditiveBlending,
      depthWrite: false,
      fog: false,
    }),
  );
  s.scale.set(size, size, 1);
  E.scene.add(s);
  return s;
}

/** A sky dome through `stops` ([offset, CSS colour]; 0 the zenith, 0.5 the horizon), drawn first. */
export function sky(stops) {
  const t = ctex('sky' + stops.length + stops[1][1], 8, 256, (g, w, h) => {
    const v = g.createLinearGradient(0, 0, 0, h);
    for (const [o, c] of stops) v.addColorStop(o, c);
    g.fillStyle = v;
    g.fillRect(0, 0, w, h);
  });
  const m = mk(
    new THREE.SphereGeometry(500, 24, 16),
    new THREE.MeshBasicMaterial({ map: t, side: THREE.BackSide, fog: false, depthWrite: false }),
  );
  m.renderOrder = -10;
  return m;
}

/**
 * A w x d height field in the ground plane, far edge at local z = -d/2: each vertex raised to
 * hf(x, z) and coloured cf(x, z, h) (an RGB triple in [0, 1]). The caller positions the mesh.
 * The grid has sx x sz cells, or E.detail of that along each side where the machine needs less.
 */
export function terrain(w, d, sx, sz, hf, cf) {
  E.detailed = true;
  const cells = (n) => Math.max(1, Math.round(n * E.detail));
  const g = new THREE.PlaneGeometry(w, d, cells(sx), cells(sz));
  g.rotateX(-Math.PI / 2);
  const p = g.attributes.position;
  const col = new Float32Array(p.count * 3);
  for (let i = 0; i < p.count; i++) {
    const x = p.getX(i);
    const z = p.getZ(i);
    const h = hf(x, z);
    p.setY(i, h);
    const c = cf(x, z, h);
    col[3 * i] = c[0];
    col[3 * i + 1] = c[1];
    col[3 * i + 2] = c[2];
  }
  g.setAttribute('color', new THREE.BufferAttribute(col, 3));
  g.computeVertexNormals();
  return mk(g, new THREE.MeshLambertMaterial({ vertexColors: true }));
}

/**
 * A point cloud of n glow points at fn(i) = [x, y, z]. It carries `pos`, the live position array,
 * and `vel`, a zeroed array of the same length (also as userData.pos / userData.vel); after
 * moving points set
 * `geometry.attributes.position.needsUpdate = true` in the same frame.
 */
export function field(n, fn, color, size, op) {
  const pos = new Float32Array(3 * n);
  for (let i = 0; i < n; i++) {
    const q = fn(i);
    pos[3 * i] = q[0];
    pos[3 * i + 1] = q[1];
    pos[3 * i + 2] = q[2];
  }
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.BufferAttribute(pos, 3));
  const pts = new THREE.Points(
    g,
    new THREE.PointsMaterial({
      map: tex('glow'),
      color,
      size,
      sizeAttenuation: true,
      transparent: true,
      opacity: op,
      blending: THREE.AdditiveBlending,
      depthWrite: false,
    }),
  );
  pts.frustumCulled = false;
  pts.pos = pos;
  pts.vel = new Float32Array(3 * n);
  pts.userData.pos = pts.pos;
  pts.userData.vel = pts.vel;
  E.scene.add(pts);
  return pts;
}

// Conifer tiers: radius, height, centre height.
const TIERS = [
  [2.4, 6, 3],
  [1.7, 4.5, 6.2],
  [1.1, 3.2, 9],
];

/**
 * n conifers as three instanced cone tiers (three draw calls): each tree at x in [x0, x1),
 * z in [z0, z1), drawn again while keep(x, z) asks for the spot to stay clear (12 draws at most),
 * standing at gh(x, z) - 0.3, scaled by [s0, s1), turned at random. A group, added to the scene.
 */
export function forest(n, gh, x0, x1, z0, z1, keep, cols, s0, s1) {
  const grp = new THREE.Group();
  const meshes = TIERS.map(([r, h, y], i) => {
    const geo = new THREE.ConeGeometry(r, h, 7);
    geo.translate(0, y, 0);
    const m = new THREE.InstancedMesh(geo, new THREE.MeshLambertMaterial({ color: cols[i] }), n);
    m.frustumCulled = false;
    grp.add(m);
    return m;
  });
  const mat = new THREE.Matrix4();
  const q = new THREE.Quaternion();
  const up = new THREE.Vector3(0, 1, 0);
  const at = new THREE.Vector3();
  const sc = new THREE.Vector3();
  for (let i = 0; i < n; i++) {
    let x;
    let z;
    for (let k = 0; k < 12; k++) {
      x = rnd(x0, x1);
      z = rnd(z0, z1);
      if (!keep || !keep(x, z)) break;
    }
    const s = rnd(s0, s1);
    at.set(x, gh(x, z) - 0.3, z);
    q.setFromAxisAngle(up, rnd(0, Math.PI * 2));
    sc.set(s, s, s);
    mat.compose(at, q, sc);
    for (const m of meshes) m.setMatrixAt(i, mat);
  }
  for (const m of meshes) m.instanceMatrix.needsUpdate = true;
  E.scene.add(grp);
  return grp;
}

/** A damped pendulum rolling `group` about z, with an idle sway of `amp` radians. */
export function swinger(group, amp) {
  const p = {
    a: 0,
    v: 0,
    kick(k) {
      p.v += k;
    },
    step(t, dtf, off) {
      p.v += -p.a * 0.004 * dtf;
      p.v *= Math.pow(0.992, dtf);
      p.a += p.v * dtf;
      group.rotation.z = p.a + Math.sin(t * 0.0007 + off) * amp;
    },
  };
  return p;
}

/** n hidden puff sprites, added to the scene; spawn(x, y, z, size) wakes an idle one. */
export function puffPool(n, color) {
  const list = [];
  for (let i = 0; i < n; i++) {
    const sp = new THREE.Sprite(
      new THREE.SpriteMaterial({
        map: tex('puff'),
        color,
        transparent: true,
        opacity: 0,
        depthWrite: false,
        fog: false,
      }),
    );
    sp.visible = false;
    E.scene.add(sp);
    list.push({ sp, t: 1, size: 10 });
  }
  return {
    list,
    spawn(x, y, z, size) {
      const p = list.find((q) => q.t >= 1);
      if (!p) return;
      p.t = 0;
      p.size = size;
      p.sp.position.set(x, y, z);
      p.sp.visible = true;
    },
    step(dtf) {
      for (const p of list) {
        if (p.t >= 1) continue;
        p.t += 0.016 * dtf;
        const k = Math.min(1, p.t);
        const s = p.size * (0.5 + k);
        p.sp.scale.set(s, s, 1);
        p.sp.material.opacity = 0.5 * (1 - k);
        if (p.t >= 1) p.sp.visible = false;
      }
    },
  };
}
