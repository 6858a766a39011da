// A stand-in voice pack of the shipped pack's size and shape, for benchmarks only: the three
// globals, a commentator clip in both voices for each of the 91 lines of the three languages, 50
// target clips, native-script texts; every clip a data URL of MPEG-2 Layer III frames (mono,
// 22,050 Hz, 48 kbit/s headers) whose payload is seeded pseudo-random bytes, as incompressible as
// real audio (it is not playable), with durations spread over the real clips' range and scaled so
// the file is as large as the shipped one. Written into a benchmark's temporary tree only.
import { writeFileSync } from 'node:fs';

export const SHIPPED_BYTES = 3_965_537;

// Lines per pool: hindi, punjabi, en (34 + 33 + 24 = 91).
const POOLS = {
  start: [3, 3, 2], hit: [6, 6, 4], bull: [3, 3, 2], miss: [5, 4, 3], streak: [3, 3, 2],
  comboLost: [2, 2, 2], balloon: [2, 2, 2], gold: [2, 2, 1], level: [2, 2, 1], last10: [2, 2, 2],
  end: [2, 2, 2], best: [2, 2, 1],
};
const LANGS = ['hindi', 'punjabi', 'en'];
const TARGET_CLIPS = 50;

// Frames of 156 bytes: header FF F3 (MPEG-2, Layer III, no CRC), 48 kbit/s at 22,050 Hz (0x60),
// mono (0xC0), then 152 bytes of payload.
const HEADER = Buffer.from([0xff, 0xf3, 0x60, 0xc0]);
const FRAME_BYTES = 156;
const FRAMES_PER_SECOND = 22050 / 576;

let seed = 0x5eed;
function payload(n) {
  const b = Buffer.alloc(n);
  for (let i = 0; i < n; i++) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    b[i] = seed >>> 24;
  }
  return b;
}
function clip(seconds) {
  const frames = Math.max(1, Math.round(seconds * FRAMES_PER_SECOND));
  const parts = [];
  for (let f = 0; f < frames; f++) parts.push(HEADER, payload(FRAME_BYTES - HEADER.length));
  return 'data:audio/mpeg;base64,' + Buffer.concat(parts).toString('base64');
}
// Durations spread evenly (golden-ratio steps) over [lo, hi], the same on every run.
const durations = (count, lo, hi) => Array.from({ length: count }, (_, i) => lo + ((i * 0.618034) % 1) * (hi - lo));

function pack(scale) {
  seed = 0x5eed;
  const vo = {};
  const native = {};
  const keys = [];
  for (const lang of LANGS) {
    native[lang] = {};
    for (const [event, perLang] of Object.entries(POOLS)) {
      const n = perLang[LANGS.indexOf(lang)];
      native[lang][event] = Array.from({ length: n }, (_, i) => `पंक्ति ${event} ${i}`);
      for (let i = 0; i < n; i++) keys.push(`${lang}.${event}.${i}`);
    }
  }
  const comm = durations(keys.length * 2, 0.99, 4.21);
  keys.forEach((k, i) => {
    vo[k] = clip(comm[2 * i] * scale);
    vo[`f.${k}`] = clip(comm[2 * i + 1] * scale);
  });
  const tvo = {};
  durations(TARGET_CLIPS, 0.55, 2.66).forEach((d, i) => { tvo[`Target line ${i}!`] = clip(d * scale); });
  return '// stand-in voice pack for benchmarks\n' + `window.MH_VO=${JSON.stringify(vo)};\n` +
    `window.MH_TVO=${JSON.stringify(tvo)};\n` + `window.MH_NATIVE=${JSON.stringify(native)};\n`;
}

export function writeVoicePack(file) {
  const first = pack(1);
  const text = pack(SHIPPED_BYTES / Buffer.byteLength(first));
  writeFileSync(file, text);
  return Buffer.byteLength(text);
}
