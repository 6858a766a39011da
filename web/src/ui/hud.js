// The HUD values and the card over the play area (scene card and result card). The only writer
// of these elements. Elements are looked up once by mountHud(); before that every call is silent.
import { S } from '../core/state.js';
import { $ } from '../core/util.js';

const DASH = '–';
const HUD_IDS = ['score', 'hits', 'acc', 'combo', 'time', 'best', 'relief'];
const CARD_IDS = ['overlay', 'ovEyebrow', 'ovTitle', 'ovText', 'ovScore', 'ovStars', 'ovBtn'];

let el = null;
// What each HUD element shows now, so a frame that changes nothing writes nothing.
let shown = {};

/** Finds the HUD and card elements; called once at start-up. */
export function mountHud() {
  el = {};
  for (const id of [...HUD_IDS, ...CARD_IDS]) el[id] = $(id);
  shown = {};
}

/** Combo multiplier text: "×1.1" up to "×1.9" from the second hit in a row, else a dash. */
export const comboText = (combo) => (combo > 1 ? `×${(1 + 0.1 * Math.min(combo - 1, 9)).toFixed(1)}` : DASH);

/** Everything the HUD shows for the current state. */
export function hudText() {
  return {
    score: String(S.score),
    hits: String(S.hits),
    acc: S.shots > 0 ? `${Math.round((100 * S.hits) / S.shots)}%` : DASH,
    combo: comboText(S.combo),
    time: String(Math.ceil(S.timeLeft)),
    low: S.running && S.timeLeft < 10,
    best: String((S.sc && S.bestMap[S.sc.id]) || 0),
    relief: `${Math.min(100, 4 * S.hits)}%`,
  };
}

/** Writes every HUD value. Cheap when nothing changed: it runs every frame of a round. */
export function updateHud() {
  if (!el) return;
  const v = hudText();
  for (const id of ['score', 'hits', 'acc', 'combo', 'time', 'best']) {
    if (shown[id] !== v[id]) el[id].textContent = shown[id] = v[id];
  }
  if (shown.low !== v.low) el.time.classList.toggle('low', (shown.low = v.low));
  if (shown.relief !== v.relief) el.relief.style.width = shown.relief = v.relief;
}

/**
 * Fills and shows the card. A scoreVal of null or undefined hides the big number. The star row is
 * hidden; the result card shows it afterwards with showStars().
 */
export function showOverlay(eyebrow, title, text, scoreVal, btn) {
  if (!el) return;
  el.ovEyebrow.textContent = eyebrow;
  el.ovTitle.textContent = title;
  el.ovText.textContent = text;
  if (scoreVal == null) {
    el.ovScore.hidden = true;
  } else {
    el.ovScore.textContent = String(scoreVal);
    el.ovScore.hidden = false;
  }
  el.ovBtn.textContent = btn;
  el.overlay.classList.remove('hide');
  el.ovStars.hidden = true;
}

/** Whether the card is showing. */
export const cardShown = () => Boolean(el) && !el.overlay.classList.contains('hide');

/** Hides the card. */
export function hideOverlay() {
  if (el) el.overlay.classList.add('hide');
}

/** Shows the three stars, the first `n` lit, each popping in 0.18 s after the one before. */
export function showStars(n) {
  if (!el) return;
  const row = el.ovStars;
  row.textContent = '';
  for (let i = 0; i < 3; i++) {
    const s = document.createElement('span');
    s.textContent = '★';
    if (i < n) s.className = 'on';
    s.style.animationDelay = `${(0.15 + 0.18 * i).toFixed(2)}s`;
    row.appendChild(s);
  }
  row.hidden = false;
}
