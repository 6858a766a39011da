// Records what the page builds with Web Audio, for browser tests: every context made, and every
// gain, oscillator, band-pass and buffer source with its settings, its parameter automation, its
// start and stop times and its connections. Nothing is replaced: the real nodes are made and
// played; the recorder only notes the calls on the way through.
//
//   await b.context.addInitScript(recordAudio);           // before the page loads
//   const mark = await audioMark(page);                    // number of nodes so far
//   ...                                                    // play something
//   const sounds = soundsOf(await readAudio(page, mark));  // what was built since the mark
//
// A sound is one node connected straight to the output, with the voices that feed it:
//   { t, ctx, gain, voices: [voice, ...] }     t: the context time when its first node was made
//   tone  { kind: 'tone', type, f0, f1, d, v, floor, start, stop }   oscillator -> gain
//   noise { kind: 'noise', d, frames, sampleRate, channels, v, f, q, filter, start, peaks }
//         buffer source -> biquad -> gain; peaks: largest |sample| in each of 20 equal bins
//   clip  { kind: 'clip', d, v, start }                               buffer source -> gain
// A sound effect is a gain of 1 fed by its voices; a crowd swell is a single noise voice whose
// own gain goes to the output (its `gain` is that voice's gain).

/** Init script: wraps the Web Audio constructors and methods and keeps window.MH_AUDIO. */
export function recordAudio() {
  if (window.MH_AUDIO) return;
  const recs = [];
  const byNode = new Map();
  const byParam = new WeakMap();
  const contexts = [];

  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const C = window[name];
    if (typeof C !== 'function' || C.__recorded) continue;
    const Wrapped = function (...args) {
      const ctx = new C(...args);
      contexts.push(ctx);
      return ctx;
    };
    Wrapped.prototype = C.prototype;
    Wrapped.__recorded = true;
    Object.setPrototypeOf(Wrapped, C);
    window[name] = Wrapped;
    if (name === 'AudioContext' && window.webkitAudioContext === C) window.webkitAudioContext = Wrapped;
  }

  const wrap = (proto, method, fn) => {
    const d = proto && Object.getOwnPropertyDescriptor(proto, method);
    if (!d || typeof d.value !== 'function') return;
    const orig = d.value;
    Object.defineProperty(proto, method, { ...d, value: function (...a) { return fn.call(this, orig, a); } });
  };

  const Base = window.BaseAudioContext || window.AudioContext;
  const KINDS = { createGain: 'gain', createOscillator: 'oscillator', createBiquadFilter: 'biquad', createBufferSource: 'bufferSource' };
  for (const [method, kind] of Object.entries(KINDS)) {
    wrap(Base && Base.prototype, method, function (orig, a) {
      const node = orig.apply(this, a);
      const rec = { id: recs.length, kind, ctx: contexts.indexOf(this), t: this.currentTime, node, to: [], auto: {}, start: null, stop: null };
      recs.push(rec);
      byNode.set(node, rec);
      for (const p of ['gain', 'frequency', 'Q']) {
        if (node[p] instanceof AudioParam) {
          byParam.set(node[p], { rec, name: p });
          rec.auto[p] = [];
        }
      }
      return node;
    });
  }

  const note = (param, entry) => {
    const p = byParam.get(param);
    if (p) p.rec.auto[p.name].push(entry);
  };
  for (const m of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime', 'setTargetAtTime']) {
    wrap(AudioParam.prototype, m, function (orig, a) {
      note(this, [m, ...a]);
      return orig.apply(this, a);
    });
  }
  const vd = Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value');
  if (vd && vd.set) {
    Object.defineProperty(AudioParam.prototype, 'value', {
      ...vd,
      set(v) {
        note(this, ['value', v]);
        vd.set.call(this, v);
      },
    });
  }

  wrap(AudioNode.prototype, 'connect', function (orig, a) {
    const rec = byNode.get(this);
    const dest = a[0];
    if (rec) {
      if (typeof AudioDestinationNode !== 'undefined' && dest instanceof AudioDestinationNode) rec.to.push('destination');
      else if (byNode.has(dest)) rec.to.push(byNode.get(dest).id);
      else rec.to.push('other');
    }
    return orig.apply(this, a);
  });
  // start and stop may live on the shared base or on each source type; whichever holds them.
  const sources = [window.AudioScheduledSourceNode, window.OscillatorNode, window.AudioBufferSourceNode];
  for (const C of sources) {
    if (!C) continue;
    for (const m of ['start', 'stop']) {
      if (!Object.prototype.hasOwnProperty.call(C.prototype, m)) continue;
      wrap(C.prototype, m, function (orig, a) {
        const rec = byNode.get(this);
        if (rec) rec[m] = a.length ? a[0] : 0;
        return orig.apply(this, a);
      });
    }
  }

  function peaks(buf, bins = 20) {
    const data = buf.getChannelData(0);
    const out = new Array(bins).fill(0);
    for (let i = 0; i < data.length; i++) {
      const k = Math.min(bins - 1, Math.floor((i * bins) / data.length));
      const a = Math.abs(data[i]);
      if (a > out[k]) out[k] = a;
    }
    return out;
  }

  function plain(rec) {
    const n = rec.node;
    const out = { id: rec.id, kind: rec.kind, ctx: rec.ctx, t: rec.t, to: rec.to, auto: rec.auto, start: rec.start, stop: rec.stop };
    if (rec.kind === 'oscillator' || rec.kind === 'biquad') out.type = n.type;
    if (rec.kind === 'biquad') out.frequency = n.frequency.value, out.q = n.Q.value;
    if (rec.kind === 'gain') out.gain = n.gain.value;
    if (rec.kind === 'bufferSource' && n.buffer) {
      const b = n.buffer;
      out.buffer = { frames: b.length, sampleRate: b.sampleRate, channels: b.numberOfChannels, d: b.duration, peaks: peaks(b) };
    }
    return out;
  }

  window.MH_AUDIO = {
    /** States of every context made so far, in order. */
    contexts: () => contexts.map((c) => c.state),
    /** Suspends every context (as a web view may), resolving once they are suspended. */
    suspend: () => Promise.all(contexts.map((c) => c.suspend())).then(() => contexts.map((c) => c.state)),
    /** How many nodes have been made so far. */
    mark: () => recs.length,
    /** Every node made since `from`, as plain data. */
    read: (from = 0) => ({ contexts: contexts.map((c) => c.state), nodes: recs.slice(from).map(plain) }),
  };
}

/** Init script: makes Web Audio fail the way `how` says: 'construct' (no context can be made),
 *  'nodes' (a context, but every node fails), 'missing' (no Web Audio at all). */
export function breakWebAudio(how) {
  const fail = () => {
    throw new Error('Web Audio is broken here');
  };
  if (how === 'missing') {
    delete window.AudioContext;
    delete window.webkitAudioContext;
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
  } else if (how === 'construct') {
    window.AudioContext = function () { fail(); };
    window.webkitAudioContext = window.AudioContext;
  } else if (how === 'nodes') {
    const proto = (window.BaseAudioContext || window.AudioContext).prototype;
    for (const m of ['createGain', 'createOscillator', 'createBiquadFilter', 'createBufferSource', 'createBuffer']) {
      Object.defineProperty(proto, m, { value: fail, configurable: true, writable: true });
    }
  }
}

/** Number of nodes the page has made so far; pass it to readAudio to see only later ones. */
export const audioMark = (page) => page.evaluate(() => window.MH_AUDIO.mark());

/** { contexts: [state, ...], nodes: [...] } of every node made since `from`. */
export const readAudio = (page, from = 0) => page.evaluate((f) => window.MH_AUDIO.read(f), from);

// The value an automation list sets with `method` (first match), and its time.
const autoOf = (list, method) => (list || []).find((e) => e[0] === method);
const valueOf = (list, fallback) => {
  const set = (list || []).filter((e) => e[0] === 'value' || e[0] === 'setValueAtTime');
  return set.length ? set[0][1] : fallback;
};

/** The recorded nodes grouped into sounds (see the top of this file), in the order they were made. */
export function soundsOf({ nodes }) {
  const inputs = (n) => nodes.filter((m) => m.to.includes(n.id));

  function voice(g) {
    const [src] = inputs(g);
    if (!src) return null;
    const v = valueOf(g.auto.gain, g.gain);
    if (src.kind === 'oscillator') {
      const f0 = autoOf(src.auto.frequency, 'setValueAtTime');
      const f1 = autoOf(src.auto.frequency, 'exponentialRampToValueAtTime');
      const g0 = autoOf(g.auto.gain, 'setValueAtTime');
      const g1 = autoOf(g.auto.gain, 'exponentialRampToValueAtTime');
      return {
        kind: 'tone',
        type: src.type,
        f0: f0 && f0[1],
        f1: f1 && f1[1],
        d: f1 && f0 ? f1[2] - f0[2] : null,
        v,
        floor: g1 && g1[1],
        gainRamp: g0 && g1 ? [g0[2], g1[2]] : null,
        freqStart: f0 && f0[2],
        start: src.start,
        stop: src.stop,
      };
    }
    if (src.kind === 'biquad') {
      const [bs] = inputs(src);
      if (!bs || bs.kind !== 'bufferSource' || !bs.buffer) return null;
      return {
        kind: 'noise',
        d: bs.buffer.d,
        frames: bs.buffer.frames,
        sampleRate: bs.buffer.sampleRate,
        channels: bs.buffer.channels,
        v,
        f: valueOf(src.auto.frequency, src.frequency),
        q: src.q,
        filter: src.type,
        start: bs.start,
        peaks: bs.buffer.peaks,
      };
    }
    if (src.kind === 'bufferSource' && src.buffer) return { kind: 'clip', d: src.buffer.d, v, start: src.start };
    return null;
  }

  const out = [];
  for (const n of nodes) {
    if (!n.to.includes('destination')) continue;
    const own = n.kind === 'gain' ? voice(n) : null;
    if (own && own.kind !== 'tone' && inputs(n).every((m) => m.kind !== 'gain')) {
      out.push({ t: n.t, ctx: n.ctx, gain: own.v, voices: [own] });
      continue;
    }
    const voices = inputs(n).filter((m) => m.kind === 'gain').map(voice).filter(Boolean);
    out.push({ t: n.t, ctx: n.ctx, gain: n.kind === 'gain' ? valueOf(n.auto.gain, n.gain) : null, voices });
  }
  return out;
}
