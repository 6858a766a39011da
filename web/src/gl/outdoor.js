// The three outdoor 3D backdrops: the sunset valley (archery), the aurora night (snow) and the
// canyon at sunset (rocks). Each builder composes its scene from the engine's utilities and returns
// the controller that animates it and reacts to hits.
import { S } from '../core/state.js';
import { E, base, mk, glow, sky, terrain, field, forest, puffPool, tex, rnd, rand, fbm, sst, mix, clamp } from './builders.js';

const THREE = () => globalThis.THREE;

/** Hemisphere light plus one directional light shining from `from` toward the origin. */
function lights(skyCol, groundCol, hemi, dirCol, dirI, from) {
  const T = THREE();
  E.scene.add(new T.HemisphereLight(skyCol, groundCol, hemi));
  const d = new T.DirectionalLight(dirCol, dirI);
  d.position.set(from[0], from[1], from[2]);
  E.scene.add(d);
}

/** A sun or moon: a wide halo and a small core at the same point; returns the halo. */
function orb(haloCol, haloSize, haloOp, coreCol, coreSize, at) {
  const halo = glow(haloCol, haloSize, haloOp);
  halo.position.set(at[0], at[1], at[2]);
  const core = glow(coreCol, coreSize, 1);
  core.position.set(at[0], at[1], at[2]);
  return halo;
}

/**
 * A far ridge strip at depth z: 1000 x 100 units, its height varying along x only and sloping down
 * toward the viewer to 12 % of the crest. `shape(x, s)` is the crest height in amplitudes for
 * seed s, `col(h, amp)` the vertex colour at height h.
 */
function ridge(z, amp, s, shape, col) {
  const m = terrain(
    1000,
    100,
    100,
    14,
    (x, lz) => amp * (0.12 + 0.88 * ((50 - lz) / 100)) * shape(x, s),
    (x, lz, h) => col(h, amp),
  );
  m.position.set(0, -2, z);
  return m;
}

/** The 520 x 420 ground centred at z = -110, with height and colour given in world z. */
function ground(gh, col) {
  const m = terrain(520, 420, 90, 70, (x, z) => gh(x, z - 110), (x, z, h) => col(x, z - 110, h));
  m.position.set(0, 0, -110);
  return m;
}

/** Names a puff pool's sprites 'puff', so that a look at the scene can count them. */
function named(pool) {
  for (const p of pool.list) p.sp.name = 'puff';
  return pool;
}

/** Positions of a point cloud made by `field`, and a marker that they changed this frame. */
const posOf = (pts) => pts.geometry.attributes.position.array;
const velOf = (pts) => pts.userData.vel;
const touched = (pts) => {
  pts.geometry.attributes.position.needsUpdate = true;
};

// ---------------------------------------------------------------------------------------------
// Archery: sunset valley.

export function archery() {
  const T = THREE();
  base(0xe5977c, 70, 430, [0, 3.6, 14], 110);
  sky([
    [0, '#0b0820'],
    [0.26, '#2a1846'],
    [0.38, '#8a4676'],
    [0.46, '#ff9a6c'],
    [0.5, '#ffd9a2'],
    [0.505, '#6b4050'],
    [1, '#1b1323'],
  ]);
  lights(0xffc8a0, 0x2a1d30, 0.95, 0xffb27a, 1.0, [60, 30, -200]);

  const halo = orb(0xffa05a, 300, 0.9, 0xfff2d0, 70, [60, 24, -330]);

  const RIDGES = [
    [-320, 95, [0.42, 0.27, 0.44], 1],
    [-235, 72, [0.31, 0.2, 0.36], 2],
    [-160, 48, [0.21, 0.14, 0.27], 3],
  ];
  for (const [z, amp, c, s] of RIDGES) {
    const dark = [0.75 * c[0], 0.75 * c[1], 0.75 * c[2]];
    ridge(z, amp, s, (x, k) => Math.pow(fbm(0.007 * x + 9 * k, 3 * k), 1.5) * 2.2, (h, a) => mix(dark, c, clamp(h / a, 0, 1)));
  }

  const gh = (x, z) => sst(-30, -120, z) * 9 * (fbm(0.018 * x, 0.018 * z) - 0.25) + sst(-30, -90, z) * Math.abs(x) * 0.04;
  ground(gh, (x, z, h) => {
    const n = fbm(0.06 * x, 0.06 * z);
    return [0.13 + 0.17 * n + 0.004 * h, 0.21 + 0.15 * n, 0.08 + 0.05 * n];
  });

  forest(110, gh, -130, 130, -260, -30, (x, z) => Math.abs(x) < 16 && z > -100, [0x1a2a1c, 0x213524, 0x2a4228], 0.8, 2.0);

  const cloudMat = new T.SpriteMaterial({
    map: tex('puff'),
    color: 0xff9a80,
    transparent: true,
    opacity: 0.4,
    depthWrite: false,
    fog: false,
  });
  const clouds = [];
  for (let i = 0; i < 7; i++) {
    const c = new T.Sprite(cloudMat);
    c.scale.set(rnd(110, 190), rnd(30, 50), 1);
    c.position.set(rnd(-380, 380), rnd(40, 80), -290);
    E.scene.add(c);
    clouds.push(c);
  }

  const N = 90;
  const flies = field(N, () => [rnd(-40, 40), rnd(0.6, 14), rnd(-70, 8)], 0xffc27a, 1.5, 0.95);
  flies.name = 'fireflies';

  return {
    up(t, dtf) {
      halo.material.opacity = 0.85 + 0.25 * E.ev.hit;
      for (const c of clouds) {
        c.position.x += 0.03 * dtf;
        if (c.position.x > 380) c.position.x = -380;
      }
      const a = posOf(flies);
      const v = velOf(flies);
      const tx = 22 * E.P.x;
      const ty = 6 - 3 * E.P.y;
      const tz = -18;
      const k = E.ev.aim ? 0.0016 : 0.0004;
      const wind = S.wind || 0;
      for (let i = 0; i < N; i++) {
        const j = 3 * i;
        v[j] += ((tx - a[j]) * k + 0.003 * Math.sin(0.0013 * t + i) + 0.004 * wind) * dtf;
        v[j + 1] += ((ty - a[j + 1]) * 0.6 * k + 0.003 * Math.cos(0.0017 * t + 1.7 * i)) * dtf;
        v[j + 2] += ((tz - a[j + 2]) * 0.6 * k + 0.003 * Math.sin(0.0011 * t + 2.1 * i)) * dtf;
        for (let c = 0; c < 3; c++) {
          v[j + c] *= 0.97;
          a[j + c] += v[j + c] * dtf;
        }
        a[j + 1] = clamp(a[j + 1], 0.4, 20);
      }
      touched(flies);
    },
    hit(s) {
      const v = velOf(flies);
      for (let j = 0; j < v.length; j++) v[j] += (rand() - 0.5) * 0.5 * s;
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Snow: aurora night.

const AURORA = [
  [0x3dffb0, 95, -270],
  [0x6aa0ff, 80, -250],
  [0xb070ff, 105, -290],
];

export function snow() {
  const T = THREE();
  base(0x5a6f9e, 60, 380, [0, 3.4, 14], 110);
  sky([
    [0, '#040816'],
    [0.28, '#0e1b42'],
    [0.42, '#2f4d86'],
    [0.49, '#7f9bc8'],
    [0.5, '#c6d6ee'],
    [0.505, '#9fb2d6'],
    [1, '#6f84ab'],
  ]);
  lights(0xbcd2ff, 0x25324f, 1.0, 0xc8dcff, 0.7, [-80, 70, -200]);

  orb(0xaec8ff, 170, 0.8, 0xf2f7ff, 38, [-90, 75, -330]);

  const aTex = tex('aurora');
  const ribbons = AURORA.map(([col, y, z]) => {
    const geo = new T.PlaneGeometry(460, 70, 80, 1);
    const mat = new T.MeshBasicMaterial({
      map: aTex,
      color: col,
      transparent: true,
      opacity: 0.55,
      blending: T.AdditiveBlending,
      depthWrite: false,
      side: T.DoubleSide,
      fog: false,
    });
    return mk(geo, mat, 0, y, z);
  });

  const RIDGES = [
    [-300, 100, 1],
    [-220, 70, 2],
    [-150, 45, 3],
  ];
  const slope = [0.3, 0.38, 0.58];
  const crest = [0.93, 0.96, 1.0];
  for (const [z, amp, s] of RIDGES) {
    ridge(z, amp, s, (x, k) => Math.pow(fbm(0.008 * x + 5 * k, 2 * k), 1.4) * 2.4, (h, a) => mix(slope, crest, clamp((1.3 * h) / a, 0, 1)));
  }

  const gh = (x, z) => sst(-25, -110, z) * 7 * (fbm(0.02 * x, 0.02 * z) - 0.2);
  ground(gh, (x, z) => mix([0.78, 0.86, 0.98], [0.97, 0.99, 1], fbm(0.05 * x, 0.05 * z)));

  forest(120, gh, -150, 150, -240, -24, (x, z) => Math.abs(x) < 14 && z > -80, [0x143a3c, 0x1a4a46, 0xe6f0ff], 0.8, 2.0);

  for (let i = 0; i < 9; i++) {
    const c = glow(0xffb060, 4.5, 0.9);
    c.position.set(rnd(-60, 70), 2.6, rnd(-150, -100));
  }

  const N = 1400;
  const flakes = field(N, () => [rnd(-45, 45), rnd(0, 32), rnd(-70, 16)], 0xffffff, 0.55, 0.9);
  flakes.name = 'flakes';

  const puffs = named(puffPool(8, 0xffffff));
  let flurry = 0;

  return {
    up(t, dtf) {
      for (let k = 0; k < 3; k++) {
        const r = ribbons[k];
        const p = r.geometry.attributes.position;
        const a = p.array;
        for (let i = 0; i < 162; i++) {
          const x = a[3 * i];
          a[3 * i + 1] = (i < 81 ? 35 : -35) + 8 * Math.sin(0.02 * x + 0.0008 * t + 2 * k);
          a[3 * i + 2] = 18 * Math.sin(0.03 * x + 0.0006 * t + k);
        }
        p.needsUpdate = true;
        r.material.opacity = 0.42 + 0.18 * Math.sin(0.0009 * t + 2 * k) + 0.2 * E.ev.hit;
      }
      aTex.offset.x = 0.00002 * t;

      flurry *= Math.pow(0.97, dtf);
      const gust = 0.02 * Math.sin(0.0003 * t);
      const a = posOf(flakes);
      for (let i = 0; i < N; i++) {
        const j = 3 * i;
        a[j + 1] -= (0.06 + 0.012 * ((37 * i) % 10)) * (1 + 3 * flurry) * dtf;
        a[j] += (gust + 0.01 * Math.sin(0.002 * t + i) + 0.01 * E.P.x + 0.03 * flurry) * dtf;
        if (a[j + 1] < 0) {
          a[j + 1] = 32;
          a[j] = rnd(-45, 45);
        }
      }
      touched(flakes);
      puffs.step(dtf);
    },
    hit() {
      flurry = 1;
      for (let i = 0; i < 3; i++) puffs.spawn(rnd(-10, 10), rnd(2, 8), -35, 14);
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Rocks: canyon at sunset.

export function rocks() {
  const T = THREE();
  base(0xe9996a, 80, 380, [0, 3.4, 14], 110);
  sky([
    [0, '#1b1024'],
    [0.28, '#4a2147'],
    [0.4, '#b85a5a'],
    [0.47, '#ff9a5a'],
    [0.5, '#ffd08a'],
    [0.505, '#7a4a3a'],
    [1, '#2a140e'],
  ]);
  lights(0xffb88a, 0x3a1a14, 0.85, 0xffc088, 1.1, [0, 30, -300]);

  const halo = orb(0xffb070, 360, 0.9, 0xfff0c0, 80, [0, 22, -340]);

  // World z = local z - 120.
  const canyon = terrain(
    520,
    520,
    120,
    120,
    (x, lz) => {
      const z = lz - 120;
      const wall = sst(14, 70, Math.abs(x)) * (1 - 0.8 * sst(-200, -330, z));
      return wall * (40 + 60 * fbm(0.02 * x, 0.02 * z)) + 3 * fbm(0.09 * x, 0.09 * z);
    },
    (x, lz, h) => {
      const z = lz - 120;
      if (h < 4) return mix([0.62, 0.45, 0.3], [0.72, 0.52, 0.34], fbm(0.1 * x, 0.1 * z));
      const b = 0.5 + 0.5 * Math.sin(0.55 * h + 4 * fbm(0.05 * x, 0.05 * z));
      return mix([0.52, 0.24, 0.15], [0.84, 0.5, 0.28], b);
    },
  );
  canyon.position.set(0, 0, -120);

  // The boulders are one instanced mesh: one draw call for all eighteen.
  const NB = 18;
  const stones = new T.InstancedMesh(
    new T.DodecahedronGeometry(1),
    new T.MeshLambertMaterial({ color: 0x6a3a28 }),
    NB,
  );
  const o = new T.Object3D();
  for (let i = 0; i < NB; i++) {
    const s = rnd(0.8, 3.2);
    o.position.set(rnd(-14, 14), 0.3 * s, rnd(-80, -10));
    o.scale.set(s, s * rnd(0.6, 1), s);
    o.rotation.set(rnd(0, 3), rnd(0, 3), 0);
    o.updateMatrix();
    stones.setMatrixAt(i, o.matrix);
  }
  stones.frustumCulled = false;
  E.scene.add(stones);

  const fan = new T.Group();
  fan.position.set(0, 22, -300);
  const rays = [];
  const rayTex = tex('ray');
  for (let i = 0; i < 7; i++) {
    const geo = new T.PlaneGeometry(14, 160);
    geo.translate(0, 80, 0);
    const m = new T.Mesh(
      geo,
      new T.MeshBasicMaterial({
        map: rayTex,
        color: 0xffd9a0,
        transparent: true,
        opacity: 0.3,
        blending: T.AdditiveBlending,
        depthWrite: false,
        side: T.DoubleSide,
        fog: false,
      }),
    );
    m.rotation.z = (i - 3) * 0.32;
    fan.add(m);
    rays.push(m);
  }
  E.scene.add(fan);

  const N = 200;
  const dust = field(N, () => [rnd(-30, 30), rnd(0.5, 25), rnd(-120, 10)], 0xffd9a8, 0.6, 0.5);
  dust.name = 'dust';

  const puffs = named(puffPool(10, 0xb98a62));

  return {
    up(t, dtf) {
      halo.material.opacity = 0.85 + 0.2 * E.ev.hit;
      for (let i = 0; i < 7; i++) rays[i].material.opacity = 0.22 + 0.12 * Math.sin(0.0008 * t + 1.3 * i);
      const a = posOf(dust);
      for (let i = 0; i < N; i++) {
        const j = 3 * i;
        a[j] += (0.02 + 0.01 * Math.sin(0.0005 * t + i)) * dtf;
        a[j + 1] += 0.006 * Math.sin(0.0007 * t + 1.9 * i) * dtf;
        if (a[j] > 30) a[j] = -30;
      }
      touched(dust);
      puffs.step(dtf);
    },
    hit() {
      for (let i = 0; i < 4; i++) puffs.spawn(rnd(-22, 22), rnd(1, 7), rnd(-70, -30), rnd(14, 26));
    },
  };
}
