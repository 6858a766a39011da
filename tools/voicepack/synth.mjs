// One clip: text in, MP3 bytes out (MPEG-2 Layer III, mono, 22,050 Hz, 48 kbit/s CBR).
// Engines: MBROLA diphone voices driven by espeak-ng (Hindi and Punjabi), RHVoice (English).
// Results are cached by a hash of everything that shapes them, so a rerun redoes only what changed.
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync, renameSync, rmSync } from 'node:fs';
import { join } from 'node:path';

const SELF = readFileSync(new URL(import.meta.url));
const CACHE = process.env.MH_VOICEPACK_CACHE || '/var/tmp/moodhurl-voicepack-cache';

// sox runs with -R (repeatable dither), so the same request always gives the same bytes.

/** The loudness (RMS, full scale 1) no clip exceeds. */
const TARGET_RMS = 0.12;

/** The clip's layout at 22,050 Hz: silence before the words, at least this much after them. */
export const RATE = 22050;
export const LEAD = 0.06;
const TAIL = 0.12;

/**
 * Where the words begin and end: the first and last 5 ms whose RMS is within 55 dB of the loudest
 * 5 ms, or 6 dB above the engine's own floor where that is higher (RHVoice leaves a faint hiss of
 * about -50 dBFS in its pauses; MBROLA's are digital silence, so its floor is the quietest sound).
 * The cut falls `margin` before the words and `tail` after them, in the near-silence of the onset
 * and the decay, and 20 ms fades run to the cuts (the encoder spreads a loud sound over 26 ms, so
 * the end is kept further from the last loud sound than the start).
 */
const EDGE = { below: 55, overFloor: 6, margin: 0.02, tail: 0.04 };

function run(cmd, args, opts = {}) {
  const r = spawnSync(cmd, args, { encoding: opts.binary ? 'buffer' : 'utf8', maxBuffer: 1 << 26, ...opts });
  if (r.error) throw r.error;
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} failed (${r.status}): ${r.stderr}`);
  return r;
}

/** Whether an MBROLA voice has the diphone a-b (asked once per pair). */
const known = new Map();
function hasDiphone(voice, a, b, tmp) {
  const k = `${voice} ${a} ${b}`;
  if (!known.has(k)) {
    const f = join(tmp, 'probe.pho');
    writeFileSync(f, `_ 40\n${a} 80\n${b} 80\n_ 40\n`);
    const r = spawnSync('mbrola', ['-e', `/usr/share/mbrola/${voice}/${voice}`, f, join(tmp, 'probe.wav')], { encoding: 'utf8' });
    known.set(k, r.status === 0 && !new RegExp(`Warning: ${esc(a)}-${esc(b)} unknown`).test(r.stderr));
  }
  return known.get(k);
}
const esc = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Nearby sounds to put in place of a phoneme that has no diphone with its neighbour. */
function substitutes(ph, depth = 0) {
  const out = [];
  if (ph.endsWith('~')) out.push(ph.slice(0, -1)); // nasal vowel: plain vowel
  if (ph === 'r.' || ph === 'd.') out.push('D', 'r'); // flap: retroflex stop
  if (ph === 't.') out.push('T');
  const loan = { z: 'j', f: 'ph', x: 'kh', G: 'g', q: 'k', Z: 'j', w: 'v' }; // nukta sounds: native ones
  if (loan[ph]) out.push(loan[ph]);
  if (ph === 'i') out.push('ii');
  if (ph === 'u') out.push('uu');
  if (ph.length > 1 && ph.endsWith('h')) out.push(ph.slice(0, -1)); // aspirate: plain stop
  return depth < 2 ? [...out, ...out.flatMap((x) => substitutes(x, depth + 1))] : out;
}

/**
 * MBROLA through espeak-ng's phoneme output. Some diphones are missing from the voices (in1 lacks
 * k-y, t-h, d-bh, s-k, ...); MBROLA would replace each with silence, leaving a gap. Instead each
 * missing pair is mended: a neighbouring sound takes the place of one of the two, or a very short
 * closure (the voice's own way of joining consonants) or schwa is put between them, choosing the first mend whose diphones all exist; then the
 * line is rendered again until MBROLA reports nothing unknown.
 */
function mbrola(voice, text, espeakArgs, wav, tmp) {
  const pho = run('espeak-ng', ['-v', `mb-${voice}`, '-q', '--pho', ...espeakArgs, text]).stdout;
  // espeak-ng pauses 0.4 s at every "!" inside a line: too slow for a commentator, so pauses
  // between sentences are held to 0.16 s.
  const lines = pho
    .split('\n')
    .filter((l) => l.trim() && !l.startsWith(';'))
    .map((l, k, all) => (k > 0 && k < all.length - 2 && /^_\s+\d+/.test(l) ? l.replace(/^_\s+(\d+)/, (m, d) => `_ ${Math.min(160, +d)}`) : l));
  // A line that starts or ends on a vowel gets no silence from espeak-ng, and MBROLA would start
  // the vowel at full voice on the first sample: the voice's own onset from silence comes first.
  if (!/^_\s/.test(lines[0])) lines.unshift('_ 50');
  if (!/^_\s/.test(lines[lines.length - 1])) lines.push('_ 50');
  const db = `/usr/share/mbrola/${voice}/${voice}`;
  const name = (l) => (l ? l.split(/\s+/)[0] : '_');
  const rename = (l, ph) => [ph, ...l.split(/\s+/).slice(1)].join(' ');
  const has = (a, b) => hasDiphone(voice, a, b, tmp);
  // Sounds espeak-ng names that the voice does not have at all (its flaps, nasal vowels).
  lines.forEach((l, k) => {
    const ph = name(l);
    if (ph === '_' || has('_', ph) || has(ph, '_')) return;
    const s = substitutes(ph).find((x) => has('_', x));
    if (!s) throw new Error(`mbrola ${voice}: no sound for ${ph} in "${text}"`);
    lines[k] = rename(l, s);
  });
  const mends = [];
  for (let attempt = 0; attempt < 40; attempt++) {
    writeFileSync(join(tmp, 'in.pho'), lines.join('\n') + '\n');
    const r = spawnSync('mbrola', ['-e', '-v', '0.55', db, join(tmp, 'in.pho'), wav], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`mbrola failed: ${r.stderr}`);
    const bad = [...r.stderr.matchAll(/Warning: (\S+)-(\S+) unknown/g)].map((m) => [m[1], m[2]]);
    if (!bad.length) return { lines, mends };
    const [a, b] = bad[0];
    const i = lines.findIndex((l, k) => name(l) === a && name(lines[k + 1]) === b);
    if (i < 0) throw new Error(`mbrola ${voice}: cannot place ${a}-${b} in "${text}"`);
    const prev = name(lines[i - 1]);
    const next = name(lines[i + 2]);
    const closure = [has(a, '_') && has('_', b), () => lines.splice(i + 1, 0, `_ ${BRIDGE}`), '_'];
    const swaps = [
      ...substitutes(b).map((s) => [has(a, s) && has(s, next), () => (lines[i + 1] = rename(lines[i + 1], s)), `${a}-${s}`]),
      ...substitutes(a).map((s) => [has(prev, s) && has(s, b), () => (lines[i] = rename(lines[i], s)), `${s}-${b}`]),
    ];
    // Two vowels: a silence there is a break in the word ("o-e" in ओए), so the glide a speaker
    // puts between them comes first (v after u, y otherwise: "oye", "gayi", "huva"), then a
    // nearby pair; the closure only when the voice has neither.
    const ways = VOWELS.has(a) && VOWELS.has(b)
      ? [...glides(a).map((g) => [has(a, g) && has(g, b), () => glide(lines, i, g), g]), ...swaps, closure]
      : [closure, ...swaps, [has(a, 'a') && has('a', b), () => lines.splice(i + 1, 0, 'a 22'), 'a']];
    const mend = ways.find(([ok]) => ok);
    if (!mend) throw new Error(`mbrola ${voice}: no mend for ${a}-${b} in "${text}"`);
    mend[1]();
    mends.push({ a, b, by: mend[2] });
  }
  throw new Error(`mbrola ${voice}: gaps remain in "${text}"`);
}

/** The vowels of espeak-ng's Hindi phoneme set (short i and u are mended to ii and uu). */
export const VOWELS = new Set(['a', 'aa', 'i', 'ii', 'u', 'uu', 'e', 'ai', 'o', 'au', '@']);
/** The closure put between two consonants the voice has no diphone for, in ms. */
export const BRIDGE = 18;
const glides = (a) => (a === 'u' || a === 'uu' ? ['v', 'y'] : ['y', 'v']);
/** Puts a glide of 30 ms between the vowels at i and i + 1, taking its time from both. */
function glide(lines, i, g) {
  for (const k of [i, i + 1]) {
    const [ph, ms, ...rest] = lines[k].split(/\s+/);
    if (+ms > 60) lines[k] = [ph, +ms - 15, ...rest].join(' ');
  }
  lines.splice(i + 1, 0, `${g} 30`);
}

function rhvoice(voice, text, args, wav) {
  run('RHVoice-test', ['-p', voice, ...args, '-o', wav], { input: text });
}

/** 16-bit mono samples of a WAV file. */
function samples(wav) {
  const raw = run('sox', [wav, '-t', 's16', '-'], { binary: true }).stdout;
  return new Int16Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
}

/** The mean square of x over blocks of `win` samples every `hop`, from `from` to `to`. */
export function blockPower(x, win, hop, from = 0, to = x.length) {
  const out = [];
  for (let p = from; p + win <= to; p += hop) {
    let e = 0;
    for (let i = p; i < p + win; i++) e += x[i] * x[i];
    out.push(e / win);
  }
  return out;
}

/** [first, last) sample of the words in x, by EDGE, with the margins for the fades. */
export function speechSpan(x, rate = RATE, what = 'clip') {
  const win = Math.round(0.005 * rate);
  const hop = Math.round(0.001 * rate);
  const rms = blockPower(x, win, hop).map(Math.sqrt);
  if (!rms.length) throw new Error('clip shorter than 5 ms');
  const loud = Math.max(...rms);
  const sounding = rms.filter((r) => r > 0).sort((a, b) => a - b);
  const floor = sounding[Math.floor(sounding.length / 10)];
  const thr = Math.max(loud * 10 ** (-EDGE.below / 20), floor * 10 ** (EDGE.overFloor / 20));
  const first = rms.findIndex((r) => r > thr);
  const last = rms.length - 1 - [...rms].reverse().findIndex((r) => r > thr);
  if (first * hop < EDGE.margin * rate || x.length - (last * hop + win) < EDGE.tail * rate) {
    throw new Error(`${what}: the engine left no silence around the words to fade over (${first * hop} to ${last * hop + win} of ${x.length})`);
  }
  return [
    first * hop - Math.round(EDGE.margin * rate),
    last * hop + win + Math.round(EDGE.tail * rate),
  ];
}

/** An ID3v2.4 tag of TXXX frames (UTF-8 description and value), in front of the MP3 stream. */
export function id3(fields) {
  const syncsafe = (n) => ((n & 0xfe00000) << 3) | ((n & 0x1fc000) << 2) | ((n & 0x3f80) << 1) | (n & 0x7f);
  const frames = Object.entries(fields).map(([k, v]) => {
    const body = Buffer.from(`\x03${k}\0${v}`, 'utf8');
    const head = Buffer.alloc(10);
    head.write('TXXX', 0, 'latin1');
    head.writeUInt32BE(syncsafe(body.length), 4);
    return Buffer.concat([head, body]);
  });
  const body = Buffer.concat(frames);
  const head = Buffer.from([0x49, 0x44, 0x33, 4, 0, 0, 0, 0, 0, 0]);
  head.writeUInt32BE(syncsafe(body.length), 6);
  return Buffer.concat([head, body]);
}

/**
 * Renders one clip and returns its MP3 bytes. `spec`: { engine: 'mbrola'|'rhvoice', voice, text,
 * args (engine options), fx (extra sox effects, e.g. the target's raised pitch) }. The stream
 * starts with an ID3v2.4 tag whose TXXX "speech" holds where the words begin and end, in samples
 * of the 22,050 Hz signal before encoding: "start end".
 */
export function synth(spec) {
  return render(spec).mp3;
}

/**
 * What MBROLA was given: { lines: the phoneme lines after mending, mends: [{ a, b, by }] with by
 * the glide, the sound pair or "_" (a closure) put for the missing pair a-b }, or null for
 * RHVoice. Renders the clip if it is not cached.
 */
export function phonemesOf(spec) {
  return render(spec).pho;
}

/**
 * The clip's signal just before MP3 encoding (22,050 Hz, full scale 1), sample for sample what
 * lame was given, so a measurement can tell the encoder's share from the voice's.
 */
export function signalOf(spec) {
  return Float32Array.from(samples(render(spec).pre), (v) => v / 32768);
}

/** Whether the MBROLA voice has the diphone a-b. */
export function voiceHas(voice, a, b) {
  const tmp = join(CACHE, `probe-${process.pid}`);
  mkdirSync(tmp, { recursive: true });
  try {
    return hasDiphone(voice, a, b, tmp);
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

function render(spec) {
  // The key covers this file too, so a change to the rendering renders everything again.
  const id = createHash('sha256').update(SELF).update(JSON.stringify(spec)).digest('hex').slice(0, 24);
  const out = join(CACHE, `${id}.mp3`);
  const meta = join(CACHE, `${id}.json`);
  const pre = join(CACHE, `${id}.wav`);
  if (existsSync(out) && existsSync(meta) && existsSync(pre)) return { mp3: readFileSync(out), pre, ...JSON.parse(readFileSync(meta, 'utf8')) };
  const tmp = join(CACHE, `tmp-${id}-${process.pid}`);
  mkdirSync(tmp, { recursive: true });
  try {
    const raw = join(tmp, 'raw.wav');
    let pho = null;
    if (spec.engine === 'mbrola') pho = mbrola(spec.voice, spec.text, spec.args || [], raw, tmp);
    else if (spec.engine === 'rhvoice') rhvoice(spec.voice, spec.text, spec.args || [], raw);
    else throw new Error(`unknown engine ${spec.engine}`);
    // 100 ms of silence around what the engine gave (RHVoice starts and ends on its hiss, so that
    // is faded out first), the voice's
    // effects, 22,050 Hz mono, the peak at -1.5 dBFS (the engines differ by 10 dB).
    const full = join(tmp, 'full.wav');
    run('sox', ['-R', raw, '-c', '1', '-b', '16', full, 'fade', 'l', '0.005', '-0', '0.005', 'pad', '0.1', '0.1', ...(spec.fx || []), 'rate', '-v', String(RATE), 'gain', '-n', '-1.5']);
    // Cut the engine's silences in the quiet before and after the words, and fade over that
    // 20 ms margin, so the clip starts and ends below -60 dBFS instead of jumping into a vowel.
    // The fades are logarithmic, 20 dB down 5 ms from the words and 45 dB down 10 ms from them,
    // which also takes out the faint hiss RHVoice leaves before and after its words.
    const [from, to] = speechSpan(samples(full), RATE, spec.text);
    const trimmed = join(tmp, 'trimmed.wav');
    run('sox', ['-R', full, trimmed, 'trim', `${from}s`, `${to - from}s`, 'fade', 'l', String(EDGE.margin), '-0', String(EDGE.margin)]);
    // Level by loudness as well: a voice louder than the others on average (RHVoice's slt is
    // 5 dB above the MBROLA voices at the same peak) is brought down to them.
    const rms = Number(/RMS\s+amplitude:\s+([\d.]+)/.exec(run('sox', ['-R', trimmed, '-n', 'stat']).stderr)[1]);
    const leveled = join(tmp, 'leveled.wav');
    run('sox', ['-R', trimmed, leveled, 'gain', Math.min(0, 20 * Math.log10(TARGET_RMS / rms)).toFixed(2)]);
    // 60 ms before the words and at least 120 ms after; a yelp shorter than half a second gets
    // a longer tail, so no clip is a mere click.
    const len = to - from;
    const lead = Math.round(LEAD * RATE);
    const tail = Math.max(Math.round(TAIL * RATE), Math.round(0.55 * RATE) - lead - len);
    const wav = join(tmp, 'clip.wav');
    run('sox', ['-R', leveled, wav, 'pad', `${lead}s`, `${tail}s`]);
    const mp3 = join(tmp, 'clip.mp3');
    run('lame', ['--quiet', '-m', 'm', '-b', '48', '--cbr', '--resample', '22.05', wav, mp3]);
    const bytes = Buffer.concat([id3({ speech: `${lead} ${lead + len}` }), readFileSync(mp3)]);
    renameSync(wav, pre);
    writeFileSync(join(tmp, 'meta.json'), JSON.stringify({ pho }));
    renameSync(join(tmp, 'meta.json'), meta);
    writeFileSync(join(tmp, 'out.mp3'), bytes);
    renameSync(join(tmp, 'out.mp3'), out);
    return { mp3: bytes, pre, pho };
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

// Worker mode: node synth.mjs < spec.json > clip.mp3
if (process.argv[2] === "--one") {
  const spec = JSON.parse(readFileSync(0, 'utf8'));
  process.stdout.write(synth(spec));
}
export { CACHE };
