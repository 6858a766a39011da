// Page start-up, run once when the page script loads: connects the rules to the page, wires the
// handlers, applies the settings, loads the best scores, starts the 3D module, shows the first
// scene card and starts the loop.
import { restored3D } from './wire.js';
import { S } from './core/state.js';
import { load } from './core/storage.js';
import { SC_LIST } from './core/scenes.js';
import { resize, setScene } from './core/layout.js';
import { out } from './core/outlets.js';
import { loadBest } from './core/round.js';
import { frame, setMeter } from './frame.js';
import { startProbe } from './probe.js';
import { wirePointer } from './ui/pointer.js';
import { mountHud } from './ui/hud.js';
import { wireIdle } from './ui/idle.js';
import { mountLayers, layoutLayers } from './ui/layers.js';
import {
  applySettings,
  applyUI,
  buildSceneButtons,
  label3D,
  mountControls,
  offerVoice,
  wirePhoto,
  wireStart,
  wireToggle,
  warmAudio,
} from './ui/controls.js';
import { GL } from './gl/index.js';
import { fadeTo3D } from './backdrops/handover.js';
import { bannerBox } from './draw/effects.js';
import { bubbleBox } from './draw/face.js';
import { figureBox } from './core/face.js';
import { sfx, crowd } from './audio/sfx.js';
import { comment } from './audio/commentary.js';
import * as speech from './audio/speech.js';

mountHud();
mountControls();

// Input: aiming on the game canvas, device tilt and the curl slider; the photo controls; both
// start buttons.
wirePointer();
wireIdle();
wirePhoto();
wireStart();

applySettings();
wireToggle();
buildSceneButtons();

S.bestMap = loadBest();

// The panels first: the scene's layout reads the free band they leave.
window.addEventListener('resize', layoutLayers);
window.addEventListener('resize', resize);

S.use3D = load('zt_3d') !== '0';
label3D();

S.sIdx = 0;
S.sc = SC_LIST[0];
// The panels are measured before the first scene is laid out, so its target keeps clear of them.
mountLayers();
resize();
setScene(0);

if (window.innerWidth < 700) S.manualOff = true;
applyUI();
layoutLayers();

// The benchmark asks for per-frame script times by defining this global before the page loads, or,
// in the real window, by the address (probe.js).
if (typeof window.MH_METER === 'object' && window.MH_METER) setMeter(window.MH_METER);
else {
  const m = { samples: [] };
  if (startProbe(m)) setMeter(m);
}

// Tests that define MH_PROBE before load may play sounds and raise commentary events directly.
if (typeof window.MH_PROBE === 'object' && window.MH_PROBE) Object.assign(window.MH_PROBE, { sfx, crowd, comment });
if (typeof window.MH_PROBE === 'object' && window.MH_PROBE) window.MH_PROBE.speech = speech;
// ... and read where this frame's banner and speech bubble were drawn.
if (typeof window.MH_PROBE === 'object' && window.MH_PROBE) window.MH_PROBE.boxes = { bannerBox, bubbleBox, layoutLayers, figureBox: () => figureBox(S.sc.id, S.tg) };

requestAnimationFrame(frame);

// The 3D backdrop starts once the first frame has drawn the 2D one: loading three.js, making the
// renderer, building the scene and compiling its shaders never hold back the first frame. A still
// of the 2D backdrop then fades out over it.
function start3D() {
  GL.init(restored3D);
  GL.resize();
  if (S.use3D) out.scene3D(S.sc);
  if (GL.on && S.use3D) fadeTo3D(document.getElementById('gl'));
}
// The audio context is made then too (where sound is on): its start holds the script as long.
requestAnimationFrame(() =>
  requestAnimationFrame(() => {
    warmAudio();
    GL.load('three.min.js', start3D);
  }),
);
// The recorded target voice can be offered once the voice pack is there.
const pack = document.getElementById('voJs');
if (pack) pack.addEventListener('load', offerVoice, { once: true });
