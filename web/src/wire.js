// Where the rules meet the page: each outlet of core/outlets.js connected to what answers it in
// ui/, audio/ and gl/. Imported once by main.js, before anything can play; "what a hit does" reads
// as the rules in core/hits.js calling these outlets in order, and this table saying who answers.
import { out } from './core/outlets.js';
import { updateHud, showOverlay, showStars, hideOverlay } from './ui/hud.js';
import { showScene } from './ui/sceneButtons.js';
import { applyUI } from './ui/controls.js';
import { buzz } from './ui/pointer.js';
import { sfx } from './audio/sfx.js';
import { comment } from './audio/commentary.js';
import { speak } from './audio/speech.js';
import { S } from './core/state.js';
import { GL, WARNING } from './gl/index.js';

/** The 3D scene of a newly current scene sc, or none; one warning when it cannot be shown. */
function scene3D(sc) {
  if (sc.no3d) GL.off();
  else {
    GL.set(sc.id);
    const err = GL.err();
    if (!GL.on && err) console.warn(WARNING, err);
  }
}

/** A restored WebGL context: the current scene's 3D backdrop is built again, as a scene change does. */
export function restored3D() {
  if (S.use3D && S.sc) scene3D(S.sc);
}

Object.assign(out, {
  updateHud,
  showOverlay,
  showStars,
  hideOverlay,
  showScene,
  applyUI,

  sfx,
  comment,
  speak: (text) => speak(text),

  buzz,

  hit3D: (str) => GL.hit(str),
  goal3D: (info) => GL.goal(info),
  scene3D,
  resize3D: () => GL.resize(),
  aiming3D: (on) => GL.aiming(on),
  pointer3D: (x, y) => GL.ptr(x, y),
});
