// A listening rig for the page's voices, installed before any page script with
// context.addInitScript(voiceRig, config):
//   - device speech is a recorded stand-in: window.speechSynthesis lists `config.voices`
//     ([{ name, lang }], changeable later through window.__rig.voices) and records every
//     utterance and cancel; `config.noSynth` removes it, and `config.noSynth = 'throws'` makes
//     reading window.speechSynthesis throw;
//   - Web Audio is the browser's own (clips really decode and play), watched: every decode and
//     every start and stop of a decoded clip is recorded, each decoded clip tagged with a hash of its
//     bytes so a test can tell which clip played; `config.noAudio` removes Web Audio;
//   - the audio clock the page reads (currentTime) follows the page's own clock (the fake one of
//     the tests) from the rig's start, not real time: whether a clip still plays depends on the
//     test's steps, not on how fast the machine runs them; window.__rig.skip(seconds) moves it
//     on, so "is a clip still playing" can be decided without waiting for real clips to end.
// Read the records as window.__rig.rec in page.evaluate. Hash a data URL with clipTag (below) in
// node to compare.
export function voiceRig(config = {}) {
  const rec = { said: [], cancels: 0, decodes: 0, decoded: 0, failed: 0, starts: [], stops: [] };
  const fnv = (bytes) => {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return `${bytes.length}:${h.toString(16)}`;
  };
  let shift = 0;
  const voices = (config.voices || []).map((v) => ({ default: false, localService: true, voiceURI: v.name, ...v }));
  window.__rig = { rec, voices, skip: (s) => (shift += s) };

  if (config.noAudio) {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
  } else {
    const Base = window.BaseAudioContext || window.AudioContext;
    const tags = new WeakMap();
    const decode = Base.prototype.decodeAudioData;
    Base.prototype.decodeAudioData = function (data, ok, fail) {
      rec.decodes++;
      const tag = fnv(new Uint8Array(data));
      return decode.call(
        this,
        data,
        (buf) => {
          rec.decoded++;
          tags.set(buf, tag);
          if (ok) ok(buf);
        },
        (e) => {
          rec.failed++;
          if (fail) fail(e);
        },
      );
    };
    const t0 = performance.now();
    Object.defineProperty(Base.prototype, 'currentTime', {
      configurable: true,
      get() {
        return (performance.now() - t0) / 1000 + shift;
      },
    });
    const Src = window.AudioBufferSourceNode.prototype;
    const start = Src.start;
    const stop = Src.stop;
    // Only decoded clips count: the sound effects' own noise buffers are left out.
    Src.start = function (...a) {
      const tag = this.buffer && tags.get(this.buffer);
      if (tag) rec.starts.push({ tag, dur: this.buffer.duration, at: performance.now() });
      return start.apply(this, a);
    };
    Src.stop = function (...a) {
      const tag = this.buffer && tags.get(this.buffer);
      if (tag) rec.stops.push({ tag, at: performance.now() });
      return stop.apply(this, a);
    };
  }

  if (config.noSynth === 'throws') {
    Object.defineProperty(window, 'speechSynthesis', {
      configurable: true,
      get() {
        throw new Error('speech synthesis is blocked');
      },
    });
  } else if (config.noSynth) {
    Object.defineProperty(window, 'speechSynthesis', { configurable: true, value: undefined });
  } else {
    window.SpeechSynthesisUtterance = class {
      constructor(text) {
        Object.assign(this, { text, lang: '', voice: null, pitch: 1, rate: 1, volume: 1 });
      }
    };
    const fake = {
      speaking: false,
      pending: false,
      paused: false,
      onvoiceschanged: null,
      getVoices: () => voices.slice(),
      speak(u) {
        rec.said.push({ text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null, pitch: u.pitch, rate: u.rate, volume: u.volume, at: performance.now() });
      },
      cancel() {
        rec.cancels++;
      },
      pause() {},
      resume() {},
      addEventListener() {},
      removeEventListener() {},
    };
    Object.defineProperty(window, 'speechSynthesis', { configurable: true, value: fake });
  }
}

/** The tag voiceRig gives the clip of a data URL. */
export function clipTag(url) {
  const bytes = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return `${bytes.length}:${h.toString(16)}`;
}
