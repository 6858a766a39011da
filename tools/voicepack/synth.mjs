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

/** sox effects shared by every clip: trim the engine's silences, level, a short tail. */
const TRIM = ['silence', '1', '0.02', '0.4%', 'reverse', 'silence', '1', '0.02', '0.4%', 'reverse'];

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
  for (let attempt = 0; attempt < 40; attempt++) {
    writeFileSync(join(tmp, 'in.pho'), lines.join('\n') + '\n');
    const r = spawnSync('mbrola', ['-e', '-v', '0.55', db, join(tmp, 'in.pho'), wav], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`mbrola failed: ${r.stderr}`);
    const bad = [...r.stderr.matchAll(/Warning: (\S+)-(\S+) unknown/g)].map((m) => [m[1], m[2]]);
    if (!bad.length) return;
    const [a, b] = bad[0];
    const i = lines.findIndex((l, k) => name(l) === a && name(lines[k + 1]) === b);
    if (i < 0) throw new Error(`mbrola ${voice}: cannot place ${a}-${b} in "${text}"`);
    const prev = name(lines[i - 1]);
    const next = name(lines[i + 2]);
    const mends = [
      [has(a, '_') && has('_', b), () => lines.splice(i + 1, 0, '_ 18')],
      ...substitutes(b).map((s) => [has(a, s) && has(s, next), () => (lines[i + 1] = rename(lines[i + 1], s))]),
      ...substitutes(a).map((s) => [has(prev, s) && has(s, b), () => (lines[i] = rename(lines[i], s))]),
      [has(a, 'a') && has('a', b), () => lines.splice(i + 1, 0, 'a 22')],
    ];
    const mend = mends.find(([ok]) => ok);
    if (!mend) throw new Error(`mbrola ${voice}: no mend for ${a}-${b} in "${text}"`);
    mend[1]();
  }
  throw new Error(`mbrola ${voice}: gaps remain in "${text}"`);
}

function rhvoice(voice, text, args, wav) {
  run('RHVoice-test', ['-p', voice, ...args, '-o', wav], { input: text });
}

/**
 * Renders one clip and returns its MP3 bytes. `spec`: { engine: 'mbrola'|'rhvoice', voice, text,
 * args (engine options), fx (extra sox effects, e.g. the target's raised pitch) }.
 */
export function synth(spec) {
  // The key covers this file too, so a change to the rendering renders everything again.
  const id = createHash('sha256').update(SELF).update(JSON.stringify(spec)).digest('hex').slice(0, 24);
  const out = join(CACHE, `${id}.mp3`);
  if (existsSync(out)) return readFileSync(out);
  const tmp = join(CACHE, `tmp-${id}-${process.pid}`);
  mkdirSync(tmp, { recursive: true });
  try {
    const raw = join(tmp, 'raw.wav');
    if (spec.engine === 'mbrola') mbrola(spec.voice, spec.text, spec.args || [], raw, tmp);
    else if (spec.engine === 'rhvoice') rhvoice(spec.voice, spec.text, spec.args || [], raw);
    else throw new Error(`unknown engine ${spec.engine}`);
    const wav = join(tmp, 'clip.wav');
    // Trim, apply the voice's effects, resample to 22,050 Hz mono, bring the peak to -1.5 dBFS
    // (the engines differ by 10 dB), and leave 60 ms before and 120 ms after the words.
    const trimmed = join(tmp, 'trimmed.wav');
    run('sox', ['-R', raw, '-c', '1', '-b', '16', trimmed, ...TRIM, ...(spec.fx || []), 'rate', '-v', '22050',
      'gain', '-n', '-1.5']);
    // A yelp shorter than half a second gets a longer tail, so no clip is a mere click.
    // Level by loudness as well: a voice louder than the others on average (RHVoice's slt is
    // 5 dB above the MBROLA voices at the same peak) is brought down to them.
    const rms = Number(/RMS\s+amplitude:\s+([\d.]+)/.exec(run('sox', ['-R', trimmed, '-n', 'stat']).stderr)[1]);
    const leveled = join(tmp, 'leveled.wav');
    run('sox', ['-R', trimmed, leveled, 'gain', Math.min(0, 20 * Math.log10(TARGET_RMS / rms)).toFixed(2)]);
    const len = Number(run('soxi', ['-D', leveled]).stdout);
    const tail = Math.max(0.12, 0.55 - 0.06 - len);
    run('sox', ['-R', leveled, wav, 'pad', '0.06', tail.toFixed(3)]);
    const mp3 = join(tmp, 'clip.mp3');
    run('lame', ['--quiet', '-m', 'm', '-b', '48', '--cbr', '--resample', '22.05', wav, mp3]);
    renameSync(mp3, out);
    return readFileSync(out);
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
