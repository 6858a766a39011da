// The page's controls: start buttons, scene buttons, the controls layer's visibility and the 3D
// backdrop switch. Elements are looked up by mountControls(); before that every call is silent.
// The settings panel and the photo controls are wired here too as they are built.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { save } from '../core/storage.js';
import { SC_LIST } from '../core/scenes.js';
import { setScene } from '../core/layout.js';
import { startRound } from '../core/round.js';
import { GL } from '../gl/index.js';

let el = null;

/** Finds the control elements; called once at start-up before any other call here. */
export function mountControls() {
  el = {};
  for (const id of ['ui', 'toggle', 'gl3d', 'scenes', 'start', 'ovBtn']) el[id] = $(id);
}

/** The "Start round" button and the card's button both start a round, also mid-round. */
export function wireStart() {
  if (!el) return;
  el.start.addEventListener('click', () => startRound());
  el.ovBtn.addEventListener('click', () => startRound());
}

/** Photo upload, sample portrait and removal. */
export function wirePhoto() {}

/** Reads the saved settings (sound, language, commentary, commentator voice, target voice) and labels their buttons. */
export function applySettings() {}

/** Shows or hides the controls layer and labels the hide-controls button from the player's choice. */
export function applyUI() {
  if (!el) return;
  el.ui.classList.toggle('off', S.manualOff || S.autoHidden);
  el.toggle.textContent = S.manualOff ? 'Show controls' : 'Hide controls';
}

/** Flips the player's own hide setting. */
export function toggleUI() {
  S.manualOff = !S.manualOff;
  applyUI();
}

/** The hide-controls button and the H key; a key typed into an input element is left alone. */
export function wireToggle() {
  if (!el) return;
  el.toggle.addEventListener('click', () => toggleUI());
  window.addEventListener('keydown', (e) => {
    if ((e.key === 'h' || e.key === 'H') && !(e.target && e.target.tagName === 'INPUT')) toggleUI();
  });
}

/** One button per scene, in table order: its icon above its short name; pressing it selects the scene. */
export function buildSceneButtons() {
  if (!el) return;
  SC_LIST.forEach((sc, i) => {
    const b = document.createElement('button');
    b.className = 'scene';
    b.type = 'button';
    // The icon markup is the scene table's own constant, never outside input.
    b.innerHTML = `<svg viewBox="0 0 32 32" aria-hidden="true">${sc.icon}</svg><span></span>`;
    b.querySelector('span').textContent = sc.short;
    b.addEventListener('click', () => setScene(i));
    el.scenes.appendChild(b);
  });
}

/** Labels the 3D backdrop button from whether the backdrop is wanted. */
export function label3D() {
  if (el) el.gl3d.textContent = `3D backdrop: ${S.use3D ? 'On' : 'Off'}`;
}

/**
 * Switches the 3D backdrop on or off and saves what could actually be shown. `auto` marks the
 * switch-off by the frame loop on a slow machine, which tells the player with a popup.
 */
export function setUse3D(v, auto) {
  S.use3D = v;
  if (v) {
    if (S.sc && S.sc.no3d) GL.off();
    else {
      GL.set(S.sc && S.sc.id);
      if (!GL.on) S.use3D = false;
    }
  } else {
    GL.off();
  }
  label3D();
  save('zt_3d', S.use3D ? '1' : '0');
  if (auto) S.pops.push({ x: S.W / 2, y: 0.28 * S.H, text: 'Light mode on for smoother play', t: 0, big: false });
  S.warm = 0;
  S.slowFrames = 0;
}
