// Canvas-painted textures for the 3D scenes. Each key is painted once per page load and kept for
// the page's whole life; every scene that asks for a key again gets the same texture object.
// Grain and stones draw from the backdrop's random stream, never the game's.
import { rndFx as rnd } from '../core/random.js';

/** The cache: key -> three.js canvas texture. */
export const TX = new Map();

/**
 * The texture stored under `key`, painting it on first request: a w x h canvas handed to
 * paint(ctx, w, h), wrapped as a canvas texture; `rep` = [rx, ry] makes it repeat.
 */
export function ctex(key, w, h, paint, rep) {
  let t = TX.get(key);
  if (t) return t;
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  paint(c.getContext('2d'), w, h);
  t = new THREE.CanvasTexture(c);
  if (rep) {
    t.wrapS = t.wrapT = THREE.RepeatWrapping;
    t.repeat.set(rep[0], rep[1]);
  }
  TX.set(key, t);
  return t;
}

const FONT = '"Segoe UI",Arial,sans-serif';

function radial(stops) {
  return (g, w, h) => {
    const r = g.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
    for (const [o, a] of stops) r.addColorStop(o, `rgba(255,255,255,${a})`);
    g.fillStyle = r;
    g.fillRect(0, 0, w, h);
  };
}

function ray(g, w, h) {
  const v = g.createLinearGradient(0, h, 0, 0);
  v.addColorStop(0, 'rgba(255,255,255,0.7)');
  v.addColorStop(1, 'rgba(255,255,255,0)');
  g.fillStyle = v;
  g.fillRect(0, 0, w, h);
  g.globalCompositeOperation = 'destination-out';
  const s = g.createLinearGradient(0, 0, w, 0);
  s.addColorStop(0, 'rgba(0,0,0,1)');
  s.addColorStop(0.5, 'rgba(0,0,0,0)');
  s.addColorStop(1, 'rgba(0,0,0,1)');
  g.fillStyle = s;
  g.fillRect(0, 0, w, h);
  g.globalCompositeOperation = 'source-over';
}

function wood(g, w, h) {
  g.fillStyle = '#4b2d17';
  g.fillRect(0, 0, w, h);
  for (let i = 0; i < 8; i++) {
    const x0 = i * 64;
    const s = rnd(-14, 14);
    g.fillStyle = `rgb(${75 + s},${45 + 0.6 * s},${22 + 0.3 * s})`;
    g.fillRect(x0, 0, 62, h);
    for (let j = 0; j < 14; j++) {
      const gx = x0 + rnd(4, 58);
      g.strokeStyle = `rgba(0,0,0,${rnd(0.05, 0.16)})`;
      g.lineWidth = rnd(0.6, 1.8);
      g.beginPath();
      for (let y = 0; y <= h; y += 32) {
        const x = gx + 3 * Math.sin(0.03 * y + j);
        if (y === 0) g.moveTo(x, y);
        else g.lineTo(x, y);
      }
      g.stroke();
    }
    g.fillStyle = 'rgba(0,0,0,.55)';
    g.fillRect(x0 + 62, 0, 2, h);
    g.fillStyle = 'rgba(255,220,170,.08)';
    g.fillRect(x0, 0, 2, h);
  }
}

function parq(g) {
  for (let r = 0; r < 8; r++) {
    for (let c = 0; c < 8; c++) {
      const x = c * 64;
      const y = r * 64;
      const s = rnd(-10, 10);
      g.fillStyle = `rgb(${96 + s},${58 + 0.6 * s},${30 + 0.3 * s})`;
      g.fillRect(x, y, 64, 64);
      g.strokeStyle = 'rgba(0,0,0,.35)';
      g.lineWidth = 2;
      g.strokeRect(x, y, 64, 64);
      g.strokeStyle = 'rgba(0,0,0,.12)';
      g.lineWidth = 1;
      g.beginPath();
      for (const k of [16, 32, 48]) {
        if ((c + r) % 2 === 1) {
          g.moveTo(x, y + k);
          g.lineTo(x + 64, y + k);
        } else {
          g.moveTo(x + k, y);
          g.lineTo(x + k, y + 64);
        }
      }
      g.stroke();
    }
  }
}

function log(g, w) {
  for (let i = 0; i < 8; i++) {
    const y0 = i * 64;
    const v = g.createLinearGradient(0, y0, 0, y0 + 64);
    v.addColorStop(0, '#7a4a26');
    v.addColorStop(0.45, '#5e3519');
    v.addColorStop(1, '#2e1808');
    g.fillStyle = v;
    g.fillRect(0, y0, w, 64);
    for (let j = 0; j < 10; j++) {
      const gy = y0 + rnd(8, 56);
      g.strokeStyle = `rgba(0,0,0,${rnd(0.06, 0.18)})`;
      g.lineWidth = rnd(0.6, 1.6);
      g.beginPath();
      for (let x = 0; x <= w; x += 32) {
        const y = gy + 2 * Math.sin(0.02 * x + j);
        if (x === 0) g.moveTo(x, y);
        else g.lineTo(x, y);
      }
      g.stroke();
    }
    g.fillStyle = 'rgba(0,0,0,.6)';
    g.fillRect(0, y0 + 62, w, 2);
  }
}

function stone(g, w, h) {
  g.fillStyle = '#2c2723';
  g.fillRect(0, 0, w, h);
  for (let r = 0; r < 8; r++) {
    const y = r * 64;
    let x = -rnd(0, 40);
    while (x < w) {
      const sw = rnd(50, 100);
      const s = rnd(-14, 14);
      g.fillStyle = `rgb(${92 + s},${84 + s},${76 + s})`;
      g.fillRect(x + 2, y + 2, sw - 4, 60);
      x += sw;
    }
  }
}

function diamond(g, inset, w) {
  const m = w / 2;
  g.beginPath();
  g.moveTo(m, inset);
  g.lineTo(w - inset, m);
  g.lineTo(m, w - inset);
  g.lineTo(inset, m);
  g.closePath();
  g.fill();
}

function rug(g, w, h) {
  g.fillStyle = '#6b1d1d';
  g.fillRect(0, 0, w, h);
  for (let i = 0; i < 8; i++) {
    g.fillStyle = i % 2 === 0 ? '#2a3a4a' : '#d9c08a';
    g.fillRect(12 + 4 * i, 12 + 4 * i, 232 - 8 * i, 3);
  }
  g.fillStyle = '#d9c08a';
  diamond(g, 50, w);
  g.fillStyle = '#6b1d1d';
  diamond(g, 80, w);
}

function neon(g, w, h) {
  g.font = `bold 96px ${FONT}`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = '#ff9ccb';
  g.shadowColor = '#ff2f8f';
  for (const blur of [30, 12]) {
    g.shadowBlur = blur;
    g.fillText('BULLSEYE', w / 2, h / 2);
  }
}

const BOARD_COLS = ['#e7b96a', '#5fd0ff', '#ff5f8f', '#7dff9a'];

function board(g, w, h) {
  g.fillStyle = '#0a1020';
  g.fillRect(0, 0, w, h);
  g.font = `bold 34px ${FONT}`;
  g.textBaseline = 'middle';
  g.textAlign = 'left';
  for (let i = 0; i < 4; i++) {
    g.fillStyle = BOARD_COLS[i];
    // At 34 px the line is about twice a segment's width: held to the segment (20 px clear each
    // side) so the four slogans read one after another instead of overprinting.
    g.fillText('RELEASE  \u2022  RELAX  \u2022  REPEAT', i * 256 + 20, h / 2, 216);
    g.fillStyle = 'rgba(255,255,255,.08)';
    g.fillRect(i * 256, 0, 2, h);
  }
}

function aurora(g, w, h) {
  for (let x = 0; x < w; x++) {
    const a = 0.35 + 0.65 * Math.abs(Math.sin(0.07 * x) * Math.cos(0.021 * x));
    const v = g.createLinearGradient(0, 0, 0, h);
    v.addColorStop(0, 'rgba(255,255,255,0)');
    v.addColorStop(0.7, `rgba(255,255,255,${a})`);
    v.addColorStop(1, 'rgba(255,255,255,0.04)');
    g.fillStyle = v;
    g.fillRect(x, 0, 1, h);
  }
}

/** The engine's own textures: key -> [width, height, painting, repeat]. */
export const TEX = {
  glow: [128, 128, radial([[0, 1], [0.25, 0.55], [1, 0]])],
  puff: [128, 128, radial([[0, 0.8], [0.5, 0.35], [1, 0]])],
  ray: [64, 256, ray],
  wood: [512, 512, wood, [3, 1]],
  parq: [512, 512, parq, [5, 5]],
  log: [512, 512, log, [3, 1.2]],
  stone: [512, 512, stone, [1, 1]],
  rug: [256, 256, rug],
  neon: [512, 160, neon],
  board: [1024, 64, board],
  aurora: [512, 128, aurora, [1, 1]],
};

/** One of the engine's own textures by key ("glow", "wood", "neon", ...). */
export function tex(key) {
  const d = TEX[key];
  if (!d) throw new Error('no texture ' + key);
  return ctex(key, d[0], d[1], d[2], d[3]);
}
