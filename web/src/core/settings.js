// The player's settings as they are stored and shown: storage keys, how a stored string reads back
// (anything unexpected gives the default), how a value is written, the button labels and the order
// in which each button steps. Pure data and functions, no page access.

export const KEYS = {
  use3D: 'zt_3d',
  muted: 'zt_mute',
  lang: 'mh_lang',
  voiceOn: 'mh_voice',
  commLang: 'mh_comm',
  cVoice: 'mh_cvoice',
};

export const DEFAULTS = {
  use3D: true,
  muted: false,
  lang: 'desi',
  voiceOn: false,
  commLang: 'hindi',
  cVoice: 'robo',
};

export const LANG_ORDER = ['desi', 'en'];

/** The commentary languages in the order the button steps, and their button names. */
export const COMM_ORDER = ['hindi', 'punjabi', 'en', 'off'];
export const COMM_NAME = { hindi: 'Hindi', punjabi: 'Punjabi', en: 'English', off: 'Off' };

/** The commentator voices in the order the button steps, and their button names. */
export const CVOICE_ORDER = ['robo', 'female', 'phone', 'off'];
export const CVOICE_NAME = { robo: 'Indian male', female: 'Indian female', phone: 'Phone voice', off: 'Off' };

// Own keys only: a stored "toString" or "__proto__" must not pass as a known value.
const own = (table, v) => typeof v === 'string' && Object.prototype.hasOwnProperty.call(table, v);

/** A commentary language from any value: a known one, else the default. */
export const commOf = (v) => (own(COMM_NAME, v) ? v : DEFAULTS.commLang);

/** A commentator voice from any value: a known one, else the default. */
export const cVoiceOf = (v) => (own(CVOICE_NAME, v) ? v : DEFAULTS.cVoice);

/** A display language from any value: "en" or the default. */
export const langOf = (v) => (v === 'en' ? 'en' : DEFAULTS.lang);

/**
 * Each setting from its stored string (null when absent or unreadable). On/off settings keep
 * their default unless the one string that flips them is stored: only "0" turns 3D off, only "1"
 * mutes or turns the target voice on.
 */
export const PARSE = {
  use3D: (s) => s !== '0',
  muted: (s) => s === '1',
  lang: langOf,
  voiceOn: (s) => s === '1',
  commLang: commOf,
  cVoice: cVoiceOf,
};

/** The string each setting is stored as. */
export const FORMAT = {
  use3D: (v) => (v ? '1' : '0'),
  muted: (v) => (v ? '1' : '0'),
  lang: (v) => v,
  voiceOn: (v) => (v ? '1' : '0'),
  commLang: (v) => v,
  cVoice: (v) => v,
};

/** Every setting read through load(key) → string | null. */
export function readSettings(load) {
  const out = {};
  for (const name of Object.keys(KEYS)) out[name] = PARSE[name](load(KEYS[name]));
  return out;
}

const onOff = (v) => (v ? 'On' : 'Off');

/** The label of each setting's button for a value. */
export const LABEL = {
  use3D: (v) => `3D backdrop: ${onOff(v)}`,
  muted: (v) => `Sound: ${onOff(!v)}`,
  lang: (v) => (v === 'en' ? 'Language: English' : 'Bhasha: Desi'),
  voiceOn: (v) => `Voice: ${onOff(v)}`,
  commLang: (v) => `Commentary: ${COMM_NAME[commOf(v)]}`,
  cVoice: (v) => `Commentator voice: ${CVOICE_NAME[cVoiceOf(v)]}`,
};

export const settingsLabel = (open) => (open ? 'Settings ▴' : 'Settings ▾');
export const toggleLabel = (manualOff) => (manualOff ? 'Show controls' : 'Hide controls');

/** The value after v in a cycle; an unknown v starts it from the first. */
export function nextIn(order, v) {
  const i = order.indexOf(v);
  return order[(i + 1) % order.length];
}

export const nextComm = (v) => nextIn(COMM_ORDER, v);
export const nextCVoice = (v) => nextIn(CVOICE_ORDER, v);
export const nextLang = (v) => nextIn(LANG_ORDER, v);

/** The line the target says when its voice is switched on, in the display language. */
export const voiceSample = (lang) => (lang === 'en' ? 'Come on then!' : 'Aaja! Maar ke dikha!');
