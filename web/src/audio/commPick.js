// The commentary's choices, free of the page: whether an event gets a line now, which line, its
// filled text, how long the box stays up, and which recorded clip voices it.
import { COMM, PRIORITY } from './commLines.js';

/** Ordinary lines are at least this far apart on the page clock (ms). */
export const COMM_GAP = 1800;
/** How long the box stays up after a line (ms): longer for the round's last word. */
export const HIDE_MS = 2600;
export const HIDE_MS_LONG = 4200;

const own = (o, k) => o != null && Object.prototype.hasOwnProperty.call(o, k);

export const isPriority = (ev) => PRIORITY.includes(ev);

/** The box's hiding delay after a line of event ev. */
export const hideAfter = (ev) => (ev === 'end' || ev === 'best' ? HIDE_MS_LONG : HIDE_MS);

/** The pool of ev in language commLang, or null when there is none. */
export function poolOf(commLang, ev) {
  const set = own(COMM, commLang) ? COMM[commLang] : null;
  return set && own(set, ev) && Array.isArray(set[ev]) && set[ev].length ? set[ev] : null;
}

/** Every "{x}" (one letter, digit or underscore) replaced by vars[x]; a missing value by nothing. */
export function fillLine(text, vars) {
  return text.replace(/\{(\w)\}/g, (_, k) => (own(vars, k) && vars[k] != null ? String(vars[k]) : ''));
}

/**
 * The line event ev gets at page-clock time now, given the time of the last shown line; null when
 * commentary is off, the language has no pool for ev, or an ordinary line comes too soon after
 * the last. `rand` gives [0, 1). The result carries the new `lastComm` (priority lines set it too).
 */
export function chooseLine({ commLang, ev, vars, now, lastComm, rand }) {
  if (commLang === 'off') return null;
  const pool = poolOf(commLang, ev);
  if (!pool) return null;
  const prio = isPriority(ev);
  if (!prio && now - lastComm < COMM_GAP) return null;
  const idx = Math.min(pool.length - 1, Math.floor(rand() * pool.length));
  const set = COMM[commLang];
  return { idx, text: fillLine(pool[idx], vars), who: set.who, voice: set.voice, prio, hideMs: hideAfter(ev), lastComm: now };
}

/**
 * The voice-pack key of a line's clip: "lang.ev.idx", or with the female voice its "f." key when
 * the pack holds it (`has(key)`), else the plain key.
 */
export function clipKey(commLang, ev, idx, cVoice, has) {
  const key = `${commLang}.${ev}.${idx}`;
  return cVoice === 'female' && has('f.' + key) ? 'f.' + key : key;
}

/** The text device speech reads: the pack's native-script line when it has one, else the shown line. */
export function spokenText(native, commLang, ev, idx, shown) {
  const list = own(native, commLang) && own(native[commLang], ev) ? native[commLang][ev] : null;
  const t = Array.isArray(list) ? list[idx] : undefined;
  return typeof t === 'string' ? t : shown;
}
