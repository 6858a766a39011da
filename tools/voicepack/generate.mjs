#!/usr/bin/env node
// Writes web/vo.js, the voice pack: MH_VO (the commentator, male and female, every line of every
// pool), MH_TVO (the target, every line of its spoken pools) and MH_NATIVE (the commentary in its
// own scripts). The line tables come from the page's own modules, so the pack follows them.
//   tools/voicepack/setup.sh && node tools/voicepack/generate.mjs [output]
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { COMM } from '../../web/src/audio/commLines.js';
import { LINES } from '../../web/src/core/phrases.js';
import { NATIVE, TARGET_DESI, TARGET_POOLS, gurmukhiToDevanagari } from './texts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const outFile = process.argv[2] || join(here, '../../web/vo.js');

/** The cartoon target: a female voice raised and quickened. */
const CARTOON = ['pitch', '500', 'tempo', '1.25'];
/** The Desi target: raised, at MBROLA speed 170 with no further tempo (a quarter faster was too fast to follow). */
const CARTOON_DESI = ['pitch', '500'];

/** The female English commentator's treble lift. */
const PRESENCE = ['treble', '+3'];

/** Who speaks what: the six commentators and the target. */
export const SPEAKERS = {
  hindi: {
    m: (t) => ({ engine: 'mbrola', voice: 'in1', text: t, args: ['-s', '160'] }),
    f: (t) => ({ engine: 'mbrola', voice: 'in2', text: t, args: ['-s', '160'] }),
  },
  punjabi: {
    m: (t) => ({ engine: 'mbrola', voice: 'in1', text: gurmukhiToDevanagari(t), args: ['-s', '160'] }),
    f: (t) => ({ engine: 'mbrola', voice: 'in2', text: gurmukhiToDevanagari(t), args: ['-s', '160'] }),
  },
  en: {
    // bdl at 90 % of its own rate: at 100 % it runs 29 % faster than the voice before it and its
    // shortest opening line is over in 1.8 s; at 90 % it keeps pace with clb.
    m: (t) => ({ engine: 'rhvoice', voice: 'bdl', text: t, args: ['-r', '90'] }),
    // A gentle treble lift (+3 dB shelf): the best of the settings tried on clb, by a margin
    // within the recogniser's noise (tools/voicepack/README.md).
    f: (t) => ({ engine: 'rhvoice', voice: 'clb', text: t, args: [], fx: PRESENCE }),
  },
  target: {
    desi: (t) => ({ engine: 'mbrola', voice: 'in2', text: TARGET_DESI[t], args: ['-s', '170'], fx: CARTOON_DESI }),
    en: (t) => ({ engine: 'rhvoice', voice: 'slt', text: t, args: [], fx: CARTOON }),
  },
};

/** The events of a language's commentary, in table order. */
export const events = (lang) => Object.keys(COMM[lang]).filter((k) => Array.isArray(COMM[lang][k]));

/** Every clip of the pack: [object, key, synthesis spec, speaker], in the order they are written. */
export function plan() {
  const jobs = [];
  for (const lang of Object.keys(COMM)) {
    for (const ev of events(lang)) {
      const pool = COMM[lang][ev];
      const native = NATIVE[lang][ev];
      if (!native || native.length !== pool.length) throw new Error(`native texts for ${lang}.${ev} do not match the pool`);
      pool.forEach((_, i) => {
        if (/[{}]/.test(native[i])) throw new Error(`placeholder in native text ${lang}.${ev}.${i}`);
        jobs.push(['vo', `${lang}.${ev}.${i}`, SPEAKERS[lang].m(native[i]), `${lang} male`]);
        jobs.push(['vo', `f.${lang}.${ev}.${i}`, SPEAKERS[lang].f(native[i]), `${lang} female`]);
      });
    }
  }
  const seen = new Set();
  for (const dl of ['desi', 'en']) {
    for (const pool of TARGET_POOLS) {
      for (const text of LINES[dl][pool]) {
        if (seen.has(text)) continue;
        seen.add(text);
        if (dl === 'desi' && !TARGET_DESI[text]) throw new Error(`no Devanagari spelling for target line "${text}"`);
        jobs.push(['tvo', text, SPEAKERS.target[dl](text), `target ${dl}`]);
      }
    }
  }
  return jobs;
}

/** Renders one clip in a worker process (clips render in parallel this way), through the cache. */
export function synthOne(spec) {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [join(here, 'synth.mjs'), '--one'], { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    let err = '';
    p.stdout.on('data', (d) => out.push(d));
    p.stderr.on('data', (d) => (err += d));
    p.on('close', (code) => (code === 0 ? resolve(Buffer.concat(out)) : reject(new Error(err || `exit ${code}`))));
    p.stdin.end(JSON.stringify(spec));
  });
}

async function main() {
  const jobs = plan();
  const clips = new Array(jobs.length);
  let next = 0;
  const workers = Array.from({ length: Math.max(1, Math.min(12, cpus().length)) }, async () => {
    while (next < jobs.length) {
      const i = next++;
      clips[i] = await synthOne(jobs[i][2]);
    }
  });
  await Promise.all(workers);
  const vo = {};
  const tvo = {};
  jobs.forEach(([obj, key], i) => {
    (obj === 'vo' ? vo : tvo)[key] = 'data:audio/mpeg;base64,' + clips[i].toString('base64');
  });
  const text =
    '// Moodhurl voice pack, generated by tools/voicepack/generate.mjs: commentator and target clips, native-script commentary.\n' +
    `window.MH_VO=${JSON.stringify(vo)};\n` +
    `window.MH_TVO=${JSON.stringify(tvo)};\n` +
    `window.MH_NATIVE=${JSON.stringify(NATIVE)};\n`;
  writeFileSync(outFile, text);
  console.log(`${outFile}: ${Object.keys(vo).length} commentator clips, ${Object.keys(tvo).length} target clips, ${text.length} characters`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main().catch((e) => {
    console.error(e.message);
    process.exit(1);
  });
}
