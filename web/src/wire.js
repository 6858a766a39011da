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
import { GL } from './gl/index.js';

/** The 3D scene of a newly current scene sc, or none; one warning when it cannot be shown. */
function scene3D(sc) {
  if (sc.no3d) GL.off();
  else {
    GL.set(sc.id);
    const err = GL.err();
    if (!GL.on && err) console.warn('3D backdrop unavailable, using the 2D backdrop:', err);
  }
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
});
