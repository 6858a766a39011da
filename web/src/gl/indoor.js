// The stadium and the two rooms behind the play: the night stadium (football), whose painted goal
// line is solved to lie under the 2D goal, the lounge bar (darts) and the firelit log cabin
// (knives). Each builder composes its scene from the engine's utilities and returns its controller.
import { S } from '../core/state.js';
import { E, base, mk, glow, sky, field, swinger, ctex, tex, rnd, rand, clamp } from './builders.js';

const THREE = () => globalThis.THREE;

const RIGHT = Math.PI / 2;

function hemi(skyCol, groundCol, i) {
  E.scene.add(new (THREE().HemisphereLight)(skyCol, groundCol, i));
}

function point(col, i, range, x, y, z, parent = E.scene) {
  const l = new (THREE().PointLight)(col, i, range, 2);
  l.position.set(x, y, z);
  parent.add(l);
  return l;
}

const lit = (o) => new (THREE().MeshLambertMaterial)(o);
const flat = (o) => new (THREE().MeshBasicMaterial)(o);

/** A textured or plain additive plane material, untouched by fog. */
function additive(map, color, opacity, twoSided) {
  const T = THREE();
  return flat({
    map,
    color,
    transparent: true,
    opacity,
    blending: T.AdditiveBlending,
    depthWrite: false,
    side: twoSided ? T.DoubleSide : T.FrontSide,
    fog: false,
  });
}

/** A plane of w x d lying flat, facing up (or down with `down`), at (x, y, z). */
function floorPlane(w, d, mat, x, y, z, down) {
  const m = mk(new (THREE().PlaneGeometry)(w, d), mat, x, y, z);
  m.rotation.x = down ? RIGHT : -RIGHT;
  return m;
}

/** A vertical plane facing the camera, or turned by `ry` about y. */
function wall(w, h, mat, x, y, z, ry = 0) {
  const m = mk(new (THREE().PlaneGeometry)(w, h), mat, x, y, z);
  m.rotation.y = ry;
  return m;
}

const box = (w, h, d) => new (THREE().BoxGeometry)(w, h, d);

/**
 * A room w wide, d deep and h high, centred on x = 0 and z = z and open towards the camera: back
 * and side walls of wallMat, the floor of floorMat and a plain ceiling of ceilColor.
 */
function room(w, d, h, z, wallMat, floorMat, ceilColor) {
  wall(w, h, wallMat, 0, h / 2, z - d / 2);
  wall(d, h, wallMat, -w / 2, h / 2, z, RIGHT);
  wall(d, h, wallMat, w / 2, h / 2, z, -RIGHT);
  floorPlane(w, d, floorMat, 0, 0, z);
  floorPlane(w, d, lit({ color: ceilColor }), 0, h, z, true);
}

// ---------------------------------------------------------------------------------------------
// Football: night stadium.

// Goal width and goal line depth in world units, and the eye height.
const GW = 18;
const ZG = -100;
const CH = 2.2;

/** The pitch texture: mown stripes only; the markings are geometry (pitchMarks), sharp near and far. */
function paintPitch(g, w) {
  for (let i = 0; i < 26; i++) {
    g.fillStyle = i % 2 ? '#1f6b3a' : '#1a5d33';
    g.fillRect(0, i * 40, w, 40);
  }
}

// The pitch plane: 160 x 260 units centred on z = -60, laid out in the 1024 x 1024 plan units
// the markings are given in (plan y grows toward the viewer; the goal line is at y = 355).
const PLAN = { x: (u) => -80 + (160 * u) / 1024, z: (v) => -190 + (260 * v) / 1024 };
const LINE_W = 0.3; // world units: a painted line's width

/**
 * The markings around the far goal as flat white strips just above the grass, one geometry: the
 * goal line, the penalty area, the goal area, the arc and the penalty spot. As geometry they keep
 * the same sharp edge at any distance and window size, where lines painted into the pitch
 * texture blur into wide bands close to the camera.
 */
function pitchMarks() {
  const T = THREE();
  const pos = [];
  const y = 0.02;
  const strip = (u0, v0, u1, v1) => {
    const x0 = PLAN.x(u0);
    const z0 = PLAN.z(v0);
    const x1 = PLAN.x(u1);
    const z1 = PLAN.z(v1);
    const len = Math.hypot(x1 - x0, z1 - z0) || 1;
    // Half the width across the strip, and half of it again along, so corners close.
    const nx = (-(z1 - z0) / len) * (LINE_W / 2);
    const nz = ((x1 - x0) / len) * (LINE_W / 2);
    const ex = ((x1 - x0) / len) * (LINE_W / 2);
    const ez = ((z1 - z0) / len) * (LINE_W / 2);
    const a = [x0 - ex + nx, y, z0 - ez + nz];
    const b = [x0 - ex - nx, y, z0 - ez - nz];
    const c = [x1 + ex - nx, y, z1 + ez - nz];
    const d = [x1 + ex + nx, y, z1 + ez + nz];
    pos.push(...a, ...b, ...c, ...a, ...c, ...d);
  };
  const box = (u0, v0, u1, v1) => {
    strip(u0, v0, u1, v0);
    strip(u1, v0, u1, v1);
    strip(u1, v1, u0, v1);
    strip(u0, v1, u0, v0);
  };
  strip(0, 355, 1024, 355);
  box(195, 355, 829, 515);
  box(368, 355, 656, 408);
  // The arc outside the penalty area: a circle in the world, an ellipse in plan units.
  const n = 24;
  const a0 = 0.652;
  const a1 = Math.PI - 0.652;
  for (let i = 0; i < n; i++) {
    const p = a0 + ((a1 - a0) * i) / n;
    const q = a0 + ((a1 - a0) * (i + 1)) / n;
    strip(512 + 144 * Math.cos(p), 461 + 89 * Math.sin(p), 512 + 144 * Math.cos(q), 461 + 89 * Math.sin(q));
  }
  const geo = new T.BufferGeometry();
  geo.setAttribute('position', new T.Float32BufferAttribute(pos, 3));
  geo.computeVertexNormals();
  const mat = lit({ color: 0xebebeb, side: T.DoubleSide });
  mk(geo, mat);
  const spot = mk(new T.CircleGeometry(0.45, 16), mat, PLAN.x(512), y, PLAN.z(461));
  spot.rotation.x = -RIGHT;
}

/**
 * The camera rig that puts the painted goal line (z = -100) at screen height info.y with the goal's
 * 18 units spanning info.w px, for a window of W x H and a vertical field of view of fov degrees.
 * Returns the base position, the look-at point, the ground distance D and the tilt delta.
 */
export function solveGoal(info, W, H, fov) {
  const tv = Math.tan(((fov / 2) * Math.PI) / 180);
  const th = (tv * W) / H;
  const phi = Math.atan((info.y / H - 0.5) * 2 * tv);
  const Z = (GW * W) / (2 * th * info.w);
  let D = Z;
  let delta = 0;
  for (let i = 0; i < 4; i++) {
    delta = Math.atan2(CH, D) - phi;
    D = (Z - CH * Math.sin(delta)) / Math.cos(delta);
  }
  const cz = ZG + D;
  return { b: [0, CH, cz], l: [0, CH - 100 * Math.tan(delta), cz - 100], D, delta, tv, th };
}

export function football() {
  const T = THREE();
  base(0x07101f, 80, 430, [0, CH, 30], 100);
  E.cam._par = 0.2;
  sky([
    [0, '#02040c'],
    [0.3, '#060f26'],
    [0.46, '#10244a'],
    [0.5, '#1d3a66'],
    [0.505, '#0a1424'],
    [1, '#050a14'],
  ]);
  hemi(0xbcd4ff, 0x0a1a10, 0.85);
  const sun = new T.DirectionalLight(0xffffff, 0.8);
  sun.position.set(0, 90, 40);
  E.scene.add(sun);

  const stars = field(
    260,
    () => {
      const a = rnd(0, 2 * Math.PI);
      const e = rnd(0.12, 1.2);
      return [450 * Math.cos(a) * Math.cos(e), 450 * Math.sin(e), -Math.abs(450 * Math.sin(a) * Math.cos(e))];
    },
    0xdfe9ff,
    2.2,
    0.8,
  );
  stars.material.fog = false;

  floorPlane(160, 260, lit({ map: ctex('pitch', 1024, 1024, paintPitch) }), 0, 0, -60);
  pitchMarks();

  const boardMat = flat({ map: tex('board'), color: 0xb3b3b3, fog: false });
  wall(200, 3, boardMat, 0, 1.6, -127);

  const tierMat = lit({ color: 0x0d1626 });
  for (let i = 0; i < 5; i++) mk(box(300, 3, 6), tierMat, 0, 1.5 + 3 * i, -135 - 6 * i);

  // The crowd: 460 spectators on each of the five tiers, one point cloud.
  const NC = 2300;
  const cPos = new Float32Array(3 * NC);
  const cCol = new Float32Array(3 * NC);
  const rest = new Float32Array(NC);
  const ph = new Float32Array(NC);
  const c = new T.Color();
  for (let n = 0; n < NC; n++) {
    const i = Math.floor(n / 460);
    rest[n] = 3.4 + 3 * i;
    cPos[3 * n] = rnd(-70, 70);
    cPos[3 * n + 1] = rest[n];
    cPos[3 * n + 2] = -133 - 6 * i;
    c.setHSL(rand(), 0.55, rnd(0.35, 0.7));
    cCol[3 * n] = c.r;
    cCol[3 * n + 1] = c.g;
    cCol[3 * n + 2] = c.b;
    ph[n] = rand();
  }
  const cGeo = new T.BufferGeometry();
  cGeo.setAttribute('position', new T.BufferAttribute(cPos, 3));
  cGeo.setAttribute('color', new T.BufferAttribute(cCol, 3));
  const crowd = new T.Points(
    cGeo,
    new T.PointsMaterial({
      map: tex('glow'),
      size: 1.5,
      vertexColors: true,
      transparent: true,
      opacity: 0.95,
      depthWrite: false,
    }),
  );
  crowd.frustumCulled = false;
  crowd.name = 'crowd';
  E.scene.add(crowd);

  const mastGeo = new T.CylinderGeometry(0.7, 1.1, 34, 8);
  const mastMat = lit({ color: 0x0a1222 });
  const headGeo = box(9, 4.5, 1.6);
  const headMat = flat({ color: 0xfffbe8, fog: false });
  const coneGeo = new T.CylinderGeometry(1.6, 16, 44, 18, 1, true);
  const coneMat = additive(null, 0xfff2cc, 0.055, true);
  const towers = [-1, 1].map((sx) => {
    const g = new T.Group();
    g.position.set(40 * sx, 0, -125);
    const mast = new T.Mesh(mastGeo, mastMat);
    mast.position.set(0, 17, 0);
    const head = new T.Mesh(headGeo, headMat);
    head.position.set(0, 35.5, 1);
    head.rotation.z = 0.1 * sx;
    const glare = glow(0xfff6d8, 62, 0.95);
    glare.position.set(0, 35.5, 3);
    const cone = new T.Mesh(coneGeo, coneMat);
    cone.position.set(-11 * sx, 15, 12);
    cone.rotation.z = 0.3 * sx;
    head.name = 'lampHead';
    g.name = 'tower';
    g.add(mast, head, glare, cone);
    E.scene.add(g);
    return { g, sx };
  });

  const flashes = [];
  for (let i = 0; i < 14; i++) {
    const f = glow(0xffffff, 3.4, 0);
    f.userData.o = 0;
    f.visible = false;
    flashes.push(f);
  }

  let cheer = 0;

  return {
    up(t, dtf) {
      stars.material.opacity = 0.65 + 0.25 * Math.sin(0.002 * t);
      const grey = 0.7 + 0.7 * E.ev.hit;
      boardMat.color.setRGB(grey, grey, grey);

      cheer *= Math.pow(0.985, dtf);
      for (const f of flashes) {
        if (f.userData.o <= 0.02 && rand() < 0.004 * (1 + 8 * cheer)) {
          const ti = Math.floor(rand() * 5);
          f.position.set(rnd(-60, 60), 3 + 3 * ti + 2.4, -133 - 6 * ti);
          f.userData.o = 1;
        }
        f.userData.o *= Math.pow(0.86, dtf);
        f.material.opacity = f.userData.o;
        f.visible = f.userData.o > 0.003;
      }

      const hop = 0.15 + 1.6 * cheer;
      for (let n = 0; n < NC; n++) {
        const p = ph[n];
        cPos[3 * n + 1] = rest[n] + Math.max(0, Math.sin(0.006 * t * (0.8 + 0.4 * p) + 20 * p)) * hop;
      }
      cGeo.attributes.position.needsUpdate = true;
    },
    fit(info) {
      const r = solveGoal(info, S.W, S.H, E.baseFov);
      E.cam._b.set(r.b[0], r.b[1], r.b[2]);
      E.cam._l.set(r.l[0], r.l[1], r.l[2]);
      const Dt = r.D + 25;
      const half = r.th * Dt * 0.8;
      const el = Math.atan(0.64 * r.tv) - r.delta;
      const s = clamp((Dt * Math.tan(el) + CH) / 35.5, 0.3, 1);
      for (const { g, sx } of towers) {
        g.position.x = sx * half;
        g.scale.setScalar(s);
      }
    },
    hit() {
      cheer = 1;
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Darts: lounge bar.

/** Multiplies a Lambert material's emissive colour by the instance colour, so instances glow in their own colour. */
function glowInOwnColour(mat) {
  mat.onBeforeCompile = (sh) => {
    sh.fragmentShader = sh.fragmentShader.replace(
      'vec3 totalEmissiveRadiance = emissive;',
      'vec3 totalEmissiveRadiance = emissive * vColor;',
    );
  };
  return mat;
}

export function darts() {
  const T = THREE();
  base(0x120a06, 25, 110, [0, 3.6, 15], 34);
  hemi(0xffd7a8, 0x1a0e07, 0.55);

  room(44, 40, 18, 2, lit({ map: tex('wood') }), lit({ map: tex('parq') }), 0x140c07);

  const shelfGeo = box(9, 0.3, 1.6);
  const shelfMat = lit({ color: 0x2a170a });
  // 36 bottles as one instanced mesh of a unit-height cylinder, each stretched to its height.
  const bottles = new T.InstancedMesh(
    new T.CylinderGeometry(0.28, 0.34, 1, 10),
    glowInOwnColour(lit({ color: 0xffffff, emissive: 0xffffff, emissiveIntensity: 0.35 })),
    36,
  );
  const o = new T.Object3D();
  const col = new T.Color();
  let n = 0;
  for (const bx of [-13, 13]) {
    for (const by of [7, 10.5]) {
      mk(shelfGeo, shelfMat, bx, by, -17.1);
      for (let i = 0; i < 9; i++) {
        const h = rnd(1.4, 2.1);
        o.position.set(bx - 4 + i, by + 0.15 + h / 2, -17.1);
        o.scale.set(1, h, 1);
        o.updateMatrix();
        bottles.setMatrixAt(n, o.matrix);
        col.setHSL(rnd(0.04, 0.14), 0.8, rnd(0.25, 0.45));
        bottles.setColorAt(n, col);
        n++;
      }
    }
  }
  bottles.frustumCulled = false;
  E.scene.add(bottles);

  const sign = wall(14, 4.4, flat({ map: tex('neon'), transparent: true, depthWrite: false }), 0, 14, -17.8);
  const signGlow = glow(0xff2f8f, 26, 0.5);
  sign.name = 'sign';
  signGlow.position.set(0, 14, -17.5);
  // Only half a unit before the wall, the camera-facing sprite would be cut by it into a hard-edged
  // rectangle: the glow is drawn without the depth test.
  signGlow.material.depthTest = false;

  const cordGeo = new T.CylinderGeometry(0.06, 0.06, 7, 6);
  const cordMat = flat({ color: 0x0a0603 });
  const shadeGeo = new T.CylinderGeometry(0.6, 2.2, 1.8, 20, 1, true);
  const shadeMat = flat({ color: 0x1b120b, side: T.DoubleSide });
  const coneGeo = new T.CylinderGeometry(0.8, 7, 12, 24, 1, true);
  const coneMat = additive(null, 0xffc27a, 0.07, true);
  const poolMat = additive(tex('glow'), 0xffb060, 0.35, false);
  const lamps = [-8, 8].map((x) => {
    const g = new T.Group();
    g.position.set(x, 18, -8);
    const cord = new T.Mesh(cordGeo, cordMat);
    cord.position.y = -3.5;
    const shade = new T.Mesh(shadeGeo, shadeMat);
    shade.position.y = -7.6;
    const bulb = glow(0xffd9a0, 9, 1);
    bulb.position.y = -8.1;
    const cone = new T.Mesh(coneGeo, coneMat);
    cone.position.y = -14.4;
    g.name = 'lamp';
    g.add(cord, shade, bulb, cone);
    point(0xffc27a, 1.1, 45, 0, -8.6, 0, g);
    E.scene.add(g);
    floorPlane(16, 16, poolMat, x, 0.05, -8);
    return { x, sw: swinger(g, 0.012) };
  });

  const NM = 110;
  const motes = field(NM, () => [rnd(-14, 14), rnd(2, 16), rnd(-16, 8)], 0xffdca0, 0.4, 0.6);
  motes.name = 'motes';

  let flicker = 0;

  return {
    up(t, dtf) {
      const a = motes.geometry.attributes.position.array;
      for (let i = 0; i < NM; i++) {
        const j = 3 * i;
        a[j] += 0.004 * Math.sin(0.0004 * t + i) * dtf;
        a[j + 1] += (0.003 * Math.cos(0.0003 * t + 1.3 * i) - 0.0015) * dtf;
        if (a[j + 1] < 1) a[j + 1] = 16;
      }
      motes.geometry.attributes.position.needsUpdate = true;

      flicker = Math.max(0, flicker - 0.02 * dtf);
      const f = rand() < 0.03 + 0.3 * flicker ? 0.35 : 1;
      sign.material.opacity = 0.88 * f;
      signGlow.material.opacity = 0.5 * f;

      for (const l of lamps) l.sw.step(t, dtf, l.x);
    },
    hit(s) {
      for (const l of lamps) l.sw.kick(0.012 * s * (rand() < 0.5 ? -1 : 1));
      flicker = 1;
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Knives: log cabin by firelight.

/** The cabin's night window: a deep blue gradient with fourteen stars in its upper part. */
function paintNight(g, w, h) {
  const v = g.createLinearGradient(0, 0, 0, h);
  v.addColorStop(0, '#0c1838');
  v.addColorStop(1, '#33507f');
  g.fillStyle = v;
  g.fillRect(0, 0, w, h);
  g.fillStyle = '#ffffff';
  for (let i = 0; i < 14; i++) g.fillRect(rnd(0, w), rnd(0, 0.6 * h), 1.5, 1.5);
}

const FLAMES = [
  [0xff7a1a, 6.5, 2],
  [0xffb040, 4.8, 2.5],
  [0xffe080, 3.2, 3],
];

export function knives() {
  const T = THREE();
  base(0x120a05, 30, 120, [0, 4.5, 16], 36);
  hemi(0xffc79a, 0x1a0d06, 0.5);
  const moon = new T.DirectionalLight(0x7a9cff, 0.35);
  moon.position.set(20, 12, -10);
  E.scene.add(moon);

  room(36, 40, 16, 0, lit({ map: tex('log') }), lit({ map: tex('wood') }), 0x1a0f08);
  const beamGeo = box(0.9, 0.9, 40);
  const beamMat = lit({ color: 0x2a170b });
  for (const x of [-14, -7, 0, 7, 14]) mk(beamGeo, beamMat, x, 15.5, 0);
  floorPlane(14, 9, lit({ map: tex('rug') }), 0, 0.03, -6);

  mk(box(10, 10, 3), lit({ map: tex('stone') }), -9, 5, -18.5);
  mk(box(4.6, 4.2, 1), flat({ color: 0x0a0402 }), -9, 2.5, -17.2);
  const dark = lit({ color: 0x2a170a });
  mk(box(11.5, 0.7, 3.6), dark, -9, 10.2, -18.4);
  const logGeo = new T.CylinderGeometry(0.35, 0.35, 3.4, 8);
  const barkMat = lit({ color: 0x3a1e0c });
  [
    [-9.8, 0.16],
    [-8.2, -0.16],
  ].forEach(([x, yaw]) => {
    const m = mk(logGeo, barkMat, x, 0.8, -16.8);
    m.rotation.set(0, yaw, RIGHT);
  });
  const flames = FLAMES.map(([c, size, y], i) => {
    const f = glow(c, size, 0.95);
    f.position.set(-9, y, -16.6);
    return { f, size, y, i };
  });
  const fire = point(0xff8a3a, 1.7, 60, -9, 3.4, -15);
  const NE = 46;
  const embers = field(NE, () => [-9 + rnd(-1.5, 1.5), rnd(2, 12), -16.8 + rnd(-0.6, 0.6)], 0xffa040, 0.35, 0.9);
  embers.name = 'embers';

  wall(6, 8, flat({ map: ctex('night', 64, 128, paintNight) }), 8, 8, -19.9);
  mk(box(6.6, 0.5, 0.6), dark, 8, 12.2, -19.6);
  mk(box(6.6, 0.5, 0.6), dark, 8, 3.8, -19.6);
  mk(box(0.5, 8.4, 0.6), dark, 5, 8, -19.6);
  mk(box(0.5, 8.4, 0.6), dark, 11, 8, -19.6);
  mk(box(0.4, 8, 0.6), dark, 8, 8, -19.6);

  const shaft = mk(new T.PlaneGeometry(9, 18), additive(tex('ray'), 0x8aaaff, 0.22, true), 5, 7, -14);
  shaft.rotation.set(0.1, 0.3, 0.35);
  floorPlane(10, 10, additive(tex('glow'), 0x6f8fff, 0.25, false), 4, 0.06, -8);

  const lantern = new T.Group();
  lantern.position.set(5, 16, -6);
  const iron = flat({ color: 0x1a0f08 });
  const parts = [
    [new T.CylinderGeometry(0.07, 0.07, 6, 6), flat({ color: 0x0a0603 }), -3],
    [new T.ConeGeometry(1.8, 1.2, 4), iron, -6.4],
    [box(1.8, 2.4, 1.8), flat({ color: 0xffc77a, transparent: true, opacity: 0.85 }), -7.8],
    [box(2.1, 0.3, 2.1), iron, -9.1],
  ];
  for (const [geo, mat, y] of parts) {
    const m = new T.Mesh(geo, mat);
    m.position.y = y;
    lantern.add(m);
  }
  const lGlow = glow(0xffb060, 12, 0.8);
  lGlow.position.y = -7.8;
  lantern.add(lGlow);
  const lLight = point(0xffb060, 0.9, 35, 0, -7.8, 0, lantern);
  E.scene.add(lantern);
  const sw = swinger(lantern, 0.02);

  let flare = 0;

  return {
    up(t, dtf) {
      flare *= Math.pow(0.95, dtf);
      sw.step(t, dtf, 3);
      const f = 0.85 + 0.08 * Math.sin(0.013 * t) + 0.06 * Math.sin(0.041 * t) + 0.6 * flare;
      fire.intensity = 1.7 * f;
      for (const { f: s, size, y, i } of flames) {
        const k = f * (1 + 0.12 * Math.sin(0.02 * t + 2 * i));
        s.scale.set(size * k, size * k * 1.15, 1);
        s.position.y = y + 0.15 * Math.sin(0.015 * t + i);
      }
      const a = embers.geometry.attributes.position.array;
      for (let i = 0; i < NE; i++) {
        const j = 3 * i;
        a[j + 1] += (0.03 + 0.004 * ((13 * i) % 10) + 0.04 * flare) * dtf;
        a[j] += 0.01 * Math.sin(0.003 * t + i) * dtf;
        if (a[j + 1] > 13) {
          a[j + 1] = 2;
          a[j] = -9 + rnd(-1.5, 1.5);
        }
      }
      embers.geometry.attributes.position.needsUpdate = true;
      lLight.intensity = 0.9 + 0.05 * Math.sin(0.02 * t);
    },
    hit(s) {
      sw.kick(0.012 * s * (rand() < 0.5 ? -1 : 1));
      flare = 1;
    },
  };
}
