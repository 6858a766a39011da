// The page's controls: the start buttons, the settings panel with its six settings, the controls
// layer's visibility with its keyboard shortcut. Each setting is saved the moment it changes;
// storage that fails is skipped and the setting lasts until the page closes. Elements are looked
// up by mountControls(); before that every call only changes the state.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';
import { load, save } from '../core/storage.js';
import { Lx } from '../core/phrases.js';
import { startRound } from '../core/round.js';
import {
  FORMAT,
  KEYS,
  LABEL,
  PARSE,
  commOf,
  cVoiceOf,
  langOf,
  nextCVoice,
  nextComm,
  nextLang,
  settingsLabel,
  toggleLabel,
  voiceSample,
} from '../core/settings.js';
import { GL } from '../gl/index.js';
import { comment } from '../audio/commentary.js';
import { audioCtx } from '../audio/context.js';
import { hasSpeech, speak, warmVoices } from '../audio/speech.js';

export { wirePhoto } from './photo.js';
export { buildSceneButtons } from './sceneButtons.js';

const IDS = [
  'ui', 'toggle', 'start', 'ovBtn', 'ovScore', 'comm',
  'setPanel', 'setBtn', 'commBtn', 'cvoiceBtn', 'langBtn', 'voice', 'mute', 'gl3d',
];

let el = null;

/** Finds the control elements; called once at start-up before any other call here. */
export function mountControls() {
  el = {};
  for (const id of IDS) el[id] = $(id);
  // Browser tests may look at the state by defining this global before the page loads.
  if (typeof window !== 'undefined' && typeof window.MH_PROBE === 'object' && window.MH_PROBE) window.MH_PROBE.S = S;
}

const show = (id, text) => {
  if (el && el[id]) el[id].textContent = text;
};

/** Stores one setting's current value; a refusing storage is ignored. */
const store = (name) => save(KEYS[name], FORMAT[name](S[name]));

/** The "Start round" button and the card's button both start a round, also mid-round. */
export function wireStart() {
  if (!el) return;
  el.start.addEventListener('click', () => startRound());
  el.ovBtn.addEventListener('click', () => startRound());
}

/** Opens or closes the settings panel; its state is not saved. */
export function toggleSettings() {
  if (!el) return;
  const open = el.setPanel.hidden;
  el.setPanel.hidden = !open;
  el.setBtn.textContent = settingsLabel(open);
  el.setBtn.setAttribute('aria-expanded', open ? 'true' : 'false');
}

function wireSettings() {
  el.setBtn.addEventListener('click', toggleSettings);
  el.commBtn.addEventListener('click', () => setComm(nextComm(S.commLang)));
  el.cvoiceBtn.addEventListener('click', () => setCVoice(nextCVoice(S.cVoice)));
  el.langBtn.addEventListener('click', () => setLang(nextLang(S.lang)));
  el.voice.addEventListener('click', () => setVoice(!S.voiceOn));
  el.mute.addEventListener('click', () => setMuted(!S.muted));
  el.gl3d.addEventListener('click', () => setUse3D(!S.use3D, false));
}

/** Whether the page can give the target a voice: device speech or the recorded target clips. */
function canVoice() {
  if (hasSpeech()) return true;
  try {
    return typeof window.MH_TVO === 'object' && window.MH_TVO !== null;
  } catch (e) {
    return false;
  }
}

/**
 * Wires the settings panel, then reads the saved settings in start-up order and labels their
 * buttons: sound and display language are applied through their setters (which write them back),
 * commentary language and commentator voice are only read and labelled, and the target voice is
 * offered only where the page can speak.
 */
export function applySettings() {
  if (el) wireSettings();
  setMuted(PARSE.muted(load(KEYS.muted)), false);
  setLang(PARSE.lang(load(KEYS.lang)));

  S.commLang = PARSE.commLang(load(KEYS.commLang));
  show('commBtn', LABEL.commLang(S.commLang));
  S.cVoice = PARSE.cVoice(load(KEYS.cVoice));
  show('cvoiceBtn', LABEL.cVoice(S.cVoice));

  offerVoice();
}

/**
 * Offers the target voice where the page can speak, else hides its button; run again when the
 * voice pack arrives after start-up.
 */
export function offerVoice() {
  if (!canVoice()) {
    S.voiceOn = false;
    if (el) el.voice.hidden = true;
  } else {
    if (el) el.voice.hidden = false;
    S.voiceOn = PARSE.voiceOn(load(KEYS.voiceOn));
    show('voice', LABEL.voiceOn(S.voiceOn));
    // The platform fills its voice list lazily; asking once starts it loading.
    warmVoices();
  }
}

/**
 * Sound on or off; sounds already playing go on to their end. With sound on the audio context is
 * made now (a web view may take a moment to start it, and sounds are only built once it runs),
 * unless `warm` is false: start-up makes it after the first frame (warmAudio), since making it
 * holds the page's script for a good tenth of a second in a web view.
 */
export function setMuted(v, warm = true) {
  S.muted = Boolean(v);
  show('mute', LABEL.muted(S.muted));
  store('muted');
  if (warm) warmAudio();
}

/** Makes the audio context where sound is on. */
export function warmAudio() {
  if (!S.muted) audioCtx();
}

/**
 * The display language. Texts already on screen keep theirs; only the scene card's button, which
 * waits for the player, is relabelled at once.
 */
export function setLang(v) {
  S.lang = langOf(v);
  show('langBtn', LABEL.lang(S.lang));
  store('lang');
  if (el && !S.running && el.ovScore.hidden) el.ovBtn.textContent = Lx('begin');
}

/** The target's voice; switching it on says a sample line at once. */
export function setVoice(v) {
  S.voiceOn = Boolean(v);
  show('voice', LABEL.voiceOn(S.voiceOn));
  store('voiceOn');
  if (S.voiceOn) speak(voiceSample(S.lang));
}

/** The commentary language or off; a language is heard at once, off clears the box at once. */
export function setComm(v) {
  S.commLang = commOf(v);
  show('commBtn', LABEL.commLang(S.commLang));
  store('commLang');
  if (S.commLang === 'off') {
    if (el) el.comm.classList.remove('show');
  } else {
    comment('start');
  }
}

/** The commentator's voice; a new voice is heard at once unless it or the commentary is off. */
export function setCVoice(v) {
  S.cVoice = cVoiceOf(v);
  show('cvoiceBtn', LABEL.cVoice(S.cVoice));
  store('cVoice');
  if (S.cVoice !== 'off' && S.commLang !== 'off') comment('start');
}

/** Shows or hides the controls layer and labels the hide-controls button from the player's choice. */
export function applyUI() {
  if (!el) return;
  el.ui.classList.toggle('off', S.manualOff || S.autoHidden);
  el.toggle.textContent = toggleLabel(S.manualOff);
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
    if (e.key !== 'h' && e.key !== 'H') return;
    if (e.target && e.target.tagName === 'INPUT') return;
    toggleUI();
  });
}

/** Labels the 3D backdrop button from whether the backdrop is wanted. */
export function label3D() {
  show('gl3d', LABEL.use3D(S.use3D));
}

/**
 * Switches the 3D backdrop on or off and saves what could actually be shown (while three.js is
 * still loading, what was asked: it comes on once the library has run). `auto` marks the
 * switch-off by the frame loop on a slow machine, which tells the player with a popup. Either way
 * the loop's light-mode watch starts over.
 */
export function setUse3D(v, auto) {
  S.use3D = Boolean(v);
  if (S.use3D) {
    if (S.sc && S.sc.no3d) GL.off();
    else {
      GL.set(S.sc && S.sc.id);
      // While three.js is still on its way (just after start-up) the choice stands: the backdrop
      // comes on once the library has run.
      if (!GL.on && !GL.loading) S.use3D = false;
    }
  } else {
    GL.off();
  }
  label3D();
  store('use3D');
  if (auto) S.pops.push({ x: S.W / 2, y: 0.28 * S.H, text: 'Light mode on for smoother play', t: 0, big: false });
  S.warm = 0;
  S.slowFrames = 0;
}
