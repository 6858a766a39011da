// The rules stand alone: no file under web/src/core imports anything outside web/src/core. What
// the rules ask of the page leaves through core/outlets.js instead.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const CORE = resolve(dirname(fileURLToPath(import.meta.url)), '../src/core');

/** Every module a source text names: static imports and re-exports (also across lines), bare
 *  side-effect imports and dynamic imports with a literal name. */
function importsOf(text) {
  const found = [];
  const patterns = [
    /^\s*(?:import|export)\b[^;'"]*?\bfrom\s*['"]([^'"]+)['"]/gm,
    /^\s*import\s*['"]([^'"]+)['"]/gm,
    /\bimport\s*\(\s*['"`]([^'"`]+)['"`]/g,
  ];
  for (const re of patterns) for (const m of text.matchAll(re)) found.push(m[1]);
  return found;
}

/** The names among `specs` (imported by a file in dir) that lie outside CORE. */
function leaving(dir, specs) {
  return specs.filter((s) => {
    if (!s.startsWith('.')) return true; // a package, or a URL: outside by definition
    const rel = relative(CORE, resolve(dir, s));
    return rel.startsWith('..') || rel.startsWith(sep);
  });
}

function coreFiles(dir = CORE) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...coreFiles(p));
    else if (/\.m?js$/.test(e.name)) out.push(p);
  }
  return out;
}

test('the import reader sees every form an import takes', () => {
  const cases = [
    ["import { a } from './a.js';", ['./a.js']],
    ["import {\n  a,\n  b,\n} from '../ui/hud.js';", ['../ui/hud.js']],
    ['import * as x from "../audio/sfx.js";', ['../audio/sfx.js']],
    ["export { X } from '../gl/index.js';", ['../gl/index.js']],
    ["export * from './b.js';", ['./b.js']],
    ["import '../wire.js';", ['../wire.js']],
    ["const m = await import('../draw/aim.js');", ['../draw/aim.js']],
    ["// import it directly from 'nowhere'\nconst a = 1;", []],
  ];
  for (const [text, want] of cases) assert.deepEqual(importsOf(text), want, text);
  assert.deepEqual(leaving(CORE, ['./a.js', './sub/b.js', '../ui/hud.js', 'three', '../core/c.js']), [
    '../ui/hud.js',
    'three',
  ]);
});

test('no file under core/ imports a file outside core/', () => {
  const files = coreFiles();
  assert.ok(files.length > 10, 'the core folder was found');
  const faults = [];
  for (const f of files) {
    const away = leaving(dirname(f), importsOf(readFileSync(f, 'utf8')));
    for (const s of away) faults.push(`${relative(CORE, f)} → ${s}`);
  }
  assert.deepEqual(faults, []);
});
