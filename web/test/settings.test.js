import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../src/core/state.js';
import { SC_LIST } from '../src/core/scenes.js';
import {
  DEFAULTS,
  FORMAT,
  KEYS,
  LABEL,
  PARSE,
  nextCVoice,
  nextComm,
  nextLang,
  readSettings,
  settingsLabel,
  toggleLabel,
  voiceSample,
} from '../src/core/settings.js';
import { COMM_ORDER } from '../src/audio/commentary.js';
import { CVOICE_ORDER } from '../src/audio/speech.js';
import { applySettings, setCVoice, setComm, setLang, setMuted, setUse3D, setVoice } from '../src/ui/controls.js';

const fromMap = (stored) => (key) => (Object.prototype.hasOwnProperty.call(stored, key) ? stored[key] : null);

describe('reading stored settings', () => {
  const cases = [
    ['nothing stored', {}, {}],
    [
      'every non-default value',
      { zt_3d: '0', zt_mute: '1', mh_lang: 'en', mh_voice: '1', mh_comm: 'punjabi', mh_cvoice: 'phone' },
      { use3D: false, muted: true, lang: 'en', voiceOn: true, commLang: 'punjabi', cVoice: 'phone' },
    ],
    ['off is a commentary and a voice choice', { mh_comm: 'off', mh_cvoice: 'off' }, { commLang: 'off', cVoice: 'off' }],
    [
      'unknown words',
      { zt_3d: 'no', zt_mute: 'true', mh_lang: 'EN', mh_voice: 'on', mh_comm: 'Hindi', mh_cvoice: 'ROBO' },
      {},
    ],
    [
      'names every object has',
      { mh_lang: 'constructor', mh_comm: 'toString', mh_cvoice: '__proto__' },
      {},
    ],
    [
      'numbers that are not the one flipping string',
      { zt_3d: ' 0', zt_mute: '1.0', mh_voice: '01', mh_comm: '0', mh_cvoice: '1', mh_lang: '1' },
      {},
    ],
    ['empty strings', { zt_3d: '', zt_mute: '', mh_lang: '', mh_voice: '', mh_comm: '', mh_cvoice: '' }, {}],
  ];
  for (const [name, stored, changed] of cases) {
    test(name, () => assert.deepEqual(readSettings(fromMap(stored)), { ...DEFAULTS, ...changed }));
  }

  test('every value reads back as itself once written', () => {
    const values = {
      use3D: [true, false],
      muted: [true, false],
      lang: ['desi', 'en'],
      voiceOn: [true, false],
      commLang: COMM_ORDER,
      cVoice: CVOICE_ORDER,
    };
    assert.deepEqual(Object.keys(values).sort(), Object.keys(KEYS).sort());
    for (const [name, list] of Object.entries(values)) {
      for (const v of list) assert.equal(PARSE[name](FORMAT[name](v)), v, `${name} ${v}`);
    }
  });
});

describe('labels and cycles', () => {
  test('each button steps through its values and comes back', () => {
    const walk = (next, from, n) => {
      const seen = [];
      for (let v = from, i = 0; i < n; i++) seen.push((v = next(v)));
      return seen;
    };
    assert.deepEqual(walk(nextComm, 'hindi', 4), ['punjabi', 'en', 'off', 'hindi']);
    assert.deepEqual(walk(nextCVoice, 'robo', 4), ['female', 'phone', 'off', 'robo']);
    assert.deepEqual(walk(nextLang, 'desi', 2), ['en', 'desi']);
    assert.equal(nextComm('klingon'), 'hindi');
  });

  test('button texts', () => {
    const table = [
      [LABEL.commLang('hindi'), 'Commentary: Hindi'],
      [LABEL.commLang('punjabi'), 'Commentary: Punjabi'],
      [LABEL.commLang('en'), 'Commentary: English'],
      [LABEL.commLang('off'), 'Commentary: Off'],
      [LABEL.cVoice('robo'), 'Commentator voice: Indian male'],
      [LABEL.cVoice('female'), 'Commentator voice: Indian female'],
      [LABEL.cVoice('phone'), 'Commentator voice: Phone voice'],
      [LABEL.cVoice('off'), 'Commentator voice: Off'],
      [LABEL.lang('desi'), 'Bhasha: Desi'],
      [LABEL.lang('en'), 'Language: English'],
      [LABEL.voiceOn(true), 'Voice: On'],
      [LABEL.voiceOn(false), 'Voice: Off'],
      [LABEL.muted(false), 'Sound: On'],
      [LABEL.muted(true), 'Sound: Off'],
      [LABEL.use3D(true), '3D backdrop: On'],
      [LABEL.use3D(false), '3D backdrop: Off'],
      [settingsLabel(false), 'Settings ▾'],
      [settingsLabel(true), 'Settings ▴'],
      [toggleLabel(false), 'Hide controls'],
      [toggleLabel(true), 'Show controls'],
      [voiceSample('desi'), 'Aaja! Maar ke dikha!'],
      [voiceSample('en'), 'Come on then!'],
    ];
    for (const [got, want] of table) assert.equal(got, want);
  });
});

// The setters without a page: state and storage only (node has no local storage of its own).
describe('setters', () => {
  let data;
  let failing;
  beforeEach(() => {
    data = new Map();
    failing = false;
    globalThis.localStorage = {
      getItem: (k) => (data.has(k) ? data.get(k) : null),
      setItem: (k, v) => {
        if (failing) throw new Error('QuotaExceededError');
        data.set(k, String(v));
      },
    };
    Object.assign(S, DEFAULTS, { running: false, pops: [], W: 1000, H: 500, sc: SC_LIST[0] });
  });
  afterEach(() => delete globalThis.localStorage);

  test('each setter stores the normalised value', () => {
    setComm('tamil');
    setCVoice('robot');
    setLang('fr');
    setMuted(1);
    setVoice(true);
    assert.deepEqual(
      [S.commLang, S.cVoice, S.lang, S.muted, S.voiceOn],
      ['hindi', 'robo', 'desi', true, true],
    );
    assert.deepEqual(Object.fromEntries(data), {
      mh_comm: 'hindi',
      mh_cvoice: 'robo',
      mh_lang: 'desi',
      zt_mute: '1',
      mh_voice: '1',
    });
  });

  test('a refusing storage still changes the setting for this run', () => {
    failing = true;
    setComm('en');
    setMuted(true);
    assert.equal(S.commLang, 'en');
    assert.equal(S.muted, true);
    assert.equal(data.size, 0);
  });

  test('start-up writes back only sound and language', () => {
    data.set('zt_mute', 'yes');
    data.set('mh_lang', 'en');
    data.set('mh_comm', 'nonsense');
    data.set('mh_cvoice', 'female');
    applySettings();
    assert.deepEqual([S.muted, S.lang, S.commLang, S.cVoice], [false, 'en', 'hindi', 'female']);
    assert.deepEqual(Object.fromEntries(data), {
      zt_mute: '0',
      mh_lang: 'en',
      mh_comm: 'nonsense',
      mh_cvoice: 'female',
    });
  });

  test('3D: saves what could be shown, tells of light mode, restarts the watch', () => {
    const no3d = SC_LIST.find((s) => s.no3d);
    const with3d = SC_LIST.find((s) => !s.no3d);
    const cases = [
      // scene, asked, auto, use3D after (the 3D module never turns on here), stored, popups
      [with3d, true, false, false, '0', 0],
      [with3d, false, true, false, '0', 1],
      [no3d, true, false, true, '1', 0],
    ];
    for (const [sc, v, auto, want, stored, pops] of cases) {
      Object.assign(S, { sc, pops: [], warm: 95, slowFrames: 121, frameEMA: 40 });
      setUse3D(v, auto);
      const what = `${sc.id} ${v} ${auto}`;
      assert.equal(S.use3D, want, what);
      assert.equal(data.get('zt_3d'), stored, what);
      assert.equal(S.pops.length, pops, what);
      assert.deepEqual([S.warm, S.slowFrames, S.frameEMA], [0, 0, 40], what);
    }
    assert.deepEqual(S.pops, []);
    setUse3D(false, true);
    assert.deepEqual(S.pops, [{ x: 500, y: 140, text: 'Light mode on for smoother play', t: 0, big: false }]);
  });
});
