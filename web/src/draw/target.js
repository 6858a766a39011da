// The target: its body in its moving frame, with the face, the hit marks, the stuck projectiles
// and the hit flash in that same frame, so everything on it moves, tilts, shakes and squashes.
import { S } from '../core/state.js';
import { rnd } from '../core/random.js';
import { drawFace, drawMark, faceSize } from './face.js';
import { drawShape } from './projectiles.js';
import {
  drawArchery,
  drawBoard,
  drawCrate,
  drawCutout,
  drawDarts,
  drawGong,
  drawGongFrame,
  drawKeeper,
  drawPillow,
  drawRangoli,
  tgShapePath,
} from './bodies.js';

export { circlePath, tgShapePath, drawRings, outlineRings, drawGongFrame, ARCH_RINGS, BR } from './bodies.js';
export { facePhoto } from './photo.js';

const BODY = {
  archery: drawArchery,
  darts: drawDarts,
  football: drawKeeper,
  snow: drawCrate,
  rocks: drawGong,
  knives: drawBoard,
  holi: drawRangoli,
  chappal: drawPillow,
  tomato: drawCutout,
  eggs: drawCutout,
};

/** The current scene's body in the target's local frame. */
export function drawTargetLocal() {
  const body = BODY[S.sc.id];
  if (body) body();
}

/** The whole target, once per frame. */
export function drawTarget() {
  const { g, tg, sc } = S;
  if (!sc) return;
  if (sc.id === 'rocks') drawGongFrame();
  g.save();
  try {
    g.translate(tg.x, tg.y);
    g.rotate(tg.rot);
    if (tg.shake > 0.02) g.translate(rnd(-5 * tg.shake, 5 * tg.shake), 0);
    g.scale(1 + 0.07 * tg.sq, 1 - 0.07 * tg.sq);

    drawTargetLocal();
    if (!S.photo && sc.id !== 'football') drawFace(faceSize());

    for (const m of S.marks) {
      g.save();
      g.translate(m.lx, m.ly);
      drawMark(m);
      g.restore();
    }
    for (const s of S.stuck) {
      g.save();
      g.translate(s.lx, s.ly);
      g.rotate(s.rot + Math.sin(1.6 * S.T) * 0.14 * (s.wob || 0));
      drawShape(s.kind, s);
      g.restore();
    }
    if (tg.flash > 0.01) {
      g.globalAlpha = 0.35 * tg.flash;
      g.fillStyle = '#fff3d6';
      tgShapePath();
      g.fill();
      g.globalAlpha = 1;
    }
  } finally {
    g.restore();
  }
}
