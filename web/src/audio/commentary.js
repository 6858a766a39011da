// Live commentary: picks a line for a game event, shows it in the commentary box, voices it and
// lays a crowd swell under the big moments. The choices live in commPick.js; this module writes
// the box (it is the box's only writer besides the settings switching commentary off).
import { S } from '../core/state.js';
import { rand } from '../core/random.js';
import { COMM } from './commLines.js';
import { chooseLine, clipKey, isPriority, spokenText } from './commPick.js';
import { CROWD, crowd } from './sfx.js';
import { phoneSpeak, playVO } from './speech.js';

export { COMM_ORDER, COMM_NAME } from './commLines.js';

// Page-clock time of the last shown line, and the timer that will hide the box.
let lastComm = 0;
let commTimer = null;
let box = null;

const pageNow = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

function boxEls() {
  if (box) return box;
  if (typeof document === 'undefined') return null;
  const comm = document.getElementById('comm');
  if (!comm) return null;
  box = { comm, who: document.getElementById('commWho'), txt: document.getElementById('commTxt') };
  return box;
}

// Shows the line, restarts the box's slide-in and its hiding timer.
function showLine(who, text, hideMs) {
  const b = boxEls();
  if (!b) return;
  if (b.who) b.who.textContent = who;
  if (b.txt) b.txt.textContent = text;
  b.comm.classList.remove('show');
  // A style recalculation, so adding the class again replays the entrance. Reading a computed
  // style that does not depend on layout forces only that: a size such as offsetWidth would lay
  // out the whole page inside the frame that raised the line, after its text changed.
  void getComputedStyle(b.comm).opacity;
  b.comm.classList.add('show');
  clearTimeout(commTimer);
  commTimer = setTimeout(() => b.comm.classList.remove('show'), hideMs);
}

const packHas = (key) => typeof window !== 'undefined' && window.MH_VO != null && Object.prototype.hasOwnProperty.call(window.MH_VO, key);

/** Voices the line just shown (index idx of pool ev, shown text, language record set). */
export function commVoice(ev, idx, text, set) {
  if (S.cVoice === 'off' || S.muted) return;
  const prio = isPriority(ev);
  try {
    const native = typeof window !== 'undefined' ? window.MH_NATIVE : undefined;
    const spoken = spokenText(native, S.commLang, ev, idx, text);
    const taken = S.cVoice === 'phone' ? phoneSpeak(spoken, set.voice, prio) === true : false;
    if (!taken) playVO(clipKey(S.commLang, ev, idx, S.cVoice, packHas), prio);
  } catch (e) {
    /* the line stays shown, unheard */
  }
  if (Object.prototype.hasOwnProperty.call(CROWD, ev)) crowd(CROWD[ev]);
}

/** Raises commentary event ev with its values (n, s); fire and forget. */
export function comment(ev, vars) {
  const line = chooseLine({ commLang: S.commLang, ev, vars, now: pageNow(), lastComm, rand });
  if (!line) return;
  lastComm = line.lastComm;
  try {
    showLine(line.who, line.text, line.hideMs);
  } catch (e) {
    /* the box could not be written */
  }
  commVoice(ev, line.idx, line.text, COMM[S.commLang]);
}
