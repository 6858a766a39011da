#!/usr/bin/env node
// Measures the voice pack clip by clip and prints a table per speaker:
//   - edges: the peak of the first and last 5 ms of the words (the span the clip's ID3 tag
//     names, found in the decoded stream), a hard edge being one above -60 dBFS;
//   - bridges: silences put inside the words where the MBROLA voice lacks a diphone, split into
//     those between two vowels (a break a listener hears) and consonant closures;
//   - loudness (EBU R128 integrated, K-weighted, gated) and true peak (4x oversampled);
//   - speaking rate: phones per second of speaking (pauses of 80 ms or more left out), the phones being MBROLA's input for the
//     Hindi voices and espeak-ng's English phonemes (its mb-us1 phoneme output) for RHVoice;
//   - for English clips, the word error rate under PocketSphinx (Debian's pocketsphinx with
//     its general US English model), with words that sound alike counted as the same, on the
//     decoded clip and on the exact signal lame was given, each with a 95 % interval from
//     resampling the lines (seeded, so a rerun prints the same figures), and the pitch spread.
//   node tools/voicepack/check.mjs [pack] [--md]     (make voicepack-check)
//   node tools/voicepack/check.mjs --english [--male|--female] [--md]  compares candidate English
//     commentator voices and settings on the same lines, paired against the first of each sex.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { plan, synthOne } from './generate.mjs';
import { LEAD, RATE, VOWELS, blockPower, phonemesOf, signalOf, synth, voiceHas } from './synth.mjs';

const args = process.argv.slice(2);
const md = args.includes('--md');
const english = args.includes('--english');
const packFile = args.find((a) => !a.startsWith('--')) || fileURLToPath(new URL('../../web/vo.js', import.meta.url));

/** lame's encoder delay plus the decoder's: the decoded stream runs this many samples late. */
export const CODEC_DELAY = 576 + 529;
const HARD_EDGE = -60;
const DICT = '/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict';

const dB = (x) => (x > 0 ? 20 * Math.log10(x) : -Infinity);

function pool(items, fn, width = Math.min(12, cpus().length)) {
  let next = 0;
  const out = new Array(items.length);
  return Promise.all(
    Array.from({ length: width }, async () => {
      while (next < items.length) {
        const i = next++;
        out[i] = await fn(items[i], i);
      }
    }),
  ).then(() => out);
}

function exec(cmd, argv, input) {
  return new Promise((resolve, reject) => {
    const p = spawn(cmd, argv, { stdio: [input === undefined ? 'ignore' : 'pipe', 'pipe', 'pipe'] });
    const out = [];
    let err = '';
    p.stdout.on('data', (d) => out.push(d));
    p.stderr.on('data', (d) => (err += d));
    p.on('error', reject);
    p.on('close', (code) => (code === 0 ? resolve(Buffer.concat(out)) : reject(new Error(`${cmd}: ${err || code}`))));
    if (input !== undefined) p.stdin.end(input);
  });
}

/** The words' span [start, end) in samples before encoding, from the clip's TXXX "speech". */
export function speechTag(bytes) {
  if (bytes.toString('latin1', 0, 3) !== 'ID3') return null;
  const size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
  const m = /TXXX[\s\S]{6}\x03speech\0(\d+) (\d+)/.exec(bytes.toString('latin1', 10, 10 + size));
  return m && [+m[1], +m[2]];
}

/** Float samples of an MP3 clip, aligned with the signal before encoding. */
async function decode(bytes) {
  const raw = await exec('mpg123', ['-q', '-s', '-'], bytes);
  const s16 = new Int16Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
  return Float32Array.from(s16.subarray(CODEC_DELAY), (v) => v / 32768);
}

const peak = (x, from, to) => {
  let m = 0;
  for (let i = Math.max(0, from); i < Math.min(x.length, to); i++) m = Math.max(m, Math.abs(x[i]));
  return m;
};

/** Biquad over x, in place. */
function biquad(x, [b0, b1, b2], [a1, a2]) {
  let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (let i = 0; i < x.length; i++) {
    const y = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x[i]; y2 = y1; y1 = y;
    x[i] = y;
  }
  return x;
}

/** EBU R128 integrated loudness (LUFS) of the mono signal x, at any sample rate. */
export function loudness(x, fs = RATE) {
  // The K-weighting pre-filter (high shelf) and RLB high-pass, designed for fs.
  let K = Math.tan((Math.PI * 1681.974450955533) / fs);
  const Vh = 10 ** (3.999843853973347 / 20);
  const Vb = Vh ** 0.4996667741545416;
  let Q = 0.7071752369554196;
  let a0 = 1 + K / Q + K * K;
  const y = biquad(Float64Array.from(x), [(Vh + (Vb * K) / Q + K * K) / a0, (2 * (K * K - Vh)) / a0, (Vh - (Vb * K) / Q + K * K) / a0], [(2 * (K * K - 1)) / a0, (1 - K / Q + K * K) / a0]);
  K = Math.tan((Math.PI * 38.13547087602444) / fs);
  Q = 0.5003270373238773;
  a0 = 1 + K / Q + K * K;
  biquad(y, [1, -2, 1], [(2 * (K * K - 1)) / a0, (1 - K / Q + K * K) / a0]);
  // 400 ms blocks every 100 ms, gated at -70 LUFS and then 10 LU below the mean.
  const block = Math.round(0.4 * fs);
  const step = Math.round(0.1 * fs);
  const z = blockPower(y, block, step);
  const lufs = (m) => -0.691 + 10 * Math.log10(m);
  const mean = (a) => a.reduce((s, v) => s + v, 0) / a.length;
  const abs = z.filter((m) => lufs(m) > -70);
  if (!abs.length) return -Infinity;
  const rel = lufs(mean(abs)) - 10;
  return lufs(mean(abs.filter((m) => lufs(m) > rel)));
}

/** True peak (dBTP): the peak after 4x oversampling with a 48-tap windowed-sinc filter. */
export function truePeak(x) {
  const taps = 12;
  const phases = [0, 1, 2, 3].map((ph) =>
    Array.from({ length: taps }, (_, k) => {
      const t = k - taps / 2 + 1 - ph / 4;
      const w = 0.5 + 0.5 * Math.cos((Math.PI * t) / (taps / 2 + 1));
      return (t === 0 ? 1 : Math.sin(Math.PI * t) / (Math.PI * t)) * w;
    }),
  );
  let m = 0;
  for (let i = 0; i < x.length; i++) {
    for (const h of phases) {
      let v = 0;
      for (let k = 0; k < taps; k++) {
        const j = i - taps / 2 + 1 + k;
        if (j >= 0 && j < x.length) v += h[taps - 1 - k] * x[j];
      }
      m = Math.max(m, Math.abs(v));
    }
  }
  return dB(m);
}

/**
 * Seconds of speaking in x[s, e): from the first to the last 5 ms within 30 dB of the loudest,
 * less the pauses between (80 ms or more below that).
 */
export function speakingTime(x, s, e) {
  const w = Math.round(0.005 * RATE);
  const rms = blockPower(x, w, w, s, e).map(Math.sqrt);
  const quiet = Math.max(...rms) / 10 ** 1.5;
  const from = rms.findIndex((r) => r >= quiet);
  const to = rms.length - [...rms].reverse().findIndex((r) => r >= quiet);
  let paused = 0;
  let run = 0;
  for (const r of [...rms.slice(from, to), Infinity]) {
    if (r < quiet) run++;
    else {
      if (run * 0.005 >= 0.08) paused += run;
      run = 0;
    }
  }
  return (to - from - paused) * 0.005;
}

/** English phonemes of a text, as espeak-ng gives them to an MBROLA voice. */
function englishPhones(text) {
  const r = spawnSync('espeak-ng', ['-v', 'mb-us1', '-q', '--pho', text], { encoding: 'utf8' });
  return r.stdout.split('\n').filter((l) => l.trim() && !l.startsWith(';') && !/^_\s/.test(l)).length;
}

let dict;
/** The pronunciations of a word in PocketSphinx's dictionary (a set of phone strings). */
function prons(w) {
  if (!dict) {
    dict = new Map();
    for (const line of readFileSync(DICT, 'utf8').split('\n')) {
      const m = /^(\S+?)(\(\d+\))?\s+(.+)$/.exec(line);
      if (m) (dict.get(m[1]) || dict.set(m[1], new Set()).get(m[1])).add(m[3].trim());
    }
  }
  return dict.get(w) || new Set([w]);
}
const words = (t) => t.toLowerCase().replace(/[^a-z' ]+/g, ' ').split(/\s+/).filter(Boolean);
const alike = (a, b) => a === b || [...prons(a)].some((p) => prons(b).has(p));

/** Joins neighbouring words of `hyp` whose sounds together are one word of `ref` ("bull's eye"). */
function joinCompounds(ref, hyp) {
  const out = [];
  for (let i = 0; i < hyp.length; i++) {
    const joined = i + 1 < hyp.length && ref.find((r) => [...prons(hyp[i])].some((p) => [...prons(hyp[i + 1])].some((q) => prons(r).has(`${p} ${q}`))));
    if (joined) {
      out.push(joined);
      i++;
    } else out.push(hyp[i]);
  }
  return out;
}

/** Word errors (substitutions, deletions, insertions) of hyp against ref. */
export function wordErrors(refText, hypText) {
  const ref = words(refText);
  const hyp = joinCompounds(ref, words(hypText));
  let row = Array.from({ length: hyp.length + 1 }, (_, j) => j);
  for (let i = 1; i <= ref.length; i++) {
    const cur = [i];
    for (let j = 1; j <= hyp.length; j++) {
      cur[j] = Math.min(row[j] + 1, cur[j - 1] + 1, row[j - 1] + (alike(ref[i - 1], hyp[j - 1]) ? 0 : 1));
    }
    row = cur;
  }
  return { errors: row[hyp.length], words: ref.length };
}

let asrFiles = 0;
/** What PocketSphinx hears in a clip, `shift` samples of silence put before it. */
async function recognise(x, dir, shift = 0) {
  if (shift) x = Float32Array.from([...new Float32Array(shift), ...x]);
  const i = asrFiles++;
  const wav = join(dir, `asr-${i}.wav`);
  const pcm = Buffer.alloc(x.length * 2);
  x.forEach((v, k) => pcm.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(v * 32768))), k * 2));
  const raw = join(dir, `asr-${i}.raw`);
  writeFileSync(raw, pcm);
  await exec('sox', ['-R', '-t', 's16', '-r', String(RATE), '-c', '1', raw, '-r', '16000', wav]);
  const out = await exec('pocketsphinx_continuous', ['-infile', wav, '-logfn', '/dev/null']);
  return out.toString().trim().split('\n').join(' ').trim();
}

/** Measures one clip. */
async function measure([obj, key, spec, who], url, dir) {
  const bytes = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  const x = await decode(bytes);
  // A clip without the tag (an older pack): the words start after the lead and end at the last
  // sound above the hard-edge level.
  let last = x.length - 1;
  while (last > 0 && dB(Math.abs(x[last])) < HARD_EDGE) last--;
  const [s, e] = speechTag(bytes) || [Math.round(LEAD * RATE), last + 1];
  const w = Math.round(0.005 * RATE);
  const r = { obj, key, who, text: spec.text, spec, fresh: synth(spec).equals(bytes) };
  r.first = dB(peak(x, s, s + w));
  r.last = dB(peak(x, e - w, e));
  r.lufs = loudness(x);
  r.tp = truePeak(x);
  const pho = phonemesOf(spec);
  const phones = pho ? pho.lines.filter((l) => !/^_\s/.test(l) && l.trim()).length : englishPhones(spec.said || spec.text);
  r.rate = phones / speakingTime(x, s, e);
  r.vowelGaps = [];
  r.closures = 0;
  for (const m of pho ? pho.mends : []) {
    if (m.by !== '_') continue;
    if (VOWELS.has(m.a) && VOWELS.has(m.b)) {
      const glide = ['y', 'v'].some((g) => voiceHas(spec.voice, m.a, g) && voiceHas(spec.voice, g, m.b));
      r.vowelGaps.push(`${m.a}-${m.b}${glide ? ' (glide exists)' : ''}`);
    } else r.closures++;
  }
  if (spec.engine === 'rhvoice') Object.assign(r, await listen(spec, x, dir));
  return r;
}

/**
 * The recogniser's view of an English clip: what it hears in the decoded clip and in the signal
 * before encoding, the word errors of each, and the voiced frames' pitch.
 */
async function listen(spec, x, dir) {
  const said = spec.said || spec.text;
  const pre = signalOf(spec);
  const [heard, heardPre] = await Promise.all([recognise(x, dir), recognise(pre, dir)]);
  const { errors, words: n } = wordErrors(said, heard);
  // The recogniser's answer turns on its 10 ms frames falling a sample earlier or later, so the
  // clip is heard again behind 1 to 4 ms of extra silence and the errors averaged: a voice's
  // figure, not one framing's luck.
  const shifted = await Promise.all(SHIFTS.map((ms) => recognise(x, dir, Math.round((ms / 1000) * RATE))));
  const errorsShifted = [errors, ...shifted.map((h) => wordErrors(said, h).errors)].reduce((a, b) => a + b) / (SHIFTS.length + 1);
  return { text: said, heard, errors, words: n, heardPre, errorsPre: wordErrors(said, heardPre).errors, errorsShifted, f0: pitchTrack(pre) };
}
/** The extra silences (ms) the clip is heard behind for the averaged figure. */
const SHIFTS = [1, 2, 3, 4];

/**
 * Fundamental frequency (Hz) of every voiced 40 ms frame of x, every 10 ms: the shortest lag
 * between 70 and 400 Hz whose normalised autocorrelation is a local peak within 90 % of the
 * highest, a frame counting as voiced when the highest is at least 0.7 and the frame is within
 * 30 dB of the clip's loudest.
 */
export function pitchTrack(x, fs = RATE) {
  const n = Math.round(0.04 * fs);
  const hop = Math.round(0.01 * fs);
  const lo = Math.floor(fs / 400);
  const hi = Math.ceil(fs / 70);
  const energy = blockPower(x, n, hop);
  const loud = Math.max(...energy);
  const out = [];
  for (let f = 0, p = 0; p + n + hi <= x.length; f++, p += hop) {
    if (energy[f] < loud / 1000) continue;
    const r = new Float64Array(hi + 1);
    for (let l = lo; l <= hi; l++) {
      let xy = 0, xx = 0, yy = 0;
      for (let i = p; i < p + n; i++) {
        xy += x[i] * x[i + l];
        xx += x[i] * x[i];
        yy += x[i + l] * x[i + l];
      }
      r[l] = xy / Math.sqrt(xx * yy || 1);
    }
    const best = Math.max(...r.subarray(lo));
    // Multiples of the period correlate nearly as well: the shortest lag close to the best is
    // the period, not its double.
    let lag = lo;
    while (lag < hi && !(r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])) lag++;
    if (best >= 0.7) out.push(fs / lag);
  }
  return out;
}

const quantile = (a, q) => {
  const s = [...a].sort((p, r) => p - r);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};

/** Pitch spread of a voice: semitones from the 10th to the 90th percentile of its voiced frames. */
export const pitchSpread = (f0) => 12 * Math.log2(quantile(f0, 0.9) / quantile(f0, 0.1));

/** A repeatable random source (mulberry32), so the intervals are the same on every run. */
function seeded(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Word error rate over lines, with its 95 % interval from 10,000 resamplings of the lines:
 * `lines` holds per line [errors, words]; with `base` (the same lines under another voice, in
 * the same order) the figure is the paired difference, each resampling drawing the same lines
 * for both, so what the lines themselves make hard cancels out.
 */
export function werInterval(lines, base = null, seed = 24) {
  const rnd = seeded(seed);
  const rate = (idx, ls) => idx.reduce((n, i) => n + ls[i][0], 0) / idx.reduce((n, i) => n + ls[i][1], 0);
  const all = lines.map((_, i) => i);
  const stat = (idx) => rate(idx, lines) - (base ? rate(idx, base) : 0);
  const draws = [];
  for (let b = 0; b < 10000; b++) draws.push(stat(all.map(() => Math.floor(rnd() * lines.length))));
  return { wer: stat(all), lo: quantile(draws, 0.025), hi: quantile(draws, 0.975) };
}
const pct = ({ wer, lo, hi }, sign = '') => `${sign && wer > 0 ? '+' : ''}${(100 * wer).toFixed(1)} % (${(100 * lo).toFixed(1)} to ${(100 * hi).toFixed(1)})`;

const median = (a) => {
  const s = a.filter(Number.isFinite).sort((p, q) => p - q);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const f1 = (v) => (Number.isFinite(v) ? v.toFixed(1) : '–');

/**
 * English commentator candidates: each renders the 24 commentary lines through the generator's
 * own pipeline (so edges, levelling and encoding are the pack's), and is compared, line for
 * line, with the first candidate of its sex (the voice as the engine gives it).
 */
const rh = (voice, args = [], fx = []) => (t) => ({ engine: 'rhvoice', voice, text: t, args, fx });
/** Clauses held apart: RHVoice reads SSML, and a break follows each comma and sentence (RHVoice-test honours its strength, not a time). */
const clauses = (voice, strength) => (t) => ({
  engine: 'rhvoice', voice, said: t, args: ['-s'],
  text: `<speak>${t.replace(/([,.!?])\s+/g, `$1 <break strength="${strength}"/> `)}</speak>`,
});
export const CANDIDATES = {
  m: {
    alan: rh('alan'),
    bdl: rh('bdl'),
    'bdl quality max': rh('bdl', ['-q', 'max']),
    'bdl rate 95': rh('bdl', ['-r', '95']),
    'bdl rate 90': rh('bdl', ['-r', '90']),
  },
  f: {
    clb: rh('clb'),
    'clb rate 90': rh('clb', ['-r', '90']),
    'clb rate 80': rh('clb', ['-r', '80']),
    'clb pitch 110': rh('clb', ['-t', '110']),
    'clb presence +3 dB at 3 kHz': rh('clb', [], ['equalizer', '3000', '1q', '+3']),
    'clb treble +3 dB': rh('clb', [], ['treble', '+3']),
    'clb clauses (strong breaks)': clauses('clb', 'strong'),
    'clb quality max': rh('clb', ['-q', 'max']),
    'clb quality max, treble +3 dB': rh('clb', ['-q', 'max'], ['treble', '+3']),
    'clb rate 95, treble +3 dB': rh('clb', ['-r', '95'], ['treble', '+3']),
    slt: rh('slt'),
  },
};

async function compareEnglish() {
  const lines = plan().filter(([, key]) => key.startsWith('en.')).map(([, , spec]) => spec.text);
  const dir = mkdtempSync(join(tmpdir(), 'voicepack-check-'));
  const out = [
    '| Sex | Candidate | WER of the clip (95 % interval) | WER before MP3 | WER over 5 framings | Against the first row of its sex (paired, 5 framings) | Pitch spread (semitones) | Phones/s (median) | Loudness (LUFS, median) | True peak (max dBTP) | Pack bytes (24 clips) |',
    '|---|---|---|---|---|---|---|---|---|---|---|',
  ];
  try {
    for (const sex of ['m', 'f'].filter((x) => !args.includes(x === 'm' ? '--female' : '--male'))) {
      let base = null;
      for (const [name, make] of Object.entries(CANDIDATES[sex])) {
        await pool(lines.map(make), synthOne);
        const rs = await pool(lines.map(make), async (spec) => {
          const bytes = synth(spec);
          const x = await decode(bytes);
          const [s, e] = speechTag(bytes);
          const r = await listen(spec, x, dir);
          return { ...r, bytes: bytes.length, lufs: loudness(x), tp: truePeak(x), rate: englishPhones(r.text) / speakingTime(x, s, e) };
        });
        const errs = rs.map((r) => [r.errorsShifted, r.words]);
        base = base || errs;
        out.push(
          `| ${sex} | ${name} | ${pct(werInterval(rs.map((r) => [r.errors, r.words])))} | ${pct(werInterval(rs.map((r) => [r.errorsPre, r.words])))} | ${pct(werInterval(errs))} | ${base && base !== errs ? pct(werInterval(errs, base), '+') : '–'} | ${f1(pitchSpread(rs.flatMap((r) => r.f0)))} | ${f1(median(rs.map((r) => r.rate)))} | ${f1(median(rs.map((r) => r.lufs)))} | ${f1(Math.max(...rs.map((r) => r.tp)))} | ${rs.reduce((n, r) => n + r.bytes, 0)} |`,
        );
        if (!md) console.error(`${sex} ${name}: ${rs.map((r) => `${r.errors}/${r.words} "${r.heard}"`).join('; ')}`);
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  console.log(out.join('\n'));
}

async function main() {
  if (english) return compareEnglish();
  const window = {};
  new Function('window', readFileSync(packFile, 'utf8'))(window);
  const jobs = plan().filter(([obj, key]) => (obj === 'vo' ? window.MH_VO : window.MH_TVO)[key]);
  const dir = mkdtempSync(join(tmpdir(), 'voicepack-check-'));
  let rows;
  try {
    rows = await pool(jobs, (job) => measure(job, (job[0] === 'vo' ? window.MH_VO : window.MH_TVO)[job[1]], dir));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const speakers = [...new Set(rows.map((r) => r.who))];
  const table = [
    '| Speaker | Voice | Clips | Hard edges (> −60 dBFS) | Loudest edge (dBFS) | Vowel gaps (glide exists) | Consonant closures | Phones/s (median) | Loudness (LUFS, median; range) | True peak (max dBTP) | English WER (95 % interval) | WER before MP3 | WER over 5 framings | Pitch spread (semitones) |',
    '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|',
  ];
  const worst = [];
  for (const who of speakers) {
    const rs = rows.filter((r) => r.who === who);
    const edges = rs.flatMap((r) => [r.first, r.last]).filter(Number.isFinite);
    const hard = rs.filter((r) => r.first > HARD_EDGE || r.last > HARD_EDGE).length;
    const gaps = rs.reduce((n, r) => n + r.vowelGaps.length, 0);
    const glideGaps = rs.reduce((n, r) => n + r.vowelGaps.filter((g) => g.includes('glide')).length, 0);
    const gapClips = rs.filter((r) => r.vowelGaps.length).length;
    const lufs = rs.map((r) => r.lufs);
    const asr = rs.filter((r) => r.words);
    const wer = asr.length ? pct(werInterval(asr.map((r) => [r.errors, r.words]))) : '–';
    const werPre = asr.length ? pct(werInterval(asr.map((r) => [r.errorsPre, r.words]))) : '–';
    const werAvg = asr.length ? pct(werInterval(asr.map((r) => [r.errorsShifted, r.words]))) : '–';
    const spread = asr.length ? f1(pitchSpread(asr.flatMap((r) => r.f0))) : '–';
    const voice = `${rs[0].spec.engine === 'mbrola' ? 'MBROLA' : 'RHVoice'} ${rs[0].spec.voice}`;
    table.push(
      `| ${who} | ${voice} | ${rs.length} | ${hard} | ${f1(Math.max(...edges))} | ${gaps} in ${gapClips} clips (${glideGaps}) | ${rs.reduce((n, r) => n + r.closures, 0)} | ${f1(median(rs.map((r) => r.rate)))} | ${f1(median(lufs))} (${f1(Math.min(...lufs))} to ${f1(Math.max(...lufs))}) | ${f1(Math.max(...rs.map((r) => r.tp)))} | ${wer}${asr.length ? ` of ${asr.reduce((n, r) => n + r.words, 0)} words` : ''} | ${werPre} | ${werAvg} | ${spread} |`,
    );
    for (const r of asr.filter((q) => q.errors).sort((p, q) => q.errors / q.words - p.errors / p.words).slice(0, 3)) {
      worst.push(`| ${who} | ${r.text} | ${r.heard || '(nothing)'} | ${r.errors}/${r.words} |`);
    }
  }
  const out = [...table, '', '| Speaker | Said | Heard | Errors |', '|---|---|---|---|', ...worst];
  const bad = rows.filter((r) => r.first > HARD_EDGE || r.last > HARD_EDGE || r.vowelGaps.some((g) => g.includes('glide')));
  const stale = rows.filter((r) => !r.fresh).length;
  console.log(out.join('\n'));
  if (!md) {
    console.log(`\n${rows.length} clips; ${stale ? `${stale} differ from what the generator renders now` : 'every clip is what the generator renders'}.`);
    for (const r of bad.slice(0, 20)) console.log(`  ${r.obj} ${r.key}: edges ${f1(r.first)} / ${f1(r.last)} dBFS${r.vowelGaps.length ? `, vowel gaps ${r.vowelGaps.join(', ')}` : ''}`);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main().catch((e) => {
    console.error(e.stack || e.message);
    process.exit(1);
  });
}
