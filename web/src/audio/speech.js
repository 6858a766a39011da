// The two speaking characters: the target (its lines from the phrase tables) and the commentator.
// Each is heard as a recorded clip of the voice pack (window.MH_VO, MH_TVO) through Web Audio, or
// through the device's speech synthesis. This module plays both, decodes and caches clips, picks
// device voices by language and keeps the two from talking over each other:
//   - the commentator has priority; the target never starts a clip over a commentator clip;
//   - after the commentator starts, the target keeps quiet for COMM_HOLD_MS; after the target
//     starts, ordinary commentator device speech waits TARGET_HOLD_MS (priority lines do not).
// A held-back line is dropped, never queued. Every failure is silence.
import { S } from '../core/state.js';
import { audioCtx, liveCtx } from './context.js';

export { audioCtx } from './context.js';

// The commentator voices, in the settings button's order, and their button names.
export { CVOICE_ORDER, CVOICE_NAME } from '../core/settings.js';

/** How long the commentator's start holds the target off, and the target's the commentator (ms). */
export const COMM_HOLD_MS = 1000;
export const TARGET_HOLD_MS = 700;

/** Output gains of the two speakers' clips. */
const VO_GAIN = 1.15;
const TVO_GAIN = 0.95;

/** Device-speech defaults (the target's high, quick voice) and the phone voice's settings. */
const PITCH = 1.45;
const RATE = 1.08;
const VOLUME = 0.95;
const PHONE_PITCH = 0.9;
const PHONE_RATE = 1.05;

const TARGET_PREFIX = 't|';

// Who spoke when (page clock, ms), and the clips now or last playing with their planned ends
// (audio-context clock, s). A stopped clip still counts as playing until its planned end.
const V = {
  lastCommSpoke: 0,
  lastTargetSpoke: 0,
  voSrc: null,
  voEnd: 0,
  tvoSrc: null,
  tvoEnd: 0,
};

/** Decoded clips by key, for the life of the page: pack keys, and "t|" + text for the target. */
export const voCache = new Map();

const pageNow = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());
const own = (o, k) => o != null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);
const pack = (name) => (typeof window !== 'undefined' ? window[name] : undefined);

/** The speaking clocks, read by tests. */
export function voiceState() {
  return { lastCommSpoke: V.lastCommSpoke, lastTargetSpoke: V.lastTargetSpoke, voEnd: V.voEnd, tvoEnd: V.tvoEnd };
}

// The bytes of a data URL's payload (whatever follows the first comma), or null when it is not
// valid base64.
function urlBytes(url) {
  try {
    const bin = atob(String(url).slice(String(url).indexOf(',') + 1));
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;
  }
}

// Hands the bytes to the context's decoder; ok(buffer) on success, nothing on failure. Both the
// promise and the callback forms of decodeAudioData are served (older web views have only the
// latter).
function decodeBytes(ac, bytes, ok) {
  let done = false;
  const once = (buf) => {
    if (done) return;
    done = true;
    ok(buf);
  };
  try {
    const p = ac.decodeAudioData(bytes.buffer, once, () => {});
    if (p && typeof p.then === 'function') p.then(once, () => {});
  } catch (e) {
    /* not decoded: silence */
  }
}

/**
 * Decodes the clip at `url` once and hands it to cb; a cached key calls cb at once. A failed
 * decode caches nothing, so the next request tries again. False without audio, without a URL, or
 * when the URL's payload is not base64.
 */
export function decodeClip(key, url, cb) {
  const ac = audioCtx();
  if (!ac || !url) return false;
  if (voCache.has(key)) {
    cb(voCache.get(key));
    return true;
  }
  const bytes = urlBytes(url);
  if (!bytes) return false;
  decodeBytes(ac, bytes, (buf) => {
    voCache.set(key, buf);
    cb(buf);
  });
  return true;
}

// Starts buf through a gain straight to the output; returns the source and its planned end, or
// null (nothing built) when the context is not running by now.
function startClip(buf, gain) {
  const ac = liveCtx();
  if (!ac) return null;
  const src = ac.createBufferSource();
  const g = ac.createGain();
  src.buffer = buf;
  g.gain.value = gain;
  src.connect(g);
  g.connect(ac.destination);
  src.start();
  return { src, end: ac.currentTime + buf.duration };
}

function stopClip(src) {
  try {
    if (src) src.stop();
  } catch (e) {
    /* already ended */
  }
}

function startComm(buf) {
  const clip = startClip(buf, VO_GAIN);
  if (!clip) return;
  const { src, end } = clip;
  V.voSrc = src;
  V.voEnd = end;
  V.lastCommSpoke = pageNow();
}

/**
 * Plays the commentator clip `key` of the pack. An ordinary line is skipped (silent) while another
 * commentator clip plays; a priority line stops that clip and plays. True when handled (playing,
 * starting, or skipped); false without the clip, without a running audio context (the line is
 * dropped), or when the clip is not base64.
 */
export function playVO(key, prio) {
  try {
    const vo = pack('MH_VO');
    if (!own(vo, key)) return false;
    const ac = liveCtx();
    if (!ac) return false;
    if (V.voEnd > ac.currentTime) {
      if (!prio) return true;
      stopClip(V.voSrc);
    }
    if (voCache.has(key)) {
      startComm(voCache.get(key));
      return true;
    }
    const bytes = urlBytes(vo[key]);
    if (!bytes) return false;
    decodeBytes(ac, bytes, (buf) => {
      voCache.set(key, buf);
      try {
        startComm(buf);
      } catch (e) {
        /* not heard */
      }
    });
    return true;
  } catch (e) {
    return false;
  }
}

/**
 * Plays the target's clip for `text` (a key of MH_TVO). Dropped while a commentator clip plays; a
 * newer target clip cuts the older. True when handled; false without a running audio context
 * (the line is dropped) or when the clip is not base64.
 */
export function playTVO(text) {
  try {
    const ac = liveCtx();
    if (!ac) return false;
    if (V.voEnd > ac.currentTime) return true;
    if (V.tvoEnd > ac.currentTime) stopClip(V.tvoSrc);
    const tvo = pack('MH_TVO');
    return decodeClip(TARGET_PREFIX + text, own(tvo, text) ? tvo[text] : null, (buf) => {
      try {
        const clip = startClip(buf, TVO_GAIN);
        if (!clip) return;
        const { src, end } = clip;
        V.tvoSrc = src;
        V.tvoEnd = end;
        V.lastTargetSpoke = pageNow();
      } catch (e) {
        /* not heard */
      }
    });
  } catch (e) {
    return false;
  }
}

// The device's speech synthesis, or null without one; a getter that throws counts as none.
function synth() {
  try {
    return typeof window !== 'undefined' && window.speechSynthesis ? window.speechSynthesis : null;
  } catch (e) {
    return null;
  }
}

/** Whether the device can speak. */
export const hasSpeech = () => synth() !== null;

/** Asks the device for its voices once, which starts the platform loading its list. */
export function warmVoices() {
  const ss = synth();
  if (ss) voices(ss);
}

function voices(ss) {
  try {
    const list = ss.getVoices();
    return Array.isArray(list) || (list && typeof list.length === 'number') ? Array.from(list) : [];
  } catch (e) {
    return [];
  }
}

const langCodes = (langs) => (Array.isArray(langs) ? langs : langs ? [langs] : []).map((c) => String(c).toLowerCase());

/** The first installed voice whose language tag begins with the first code, else the second, ... */
export function pickVoice(list, langs) {
  for (const code of langCodes(langs)) {
    const v = list.find((x) => x && typeof x.lang === 'string' && x.lang.toLowerCase().startsWith(code));
    if (v) return v;
  }
  return null;
}

/** The language tag for an utterance with no matching voice: "en-US", or the code + "-IN". */
export const fallbackTag = (code) => (code === 'en' ? 'en-US' : `${code}-IN`);

/**
 * Says a line. o: comm (the commentator speaks), force (ignore the target's hold), langs
 * (language codes by preference), pitch, rate. A target line with a recorded clip is only ever
 * heard as that clip; everything else goes to device speech, if the holds allow.
 */
export function speak(text, o = {}) {
  o = o || {};
  const comm = Boolean(o.comm);
  const tvo = pack('MH_TVO');
  if (!comm && S.voiceOn && !S.muted && own(tvo, text)) {
    if (pageNow() - V.lastCommSpoke < COMM_HOLD_MS) return;
    playTVO(text);
    return;
  }
  if (!comm && !S.voiceOn) return;
  if (S.muted) return;
  const ss = synth();
  if (!ss) return;
  const now = pageNow();
  if (!comm && now - V.lastCommSpoke < COMM_HOLD_MS) return;
  if (comm && !o.force && now - V.lastTargetSpoke < TARGET_HOLD_MS) return;
  try {
    ss.cancel();
    const langs = o.langs && langCodes(o.langs).length ? langCodes(o.langs) : [S.lang === 'en' ? 'en' : 'hi'];
    const u = new SpeechSynthesisUtterance(String(text));
    const v = pickVoice(voices(ss), langs);
    if (v) {
      u.voice = v;
      u.lang = v.lang;
    } else {
      u.lang = fallbackTag(langs[0]);
    }
    u.pitch = o.pitch || PITCH;
    u.rate = o.rate || RATE;
    u.volume = VOLUME;
    ss.speak(u);
    if (comm) V.lastCommSpoke = now;
    else V.lastTargetSpoke = now;
  } catch (e) {
    /* silence */
  }
}

/**
 * The phone voice: the commentator through device speech in the commentary's language. False
 * (so the recorded clip plays instead) without speech synthesis or without an installed voice for
 * the language's first code; true otherwise, even when the line is then held back.
 */
export function phoneSpeak(text, langs, prio) {
  const ss = synth();
  if (!ss) return false;
  const code = langCodes(langs)[0];
  if (!code || !pickVoice(voices(ss), [code])) return false;
  speak(text, { comm: true, force: Boolean(prio), langs: [code], pitch: PHONE_PITCH, rate: PHONE_RATE });
  return true;
}
